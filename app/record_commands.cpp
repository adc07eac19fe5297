// Record commands: new, duplicate, edit, view, delete and copy of contacts
// and memos (the tasks page is handed to the task commands), emptying a
// contact group, changing contacts' pictures, a task for a contact or memo,
// and going from a task to its record.
//
// Editors work on drafts: a record of the lists changes only after OK, so a
// cancelled editor leaves every list and the modified flag as they were.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <exception>

#include "app/detail_pane.h"
#include "app/group_tree.h"
#include "app/record_groups.h"
#include "app/record_lists.h"
#include "app/record_viewer.h"
#include "app/settings_io.h"
#include "app/window_feature.h"
#include "core/contact_draft.h"
#include "core/format.h"
#include "core/records.h"
#include "core/reminder.h"
#include "core/text1251.h"
#include "core/utils.h"
#include "dialogs/contact_editor.h"
#include "dialogs/memo_editor.h"
#include "dialogs/select_image.h"
#include "dialogs/task_editor.h"
#include "exchange/record_text.h"
#include "kv_strings.h"
#include "ui/image_strips.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"
#include "ui/win_colors.h"

namespace kv {

namespace {

// Binds the record commands to their actions, sends each one by the lists' current page, and
// serves the tray's new-contact and new-memo requests. Every bound handler runs inside Guarded, so
// an exception ends in an error box instead of leaving the slot.
class RecordCommands : public QObject, public FeatureWith<RecordActions> {
public:
    RecordCommands(FeatureContext& context, NavigationActions& navigation, QuickFilterControl& quickFilter,
                   TaskActions& tasks, RecordViewer& viewer, TrayAdditions& trayAdditions)
        : FeatureWith(context),
          navigation_(navigation),
          quickFilter_(quickFilter),
          tasks_(tasks),
          viewer_(viewer),
          trayAdditions_(trayAdditions) {
        Bind(Cmd::AddNewRecAction, [this] { AddNewRec(); });
        Bind(Cmd::EditRecAction, [this] { EditRec(); });
        Bind(Cmd::DeleteRecAction, [this] { DeleteRec(); });
        Bind(Cmd::DuplicateRecordAction, [this] { DuplicateRec(); });
        Bind(Cmd::CopyToClipboardAction, [this] { CopyRec(); });
        Bind(Cmd::ChangePictureAction, [this] { ChangePicture(); });
        Bind(Cmd::CreateReminderForCMAction, [this] { CreateReminderForRecord(); });
        Bind(Cmd::GotoToReminderAssotiationAction, [this] { GoToAssociation(); });
        Bind(Cmd::EmptyGroupItem, [this] { EmptyGroup(); });

        RecordLists& lists = w_.Lists();
        // Activation in the lists goes through the action, so the edit runs guarded and only while
        // the action's own state allows it.
        QObject::connect(&lists, &RecordLists::editRequested, this, [this] { (*this)[Cmd::EditRecAction]->trigger(); });
        // The detail pane names a task's record through the same lookup the commands use.
        w_.Detail().AssociationName = [this](const TReminderRecord& task) {
            return GetAssociationName(task.association);
        };
    }

    void Update() override {
        const bool built = w_.TreeBuilt();
        const int page = Lists().CurrentPage();
        // Without a built tree, every selection-based command counts zero selected records.
        const size_t selected = built ? Lists().SelectedRecords(page).size() : 0;
        const bool recordsPage = page == lpContacts || page == lpMemos;
        (*this)[Cmd::AddNewRecAction]->setEnabled(built);
        (*this)[Cmd::EditRecAction]->setEnabled(selected == 1);
        (*this)[Cmd::DeleteRecAction]->setEnabled(selected >= 1);
        (*this)[Cmd::DuplicateRecordAction]->setEnabled(selected == 1);
        (*this)[Cmd::CopyToClipboardAction]->setEnabled(recordsPage && selected >= 1);
        (*this)[Cmd::ChangePictureAction]->setEnabled(page == lpContacts && selected >= 1);
        const bool forRecord = recordsPage && selected == 1;
        (*this)[Cmd::CreateReminderForCMAction]->setEnabled(forRecord);
        (*this)[Cmd::CreateReminderForCMAction]->setVisible(forRecord);
        // SelectedTask is dereferenced only after page == lpTasks and selected == 1 have held, so
        // it is non-null there.
        const bool toAssociation = page == lpTasks && selected == 1 && !SelectedTask()->association.empty();
        (*this)[Cmd::GotoToReminderAssotiationAction]->setEnabled(toAssociation);
        (*this)[Cmd::GotoToReminderAssotiationAction]->setVisible(toAssociation);
        (*this)[Cmd::EmptyGroupItem]->setEnabled(built && w_.Tree().SelectedImage() == tiContactGroup);
    }

