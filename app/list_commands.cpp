// List styles and views: the six style commands, the tool bar, status line and
// grid toggles, entering a list, the wheel over the panes, and the list
// messages (focus the contacts, select the first item, clear the headers).
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QWheelEvent>
#include <optional>

#include "app/detail_pane.h"
#include "app/group_tree.h"
#include "app/record_lists.h"
#include "app/settings_io.h"
#include "app/window_feature.h"
#include "ui/win_colors.h"

namespace kv {

namespace {

// The style commands and the tag each hands to the record lists.
const std::pair<Cmd, int> kStyleCommands[] = {{Cmd::stDefaultAction, 1},   {Cmd::stRedAction, 3},
                                              {Cmd::stGreenAction, 4},     {Cmd::stBlueAction, 5},
                                              {Cmd::stUnderlineAction, 7}, {Cmd::stStrikeoutAction, 8}};

// The pop-up menus of the contacts and memos lists: the record commands that
// apply to the page; none marks a separator.
const std::optional<Cmd> kContactsPopup[] = {
    Cmd::AddNewRecAction,   Cmd::EditRecAction,         Cmd::DeleteRecAction,
    Cmd::DuplicateRecordAction, Cmd::CopyToClipboardAction, std::nullopt,
    Cmd::MoveRecordAction,  Cmd::GotoGurrentRecGroupAction, std::nullopt,
    Cmd::DialAction,        Cmd::MailAction,            Cmd::GoToWebAction,
    std::nullopt,           Cmd::CreateReminderForCMAction, Cmd::ChangePictureAction,
    std::nullopt,           Cmd::PrintAction,           Cmd::MailSelectedItemAction};
const std::optional<Cmd> kMemosPopup[] = {
    Cmd::AddNewRecAction,   Cmd::EditRecAction,         Cmd::DeleteRecAction,
    Cmd::DuplicateRecordAction, Cmd::CopyToClipboardAction, std::nullopt,
    Cmd::MoveRecordAction,  Cmd::GotoGurrentRecGroupAction, std::nullopt,
    Cmd::CreateReminderForCMAction, std::nullopt,       Cmd::PrintAction,
    Cmd::MailSelectedItemAction};

class ListCommands : public QObject, public WindowFeature {
public:
    explicit ListCommands(FeatureContext& window) : WindowFeature(window) {
        RecordLists& lists = w_.Lists();
        for (const auto& [cmd, tag] : kStyleCommands)
            Commands().Bind(Feature::Lists, cmd, [&lists, tag = tag] { lists.ChangeDrawStyle(tag); });
        for (Cmd toggle : {Cmd::ToolBarItem, Cmd::StatusLineItem, Cmd::DisplayGridItem}) {
            (*this)[toggle]->setCheckable(true);
            (*this)[toggle]->setEnabled(true);
        }
        (*this)[Cmd::ToolBarItem]->setChecked(true);
        (*this)[Cmd::StatusLineItem]->setChecked(true);
        Commands().Bind(Feature::Lists, Cmd::ToolBarItem,
                        [this] { w_.ToolBar().setVisible((*this)[Cmd::ToolBarItem]->isChecked()); });
        Commands().Bind(Feature::Lists, Cmd::StatusLineItem,
                        [this] { w_.StatusBar().setVisible((*this)[Cmd::StatusLineItem]->isChecked()); });
        Commands().Bind(Feature::Lists, Cmd::DisplayGridItem, [this] { SetGridLines(!gridLines_); });
        QObject::connect(w_.Menu(MenuId::ViewMenu), &QMenu::aboutToShow, this,
                         [this] { (*this)[Cmd::DisplayGridItem]->setChecked(gridLines_); });

        for (int page = lpContacts; page <= lpTasks; ++page) lists.View(page)->installEventFilter(this);
        AddPopupMenu(lpContacts, "RecordsPopupMenu", kContactsPopup);
        AddPopupMenu(lpMemos, "MemosPopupMenu", kMemosPopup);
        // The wheel moves the tree, the lists and the detail pane one line
        // per notch.
        for (QAbstractScrollArea* area : ScrollAreas()) area->viewport()->installEventFilter(this);
    }

    void Update() override {
        const bool built = w_.TreeBuilt();
        for (const auto& style : kStyleCommands) (*this)[style.first]->setEnabled(built);
        RecordLists& lists = w_.Lists();
        w_.Menu(MenuId::StyleMenu)->setEnabled(built && !lists.SelectedRecords(lists.CurrentPage()).empty());
    }

    bool Handle(MainMsg msg, int wParam, const QString&) override {
        RecordLists& lists = w_.Lists();
        switch (msg) {
        case MainMsg::FocusContacts:
            lists.ContactsView()->setFocus();
            return true;
        case MainMsg::ListEntered:
            // wParam is the list's tag: 1 contacts, 2 memos, 3 tasks.
            if (wParam >= 1 && wParam <= 3) {
                RecordListView* view = lists.View(wParam - 1);
                const bool had = view->selectionModel()->hasSelection();
                lists.SelectFirstItemIfNone(wParam - 1);
                if (!had && view->selectionModel()->hasSelection()) view->setFocus();
            }
            return true;
        case MainMsg::ResetHeaders:
            for (int page = lpContacts; page <= lpTasks; ++page)
                lists.View(page)->header()->setSortIndicatorShown(false);
            return true;
        default:
            return false;
        }
    }

