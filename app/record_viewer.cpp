/*
 * Shows a contact, memo or task in its own editor with nothing to change, choosing the editor by
 * the record's dynamic type. Each editor is offered the tree's group paths with the record's own
 * group added by WithGroup, and is painted in the list colour taken from the options. The contact
 * context from EditorContext points at the options' description histories and the window's
 * pictures, mailer, dialer and search text. A task viewer shows its linked records by calling
 * ViewRecordReadOnly again, owned by itself.
 */
#include "app/record_viewer.h"

#include <algorithm>

#include "app/group_tree.h"
#include "app/settings_io.h"
#include "app/window_feature.h"
#include "comm/beep.h"
#include "comm/dial_and_mail.h"
#include "core/contact_draft.h"
#include "core/format.h"
#include "core/records.h"
#include "core/reminder.h"
#include "core/utils.h"
#include "dialogs/memo_editor.h"
#include "kv_strings.h"
#include "ui/image_strips.h"
#include "ui/qstr.h"
#include "ui/win_colors.h"

namespace kv {

StringList WithGroup(StringList groups, const std::string& group) {
    // An empty group and a group already listed are not added; a new one goes last, e.g. {"A","B"}
    // with "C" gives {"A","B","C"}, with "A" stays {"A","B"}.
    if (!group.empty() && std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
    return groups;
}

void RecordViewer::ViewRecordReadOnly(const TAbstractRecord& record, QWidget* owner) {
    if (!owner) owner = w_.Window();
    if (const auto* contact = dynamic_cast<const TAddressRecord*>(&record)) {
        ContactDraft draft = DraftFromContact(*contact);
        ContactEditorOptions options;
        options.groups = WithGroup(w_.Tree().GetContactGroupPaths(), contact->group);
        options.viewOnly = true;
        options.groupEditable = false;
        EditContactDialog(owner, ToQ(Format(LoadStr(Str::RCmdViewCaption), {contact->fio})), draft, options,
                          EditorContext());
    } else if (const auto* memo = dynamic_cast<const TMemosRecord*>(&record)) {
        MemoDraft draft{memo->name, memo->group, memo->text, false};
        EditMemoDialog(ToQ(LoadStr(Str::RCmdMemoViewCaption)), draft, owner, true, false, false,
                       WithGroup(w_.Tree().GetMemoGroupPaths(), memo->group), ListColor(), &w_.EditorSearchText());
    } else if (const auto* task = dynamic_cast<const TReminderRecord*>(&record)) {
        TAddEditRemindDialog editor(w_.Desktop(), owner);
        PrepareTaskEditor(editor);
        SetTaskViewOnly(editor);
        editor.setWindowTitle(ToQ(LoadStr(Str::TCmdViewCaption)));
        const TGroupTreeLists& data = w_.Tree().Lists();
        // Opening a linked contact or memo passes the task editor as owner, so the nested viewer
        // comes up over it.
        ReminderToDialog(
            editor, *task, *data.contacts,
            [this](TAddEditRemindDialog& over, const TAbstractRecord& shown) { ViewRecordReadOnly(shown, &over); },
            *data.memos);
        editor.exec();
    } else {
        // A record of none of the three kinds ends here with an internal error.
        RaiseInternalError("{D5EC6893-BD55-483C-887C-BD78E15DE383}");
    }
}

ContactEditorContext RecordViewer::EditorContext() {
    MainSettings& o = w_.Options();
    ContactEditorContext c;
    // These are pointers into the options, so the context must not outlive them.
    c.phoneDescHistory = &o.PhoneDescHistory;
    c.mailDescHistory = &o.MailDescHistory;
    c.webDescHistory = &o.WebDescHistory;
    c.addrDescHistory = &o.AddrDescHistory;
    c.evtDescHistory = &o.EvtDescHistory;
    c.additionFieldNames = o.AdditionFields;
    c.pictures = &w_.ContactImages();
    c.panelColor = ListColor();
    c.mailer = &w_.Mailer();
    c.dialer = &dialer_;
    c.searchText = &w_.EditorSearchText();
    // The routine of the main window's web command, so the editor keeps
    // the same history and says the same when no program takes the link.
    c.openWebLink = [this](QWidget* owner, const std::string& link) {
        OpenWebLink(w_.Desktop(), w_.Histories(), owner, link,
                    w_.Hooks().commBeep ? w_.Hooks().commBeep : Beeper(DesktopBeep));
    };
    return c;
}

QColor RecordViewer::ListColor() { return WinColorToQColor(w_.Options().ListColor); }

void RecordViewer::PrepareTaskEditor(TAddEditRemindDialog& editor) {
    editor.SetFieldColour(ListColor());
    editor.recordIcon = [this](const TAbstractRecord& record) {
        if (const auto* contact = dynamic_cast<const TAddressRecord*>(&record))
            return w_.ContactImages().Icon(contact->icon);
        // Any record that is not a contact gets the first picture of the memo strip.
        return w_.MemoImages().Icon(0);
    };
}

}  // namespace kv