    // ---- RecordActions

    // The name of the contact, else the memo, of that key; "(неизвестно)"
    // when neither list holds it.
    std::string GetAssociationName(const std::string& key) const {
        const TGroupTreeLists& data = w_.Tree().Lists();
        // Contacts are searched before memos, so a key found in both names the contact; an empty
        // key skips both lookups.
        if (!key.empty() && data.contacts)
            if (const TAddressRecord* contact = FindRecordById(key, *data.contacts)) return contact->fio;
        if (!key.empty() && data.memos)
            if (const TMemosRecord* memo = FindRecordById(key, *data.memos)) return memo->name;
        return LoadStr(Str::RCmdUnknownAssociation);
    }

    void NewContactFromTray() override {
        // The scope object lives until the editor has returned or its exception has been reported
        // by Guarded.
        TrayAdditions::Scope adding(trayAdditions_);
        Guarded([this] { NewContact(nullptr); });
    }

    void NewMemoFromTray() override {
        TrayAdditions::Scope adding(trayAdditions_);
        // false: a memo added from the tray takes no group from the tree's selection.
        Guarded([this] { NewMemo(nullptr, false); });
    }

private:
    void Bind(Cmd id, std::function<void()> handler) {
        // The handler is moved into the lambda, so each binding keeps its own copy.
        Commands().Bind(Feature::Records, id, [this, handler = std::move(handler)] { Guarded(handler); });
    }

    // A failing command is reported; what it changed before stays changed.
    void Guarded(const std::function<void()>& handler) {
        try {
            handler();
        } catch (const std::exception& e) {
            ShowError(w_.Window(), std::string(e.what()));
        }
    }

    RecordLists& Lists() { return w_.Lists(); }
    const RecordLists& Lists() const { return w_.Lists(); }
    const TGroupTreeLists& Data() { return w_.Tree().Lists(); }
    TaskActions& Tasks() { return tasks_; }
    QColor ListColor() { return viewer_.ListColor(); }

    // Puts one argument into a localized text and converts the result for Qt.
    static QString Text(Str id, const std::string& arg) { return ToQ(Format(LoadStr(id), {arg})); }

    TReminderRecord* SelectedTask() const {
        const auto& selected = Lists().SelectedRecords(lpTasks);
        // Null unless exactly one task is selected.
        return selected.size() == 1 ? static_cast<TReminderRecord*>(selected.front()) : nullptr;
    }

    ContactEditorContext EditorContext() { return viewer_.EditorContext(); }

    // ---- dispatch by page

    void AddNewRec() {
        // The filter is dropped first, so the new record is added to an unfiltered list and the
        // selected record stays selected.
        quickFilter_.DropQuickFilter();
        switch (Lists().CurrentPage()) {
            case lpContacts: NewContact(nullptr); break;
            case lpMemos: NewMemo(nullptr, true); break;
            // Any page other than contacts and memos goes to the task commands.
            default: Tasks().NewTask(nullptr, nullptr); break;
        }
        Lists().UpdateStatusCounts();
    }

    void DuplicateRec() {
        quickFilter_.DropQuickFilter();
        const int page = Lists().CurrentPage();
        const auto selected = Lists().SelectedRecords(page);
        // Exactly one record is needed; Update disables the action otherwise, and this check
        // covers a trigger that arrives anyway.
        if (selected.size() != 1) return;
        switch (page) {
            case lpContacts: NewContact(static_cast<TAddressRecord*>(selected.front())); break;
            case lpMemos: NewMemo(static_cast<TMemosRecord*>(selected.front()), true); break;
            default: Tasks().NewTask(nullptr, static_cast<TReminderRecord*>(selected.front())); break;
        }
        Lists().UpdateStatusCounts();
    }