    void ApplySettings(const MainSettings& o) override {
        w_.ToolBar().setVisible(o.ToolBar);
        (*this)[Cmd::ToolBarItem]->setChecked(o.ToolBar);
        w_.StatusBar().setVisible(o.StatusBar);
        (*this)[Cmd::StatusLineItem]->setChecked(o.StatusBar);
        SetGridLines(o.GridLines);
        RecordLists& lists = w_.Lists();
        lists.SetTwoColorMode(o.TwoColorMode, WinColorToQColor(o.Color1));
        lists.SearchInAllFields = o.SearchInAllFields;
        lists.MCtrlDblAction = o.MCtrlDblAction;
        for (int page = lpContacts; page <= lpTasks; ++page) lists.View(page)->setDragEnabled(o.EnableDragNDrop);
        w_.Tree().setDragEnabled(o.EnableGroupsDragNDrop);
        const QColor listColor = WinColorToQColor(o.ListColor);
        for (QWidget* w : {static_cast<QWidget*>(lists.ContactsView()), static_cast<QWidget*>(&w_.Tree()),
                           static_cast<QWidget*>(&w_.Detail()), static_cast<QWidget*>(lists.MemosView()),
                           static_cast<QWidget*>(lists.TasksView())}) {
            QPalette pal = w->palette();
            pal.setColor(QPalette::Base, listColor);
            w->setPalette(pal);
        }
    }

    void CollectSettings(MainSettings& o) override {
        o.ToolBar = (*this)[Cmd::ToolBarItem]->isChecked();
        o.StatusBar = (*this)[Cmd::StatusLineItem]->isChecked();
        o.GridLines = gridLines_;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::FocusIn) {
            // Entering a list that has no current row (a new fill) shows its
            // first record.  The focus also comes back when a pop-up menu or
            // a dialog closes: a list that has a current row keeps what a
            // command left selected, nothing included.  Asked before the view
            // takes the focus, which makes the first row current.
            for (int page = lpContacts; page <= lpTasks; ++page)
                if (watched == w_.Lists().View(page) && !w_.Lists().View(page)->currentIndex().isValid())
                    w_.PostMessage(MainMsg::ListEntered, page + 1);
            return false;
        }
        if (e->type() == QEvent::Wheel) {
            for (QAbstractScrollArea* area : ScrollAreas())
                if (watched == area->viewport()) return WheelOneLine(area, static_cast<QWheelEvent*>(e));
        }
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Copy)) {
            // The lists' own copy would copy a cell even while the copy
            // command is disabled: Ctrl+C is the command's alone.
            QAction* copy = (*this)[Cmd::CopyToClipboardAction];
            if (copy->isEnabled()) copy->trigger();
            return true;
        }
        return false;
    }

private:
    template <size_t N>
    void AddPopupMenu(int page, const char* name, const std::optional<Cmd> (&items)[N]) {
        RecordListView* view = w_.Lists().View(page);
        QMenu* menu = Commands().NewMenu(view);
        menu->setObjectName(name);
        for (const auto& item : items) {
            if (item) menu->addAction((*this)[*item]);
            else menu->addSeparator();
        }
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(view, &QWidget::customContextMenuRequested, this, [this, view, menu](const QPoint& pos) {
            // RecordsPopupMenuPopup, MemosPopupMenuPopup: the list is the
            // active control first, so the commands enable for its records
            // when the menu opens.
            view->setFocus(Qt::PopupFocusReason);
            menu->popup(view->viewport()->mapToGlobal(pos));
        });
    }

    std::vector<QAbstractScrollArea*> ScrollAreas() {
        RecordLists& lists = w_.Lists();
        return {&w_.Tree(), lists.ContactsView(), lists.MemosView(), lists.TasksView(), &w_.Detail()};
    }

    static bool WheelOneLine(QAbstractScrollArea* area, QWheelEvent* e) {
        const int delta = e->angleDelta().y();
        if (delta == 0) return false;  // a sideways wheel keeps its own way
        area->verticalScrollBar()->triggerAction(delta < 0 ? QAbstractSlider::SliderSingleStepAdd
                                                           : QAbstractSlider::SliderSingleStepSub);
        return true;
    }

    // The lists draw their grid over the style's own painting, so a selected
    // row keeps its highlight and text.
    void SetGridLines(bool on) {
        gridLines_ = on;
        w_.Lists().SetGridLines(on);
    }

    bool gridLines_ = true;
};

}  // namespace

std::unique_ptr<WindowFeature> NewListCommands(FeatureContext& window) {
    return std::make_unique<ListCommands>(window);
}

}  // namespace kv
