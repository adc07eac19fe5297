/*
 * The hot keys page holds the key-capture field and three radio groups for the double-click action
 * in contacts, memos and tasks. ApplyLanguage rebuilds the radio items in the current language and
 * keeps each choice by position. Load and Store map each settings field directly to a widget or a
 * radio index. No control here emits changed, because the page takes no part in the enable rules.
 */
#include "dialogs/options/hot_keys_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/options/option_controls.h"

namespace kv {

THotKeysOptionsPage::THotKeysOptionsPage(QWidget* parent) : TOptionsPage(Str::PropPage11, parent) {
    setObjectName("HotKeysPage");
    GroupBox8 = new QGroupBox(this);
    GroupBox8->setObjectName("GroupBox8");
    Label8 = new QLabel(GroupBox8);
    Label8->setObjectName("Label8");
    AppHotKey = new THotKeyEdit(GroupBox8);
    AppHotKey->setObjectName("AppHotKey");
    Label8->setBuddy(AppHotKey);
    auto* hot = new QVBoxLayout(GroupBox8);
    hot->addWidget(Label8);
    hot->addWidget(AppHotKey);
    GroupBox3 = new QGroupBox(this);
    GroupBox3->setObjectName("GroupBox3");
    Label6 = new QLabel(GroupBox3);
    Label6->setObjectName("Label6");
    CtrlDblClickRG = new TRadioGroup(GroupBox3);
    CtrlDblClickRG->setObjectName("CtrlDblClickRG");
    Label7 = new QLabel(GroupBox3);
    Label7->setObjectName("Label7");
    MemosCtrlDblClickRG = new TRadioGroup(GroupBox3);
    MemosCtrlDblClickRG->setObjectName("MemosCtrlDblClickRG");
    Label11 = new QLabel(GroupBox3);
    Label11->setObjectName("Label11");
    TasksCtrlDblClickRG = new TRadioGroup(GroupBox3);
    TasksCtrlDblClickRG->setObjectName("TasksCtrlDblClickRG");
    Label6->setBuddy(CtrlDblClickRG);
    Label7->setBuddy(MemosCtrlDblClickRG);
    Label11->setBuddy(TasksCtrlDblClickRG);
    auto* grid = new QGridLayout(GroupBox3);
    grid->addWidget(Label6, 0, 0, Qt::AlignTop);
    grid->addWidget(CtrlDblClickRG, 0, 1);
    grid->addWidget(Label7, 1, 0, Qt::AlignTop);
    grid->addWidget(MemosCtrlDblClickRG, 1, 1);
    grid->addWidget(Label11, 2, 0, Qt::AlignTop);
    grid->addWidget(TasksCtrlDblClickRG, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox8);
    layout->addWidget(GroupBox3);
    layout->addStretch();
}

void THotKeysOptionsPage::ApplyLanguage() {
    GroupBox8->setTitle(OptionText(Str::PropHotKeysGroup));
    Label8->setText(OptionText(Str::PropHotKeyLabel));
    GroupBox3->setTitle(OptionText(Str::PropDblClickGroup));
    Label6->setText(OptionText(Str::PropDblContacts));
    Label7->setText(OptionText(Str::PropDblMemos));
    Label11->setText(OptionText(Str::PropDblTasks));
    // SetItems deletes and recreates the buttons, so the choices are read first. ItemIndex is -1
    // while no button is checked, for example before the first Load; max turns that into 0, the
    // "nothing" item.
    const int contacts = std::max(0, CtrlDblClickRG->ItemIndex()), memos = std::max(0, MemosCtrlDblClickRG->ItemIndex()),
              tasks = std::max(0, TasksCtrlDblClickRG->ItemIndex());
    CtrlDblClickRG->SetItems(OptionTexts(
        {Str::PropDblNothing, Str::PropDblContact1, Str::PropDblContact2, Str::PropDblContact3}));
    MemosCtrlDblClickRG->SetItems(OptionTexts({Str::PropDblNothing, Str::PropDblMemo1, Str::PropDblMemo2}));
    TasksCtrlDblClickRG->SetItems(OptionTexts({Str::PropDblNothing, Str::PropDblTask1}));
    // The saved positions are put back on the new buttons. The "nothing" item is first in every
    // group, so index 0 means the same in each.
    CtrlDblClickRG->SetItemIndex(contacts);
    MemosCtrlDblClickRG->SetItemIndex(memos);
    TasksCtrlDblClickRG->SetItemIndex(tasks);
}

void THotKeysOptionsPage::Load(const OptionValues& v) {
    AppHotKey->SetHotKey(v.settings.HotKey);
    // SetItemIndex ignores an index with no button, so a stored action beyond the list leaves the
    // previous choice checked.
    CtrlDblClickRG->SetItemIndex(v.settings.CtrlDblAction);
    MemosCtrlDblClickRG->SetItemIndex(v.settings.MCtrlDblAction);
    TasksCtrlDblClickRG->SetItemIndex(v.settings.RCtrlDblAction);
}

void THotKeysOptionsPage::Store(OptionValues& v) const {
    // Each action is stored as its radio position, and it is -1 if no button in that group is
    // checked.
    v.settings.HotKey = AppHotKey->HotKey();
    v.settings.CtrlDblAction = CtrlDblClickRG->ItemIndex();
    v.settings.MCtrlDblAction = MemosCtrlDblClickRG->ItemIndex();
    v.settings.RCtrlDblAction = TasksCtrlDblClickRG->ItemIndex();
}

}  // namespace kv