    void EditRec() {
        // Dropping the filter first keeps the edited record shown, even if its new text no longer
        // matches the filter.
        quickFilter_.DropQuickFilter();
        const int page = Lists().CurrentPage();
        const auto selected = Lists().SelectedRecords(page);
        if (selected.size() != 1) return;
        switch (page) {
            case lpContacts: EditContact(*static_cast<TAddressRecord*>(selected.front())); break;
            case lpMemos: EditMemo(*static_cast<TMemosRecord*>(selected.front())); break;
            default: Tasks().EditTask(); break;
        }
        Lists().UpdateStatusCounts();
    }

    void DeleteRec() {
        switch (Lists().CurrentPage()) {
            case lpContacts: DeleteSelected(lpContacts); break;
            case lpMemos: DeleteSelected(lpMemos); break;
            default: Tasks().DeleteTasks(); break;
        }
        Lists().UpdateStatusCounts();
    }

    void CopyRec() {
        const int page = Lists().CurrentPage();
        const auto& selected = Lists().SelectedRecords(page);
        // Nothing is copied from the tasks page or with nothing selected, and the clipboard keeps
        // its content.
        if (selected.empty() || page == lpTasks) return;
        std::string text;
        if (page == lpContacts) {
            for (const TAbstractRecord* r : selected) WriteContactText(*static_cast<const TAddressRecord*>(r), text);
            // Contacts are written one after another with a single CRLF at the end; each memo gets
            // its name, its text and a blank line.
            text += "\r\n";
        } else {
            for (const TAbstractRecord* r : selected) {
                const auto* memo = static_cast<const TMemosRecord*>(r);
                text += memo->name + "\r\n" + memo->text + "\r\n\r\n";
            }
        }
        QGuiApplication::clipboard()->setText(ToQ(text));
        Lists().UpdateStatusCounts();
    }

    // ---- contacts

    void NewContact(const TAddressRecord* source) {
        EnsureGroupOfKind(w_, TGroupKind::Contacts);
        StringList groups = w_.Tree().GetContactGroupPaths();
        ContactDraft draft;
        QString caption;
        const TDateTime now = Now();
        if (source) {
            draft = DraftFromContact(*source);
            caption = Text(Str::RCmdCopyCaption, source->fio);
        } else {
            draft.group = SelectedGroupPath(w_, tiContactGroup);
            // A selected path that is not a contact group path, such as a memo group or the
            // alphabet, is replaced by the path AnsiCompareText puts first.
            if (std::find(groups.begin(), groups.end(), draft.group) == groups.end()) {
                // The first group as the editor lists them.
                draft.group = *std::min_element(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
                    return AnsiCompareText(a, b) < 0;
                });
            }
            caption = ToQ(LoadStr(Str::RCmdNewContactCaption));
        }
        // Creation and modification start equal in the draft the editor shows; the record itself
        // gets a fresh Now after OK.
        draft.creation = draft.modification = now;
        ContactEditorOptions options;
        options.groups = WithGroup(groups, draft.group);
        options.isNew = source == nullptr;
        // A cancelled editor returns before anything is added or marked modified.
        if (!EditContactDialog(w_.Window(), caption, draft, options, EditorContext())) return;

        w_.SetDataModified(true);
        auto record = std::make_unique<TAddressRecord>();
        ApplyDraftToContact(draft, *record);
        record->creation = Now();
        record->Touch();
        record->RenewId();
        // The list takes ownership and returns the stored record, which is used from here on in
        // place of the moved pointer.
        TAddressRecord* added = Data().contacts->Add(std::move(record));
        navigation_.AddToNavigationHistory(*added);
        // The record is shown in the group the editor left it in, which can differ from the group
        // selected before.
        ShowInGroup(w_, TGroupKind::Contacts, added->group, added);
        // Posted, so focus moves to the contact list after the current event has been handled.
        w_.PostMessage(MainMsg::FocusContacts);
    }

    void EditContact(TAddressRecord& contact) {
        // The contact enters the navigation history before the editor opens, so a cancelled edit
        // is still recorded there.
        navigation_.AddToNavigationHistory(contact);
        ContactDraft draft = DraftFromContact(contact);
        ContactEditorOptions options;
        options.groups = WithGroup(w_.Tree().GetContactGroupPaths(), contact.group);
        if (!EditContactDialog(w_.Window(), Text(Str::CeCaption, contact.fio), draft, options, EditorContext()))
            return;
        w_.SetDataModified(true);
        contact.RenewId();
        ApplyDraftToContact(draft, contact);
        contact.Touch();
        // The contact stays in the list even in another group: the list is
        // refilled only by the next tree selection.
        RefreshItem(lpContacts, contact);
    }

    // ---- memos

    void NewMemo(const TMemosRecord* source, bool useSelectedGroup) {
        EnsureGroupOfKind(w_, TGroupKind::Memos);
        const StringList groups = w_.Tree().GetMemoGroupPaths();
        MemoDraft draft;
        // A duplicate takes its source's group over the selected one; a memo from the tray gets no
        // preset group.
        draft.group = useSelectedGroup ? SelectedGroupPath(w_, tiMemoGroup) : std::string();
        if (source) {
            draft.text = source->text;
            draft.name = source->name;
            draft.group = source->group;
        } else {
            draft.name = LoadStr(Str::RCmdMemoNoName);
        }
        if (!EditMemoDialog(ToQ(LoadStr(Str::RCmdMemoNewCaption)), draft, w_.Window(), false, true, true,
                            WithGroup(groups, draft.group), ListColor(), &w_.EditorSearchText()))
            return;
        w_.SetDataModified(true);
        auto record = std::make_unique<TMemosRecord>();
        record->modification = Now();
        record->text = draft.text;
        record->group = draft.group;
        record->name = draft.name;
        record->RenewId();
        TMemosRecord* added = Data().memos->Add(std::move(record));
        navigation_.AddToNavigationHistory(*added);
        ShowInGroup(w_, TGroupKind::Memos, added->group, added);
        Lists().MemosView()->setFocus();
    }

    void EditMemo(TMemosRecord& memo) {
        navigation_.AddToNavigationHistory(memo);
        // The last field starts true, so the modification date is renewed unless the editor clears
        // it.
        MemoDraft draft{memo.name, memo.group, memo.text, true};
        if (!EditMemoDialog(ToQ(LoadStr(Str::RCmdMemoEditCaption)), draft, w_.Window(), false, false, true,
                            WithGroup(w_.Tree().GetMemoGroupPaths(), memo.group), ListColor(),
                            &w_.EditorSearchText()))
            return;
        w_.SetDataModified(true);
        memo.RenewId();
        if (draft.update_date) memo.modification = Now();
        memo.text = draft.text;
        memo.name = draft.name;
        memo.group = draft.group;
        RefreshItem(lpMemos, memo);
    }

    // The item shows the record again, selected and in view, and the detail
    // pane is rebuilt.
    void RefreshItem(int page, const TAbstractRecord& record) {
        RecordListView* view = Lists().View(page);
        // The model redraws the record's row in place; the list is not refilled.
        view->ListModel()->RecordChanged(&record);
        Lists().SelectRecord(page, &record);
        w_.Detail().Rebuild();
    }

    // ---- deleting

    void DeleteSelected(int page) {
        // A copy by value, so it stays unchanged while the view drops these records below.
        const auto selected = Lists().SelectedRecords(page);
        if (selected.empty()) return;
        std::string question;
        if (selected.size() == 1)
            question = page == lpContacts
                           ? Format(LoadStr(Str::RCmdDeleteOneContact),
                                    {static_cast<const TAddressRecord*>(selected.front())->fio})
                           : LoadStr(Str::RCmdDeleteOneMemo);
        else
            question = Format(LoadStr(page == lpContacts ? Str::RCmdDeleteContacts : Str::RCmdDeleteMemos),
                              {static_cast<int>(selected.size())});
        // Cancel leaves the views and the data untouched.
        if (!ConfirmOkCancel(w_.Window(), question)) return;

        // Out of the view first (it holds pointers only), then freed by the
        // list that owns them, each in one pass.
        const RecordSet gone(selected);
        Lists().RemoveRecords(page, gone);
        const auto isGone = [&gone](const TAbstractRecord* r) { return gone.Contains(r); };
        if (page == lpContacts) Data().contacts->DeleteIf(isGone);
        else Data().memos->DeleteIf(isGone);
        w_.SetDataModified(true);
        // Only the contacts page rebuilds the detail pane and takes focus.
        if (page == lpContacts) {
            w_.Detail().Rebuild();
            Lists().ContactsView()->setFocus();
        }
    }

    // Deletes the contacts whose group is the selected group's path exactly
    // (those of its subgroups stay), then the group.
    void EmptyGroup() {
        GroupTree& tree = w_.Tree();
        if (tree.SelectedImage() != tiContactGroup) return;
        const std::string path = tree.NodePath(tree.SelectedNode());
        if (!ConfirmOkCancel(w_.Window(), Format(LoadStr(Str::RCmdEmptyGroup), {path}))) return;
        TAddressList& contacts = *Data().contacts;
        std::vector<TAbstractRecord*> members;
        // Members are gathered before anything is removed, so the view and the owning list drop
        // the same set.
        for (size_t i = 0; i < contacts.Count(); ++i)
            if (contacts[i]->group == path) members.push_back(contacts[i]);
        const RecordSet gone(members);
        Lists().RemoveRecords(lpContacts, gone);
        contacts.DeleteIf([&gone](const TAbstractRecord* r) { return gone.Contains(r); });
        // A group with subgroups stays: their records still need it.
        if (tree.CanDeleteGroup()) tree.DeleteGroup();
        w_.SetDataModified(true);
        // The group may now be gone, so every command's state is computed again.
        w_.UpdateCommands();
    }

    // ---- pictures and tasks

    void ChangePicture() {
        if (Lists().CurrentPage() != lpContacts) return;
        const auto selected = Lists().SelectedRecords(lpContacts);
        if (selected.empty()) return;
        // dynamic_cast yields null when nothing is focused or the focused record is not a contact.
        const auto* focused = dynamic_cast<const TAddressRecord*>(Lists().FocusedRecord(lpContacts));
        // The picker opens at the focused contact's picture, else at the first selected one's. The
        // chosen index then goes to every selected contact.
        int index = focused ? focused->icon : static_cast<const TAddressRecord*>(selected.front())->icon;
        const TImageList& images = w_.ContactImages();
        RecordListView* view = Lists().ContactsView();
        // Count() - 1 is the highest index offered, and the picker opens at the top-left corner of
        // the list's viewport.
        if (!SelectImage(index, images, images.Count() - 1, view->viewport()->mapToGlobal(QPoint(0, 0)),
                         ListColor()))
            return;
        for (TAbstractRecord* r : selected) {
            auto* contact = static_cast<TAddressRecord*>(r);
            contact->icon = index;
            contact->Touch();
            contact->RenewId();
        }
        // One repaint of the list, not a search for each contact's row.
        view->ListModel()->RecordsChanged();
        // The selection is cleared after the change.
        Lists().ClearListSelection(lpContacts);
        w_.SetDataModified(true);
    }

    void CreateReminderForRecord() {
        const int page = Lists().CurrentPage();
        const auto selected = Lists().SelectedRecords(page);
        // Update enables this command only for a record on the contacts or memos page; any other
        // case here is reported as an internal error.
        if ((page != lpContacts && page != lpMemos) || selected.empty())
            RaiseInternalError("{561DD7F4-3E86-48AB-A989-6139CC00486C}");
        // The first selected record is handed to the task commands as the record the new task is
        // for.
        Tasks().NewTask(selected.front(), nullptr);
    }

    // The key travels in the message itself: two requests in a row both
    // arrive with their own record.
    void GoToAssociation() {
        if (const TReminderRecord* task = SelectedTask())
            w_.PostMessage(MainMsg::GotoAssociation, 0, ToQ(task->association));
    }

    NavigationActions& navigation_;
    QuickFilterControl& quickFilter_;
    TaskActions& tasks_;
    RecordViewer& viewer_;
    TrayAdditions& trayAdditions_;
};

}  // namespace

// Returns the feature as FeatureWith<RecordActions>, so callers reach the tray entry points and
// the association lookup without seeing the class.
std::unique_ptr<FeatureWith<RecordActions>> NewRecordCommands(FeatureContext& context, NavigationActions& navigation,
                                                              QuickFilterControl& quickFilter, TaskActions& tasks,
                                                              RecordViewer& viewer, TrayAdditions& trayAdditions) {
    return std::make_unique<RecordCommands>(context, navigation, quickFilter, tasks, viewer, trayAdditions);
}

}  // namespace kv
