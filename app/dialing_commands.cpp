// Dialing, mail and web commands of the contacts list: the default number,
// address and link of a contact, any of its entries from the tool buttons'
// drop-down menus, the three histories, the manual dial, and the selected
// records sent as the text of a new message.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

#include "app/detail_pane.h"
#include "app/history_look.h"
#include "app/record_lists.h"
#include "app/recent_items.h"
#include "app/settings_io.h"
#include "app/window_feature.h"
#include "comm/beep.h"
#include "comm/dial_and_mail.h"
#include "comm/history_form.h"
#include "comm/manual_dial.h"
#include "core/action_history.h"
#include "core/contact_actions.h"
#include "core/format.h"
#include "core/mail_message.h"
#include "core/records.h"
#include "core/utils.h"
#include "dialogs/contact_editor.h"
#include "dialogs/select_strings_dialog.h"
#include "exchange/record_text.h"
#include "kv_strings.h"
#include "platform/mail.h"
#include "platform/shell_open.h"
#include "ui/mail_report.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"

namespace kv {

// Copies only the dialing fields of the main settings into the options the dialer takes. Options()
// calls it again for each call, so a changed setting applies to the very next dial without any
// cached copy to refresh.
DialOptions DialingOptions(const MainSettings& s) {
    DialOptions o;
    o.UseSystemDialer = s.UseSystemDialer;
    o.DialMethod = s.DialMethod;
    o.WaitDialtone = s.WaitDialtone;
    o.DialPrefix = s.DialPrefix;
    o.DialSuffix = s.DialSuffix;
    o.HideWindow = s.HideWindow;
    o.PortID = s.PortID;
    o.PortDevice = s.PortDevice;
    o.ModemInitString = s.ModemInitString;
    o.ExternalDialerApp = s.ExternalDialerApp;
    o.ExternalDialerCMD = s.ExternalDialerCMD;
    o.RedialOnBusy = s.RedialOnBusy;
    o.RedialPause = s.RedialPause;
    o.RedialPauseV = s.RedialPauseV;
    return o;
}

namespace {

// Chooses which list of a contact a drop-down menu shows, and which command's icon its items
// borrow.
enum class EntryKind { Phones, Emails, Webs };

// Binds the dialing, mail and web commands, fills the three tool-button drop-downs, and routes the
// detail pane's web, mail and dial requests through the same dialer and mailer. As
// IContactEditorDialer it also serves the contact editors, so every dial path shares one
// DialDispatcher and one set of histories.
class DialingCommands : public QObject, public FeatureWith<IContactEditorDialer> {
public:
    explicit DialingCommands(FeatureContext& window) : FeatureWith(window) {
        // Registers every handler under Feature::Dialing, so all of them belong to this feature.
        const auto bind = [this](Cmd id, std::function<void()> handler) {
            Commands().Bind(Feature::Dialing, id, std::move(handler));
        };
        bind(Cmd::DialAction, [this] { DialDefault(); });
        bind(Cmd::MailAction, [this] { MailDefault(); });
        bind(Cmd::GoToWebAction, [this] { OpenDefaultWeb(); });
        bind(Cmd::PhonePopupAction, [this] { OpenDropDown(Cmd::DialAction); });
        bind(Cmd::MailPopupAction, [this] { OpenDropDown(Cmd::MailAction); });
        bind(Cmd::WebPopupAction, [this] { OpenDropDown(Cmd::GoToWebAction); });
        bind(Cmd::DialHistoryAction, [this] { DialFromHistory(); });
        bind(Cmd::MailHistoryAction, [this] { MailFromHistory(); });
        bind(Cmd::WebHistoryAction, [this] { WebFromHistory(); });
        bind(Cmd::ManualDial, [this] { ManualDial(); });
        bind(Cmd::MailSelectedItemAction, [this] { MailSelectedItems(); });

        // Each menu is filled on aboutToShow, so its items follow the contact that is focused when
        // the menu opens, not the one focused when it was built.
        const std::pair<MenuId, EntryKind> dropDowns[] = {{MenuId::PhonesPopupMenu, EntryKind::Phones},
                                                          {MenuId::EmailPopUpMenu, EntryKind::Emails},
                                                          {MenuId::WebPopUpMenu, EntryKind::Webs}};
        for (const auto& [id, kind] : dropDowns) {
            QMenu* menu = w_.Menu(id);
            // kind is copied into the lambda because the loop's binding refers into a local array
            // that no longer exists once the constructor returns.
            QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu, kind = kind] { FillDropDown(menu, kind); });
        }
        // Without Alt the record commands edit the contact.  The keys are
        // those of the double click itself, not of the moment it is handled.
        w_.Lists().ContactsView()->viewport()->installEventFilter(this);
        // doubleClicked arrives after the event filter has seen the double click, so
        // altDoubleClick_ already holds that click's Alt state. A click without Alt is left to the
        // other handlers.
        QObject::connect(w_.Lists().ContactsView(), &QAbstractItemView::doubleClicked, this, [this] {
            if (altDoubleClick_) AltDoubleClick();
        });

        // A call, message or link from anywhere (the lists, the detail pane,
        // an editor) makes its history command available at once.
        w_.Histories().entryAdded = [this] { w_.UpdateCommands(); };

        // The dialer's beep goes through Beep(), so a commBeep hook replaces the desktop beep for
        // dialing as well.
        dialer_.SetMainWindow(w_.Window());
        dialer_.SetBeep([this] { Beep(); });
        DetailPane& pane = w_.Detail();
        // Links in the pane use the same OpenWeb and Mail paths as the commands, so they are
        // recorded in the same histories. Pane mail always passes an empty name.
        pane.WebHandler = [this](const std::string& link) { OpenWeb(link); };
        pane.MailHandler = [this](const std::string& address) { Mail(address, ""); };
        pane.DialHandler = [this](const std::string& number, const std::string& name) {
            // The pane has no phone label or description, so both are given the DialNone text.
            const std::string none = LoadStr(Str::DialNone);
            dialer_.Dial(Options(), Settings().DialPrefix, number, none, w_.Window(), none, name);
        };
    }

    // The entryAdded lambda captures this; it is cleared here so a later history entry cannot call
    // into a destroyed object.
    ~DialingCommands() override {
        w_.Histories().entryAdded = nullptr;
    }

    // The contact editors dial as the commands do, under the editor.
    void DialFromEditor(QWidget* owner, const std::string& number, const std::string& description,
                        const std::string& name) override {
        // Unlike DialNumber, the editor's own widget owns any dialog the dialer shows.
        dialer_.Dial(Options(), Settings().DialPrefix, number, PhoneLabel(name, number, description), owner,
                     description, name);
    }

    // Mail options are synced before the states are read. Each drop-down button is enabled exactly
    // when its default command is, so a contact with no default phone offers no phone menu either.
    void Update() override {
        SyncMailOptions();
        const ContactActionState s = State();
        (*this)[Cmd::DialAction]->setEnabled(CanDialDefault(s));
        (*this)[Cmd::MailAction]->setEnabled(CanMailDefault(s));
        (*this)[Cmd::GoToWebAction]->setEnabled(CanOpenDefaultWeb(s));
        (*this)[Cmd::PhonePopupAction]->setEnabled(CanDialDefault(s));
        (*this)[Cmd::MailPopupAction]->setEnabled(CanMailDefault(s));
        (*this)[Cmd::WebPopupAction]->setEnabled(CanOpenDefaultWeb(s));
        const ActionHistories& h = w_.Histories();
        (*this)[Cmd::DialHistoryAction]->setEnabled(!h.calls.empty());
        (*this)[Cmd::MailHistoryAction]->setEnabled(!h.mails.empty());
        (*this)[Cmd::WebHistoryAction]->setEnabled(!h.webs.empty());
        (*this)[Cmd::ManualDial]->setEnabled(true);
        // The command is hidden, not just disabled, when the selection cannot be mailed.
        const bool mailItems = CanMailSelectedRecords(s);
        (*this)[Cmd::MailSelectedItemAction]->setEnabled(mailItems);
        (*this)[Cmd::MailSelectedItemAction]->setVisible(mailItems);
        // The pane's dial item has nothing to do while dialing is off.
        w_.Detail().DialAction->setEnabled(Settings().UseSystemDialer != kDialNone);
    }

    // Keeps the mailer's MAPI, field and nickname options equal to the settings as soon as they
    // change, not only at the next Update.
    void ApplySettings(const MainSettings&) override { SyncMailOptions(); }

protected:
    // Records whether Alt was held and returns false, so the view still receives the double click
    // and emits doubleClicked afterwards.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick)
            altDoubleClick_ = static_cast<QMouseEvent*>(event)->modifiers() & Qt::AltModifier;
        return false;
    }

private:
    bool altDoubleClick_ = false;
    DialDispatcher dialer_{w_.Desktop(), w_.Histories()};

    const MainSettings& Settings() { return w_.Options(); }
    DialOptions Options() { return DialingOptions(w_.Options()); }

    // Uses the commBeep hook when one is set, and the desktop beep otherwise.
    void Beep() {
        if (w_.Hooks().commBeep) w_.Hooks().commBeep();
        else DesktopBeep();
    }

    void SyncMailOptions() {
        const MainSettings& s = Settings();
        w_.Mailer().SetOptions({s.UseMAPI, s.MAPIField, s.ShowNickNameInMailTo});
    }

    // Whatever SendMailTo returns is shown to the user by ReportMailOutcome.
    void Mail(const std::string& address, const std::string& name) {
        ReportMailOutcome(w_.Window(), w_.Mailer().SendMailTo(address, name));
    }

    void OpenWeb(const std::string& link) {
        OpenWebLink(w_.Desktop(), w_.Histories(), w_.Window(), link, [this] { Beep(); });
    }

    // Until the tree is built only useMapi is filled and every other field keeps its default. The
    // has-default flags are read only when exactly one contact is selected. With three contacts
    // selected, for example, they stay false.
    ContactActionState State() {
        ContactActionState s;
        s.useMapi = Settings().UseMAPI;
        if (!w_.TreeBuilt()) return s;
        RecordLists& lists = w_.Lists();
        const int page = lists.CurrentPage();
        s.contactsPage = page == lpContacts;
        s.memosPage = page == lpMemos;
        if (s.contactsPage) {
            const auto selected = lists.SelectedRecords(lpContacts);
            s.selectedContacts = static_cast<int>(selected.size());
            if (selected.size() == 1) {
                const auto* c = static_cast<const TAddressRecord*>(selected.front());
                s.hasDefaultDial = !c->default_dial.empty();
                s.hasDefaultMail = !c->default_mail.empty();
                s.hasDefaultWeb = !c->default_web.empty();
            }
        } else if (s.memosPage) {
            s.selectedMemos = static_cast<int>(lists.SelectedRecords(lpMemos).size());
        }
        return s;
    }

    // Can be null when no contact is focused; each caller checks for that.
    const TAddressRecord* FocusedContact() {
        return static_cast<const TAddressRecord*>(w_.Lists().FocusedRecord(lpContacts));
    }

    // Gives an empty name when ShowNickNameInMailTo is off, so the address is used without a
    // display name.
    std::string MailName(const std::string& name) {
        return Settings().ShowNickNameInMailTo ? name : std::string();
    }

    // The label format gets four values in this order: name, number, dial prefix, description.
    std::string PhoneLabel(const std::string& name, const std::string& number, const std::string& description) {
        return Format(LoadStr(Str::DialPhoneLabel), {name, number, Settings().DialPrefix, description});
    }

    void DialNumber(const TAddressRecord& c, const std::string& number, const std::string& description) {
        dialer_.Dial(Options(), Settings().DialPrefix, number, PhoneLabel(c.fio, number, description), w_.Window(),
             description, c.fio);
    }

    // --- the default entries -------------------------------------------------------

    void DialDefault() {
        const TAddressRecord* c = FocusedContact();
        if (!c) return;
        DialNumber(*c, c->default_dial, LoadStr(Str::DialDefaultPhone));
    }

    void OpenDefaultWeb() {
        if (const TAddressRecord* c = FocusedContact()) OpenWeb(c->default_web);
    }

    // With fewer than two contacts selected, only the focused contact's default address is used.
    // With several, mail goes to a recipient list, and only under MAPI. For example, three
    // contacts selected with UseMAPI off do nothing.
    void MailDefault() {
        const TAddressRecord* c = FocusedContact();
        if (!c) return;
        const size_t selected = w_.Lists().SelectedRecords(lpContacts).size();
        if (selected < 2) {
            Mail(c->default_mail, MailName(c->fio));
            return;
        }
        if (!Settings().UseMAPI) return;
        StringList addresses;
        if (CollectMailAddresses(addresses)) ReportMailOutcome(w_.Window(), w_.Mailer().SendMailToList(addresses));
    }

    // The e-mail entries of the selected contacts, and the user's choice
    // among them when there are several.
    bool CollectMailAddresses(StringList& list) {
        // The list is cleared first because the caller's list may hold earlier entries.
        list.clear();
        for (const TAbstractRecord* r : w_.Lists().SelectedRecords(lpContacts))
            AddContactMailRecipients(*static_cast<const TAddressRecord*>(r), Settings().ShowNickNameInMailTo, list);
        // No address among the selected contacts means there is nothing to send.
        if (list.empty()) return false;
        // A single address is used without asking the user.
        if (list.size() == 1) return true;
        return SelectMultipleStrings(w_.Window(), ToQ(LoadStr(Str::MailChooseRecipients)), list, true);
    }

    // --- the drop-down menus ------------------------------------------------------------

    static const PackedList& EntriesOf(const TAddressRecord& c, EntryKind kind) {
        // Returns a reference into the contact; it is valid only while that record exists.
        return kind == EntryKind::Phones ? c.phones : kind == EntryKind::Emails ? c.emails : c.webs;
    }

    Cmd CommandOf(EntryKind kind) {
        return kind == EntryKind::Phones ? Cmd::DialAction : kind == EntryKind::Emails ? Cmd::MailAction
                                                                                        : Cmd::GoToWebAction;
    }

    // The e-mail menu is still filled without a focused contact, but then it gets no items. Its
    // contact entries appear only when exactly one contact is selected. Phones and webs without a
    // focused contact return and leave the menu unchanged.
    void FillDropDown(QMenu* menu, EntryKind kind) {
        const TAddressRecord* c = FocusedContact();
        if (!c && kind != EntryKind::Emails) return;
        StringList captions;
        const bool oneSelected = w_.Lists().SelectedRecords(lpContacts).size() == 1;
        if (c && (kind != EntryKind::Emails || oneSelected)) {
            for (const std::string& entry : EntriesOf(*c, kind)) {
                // "&" shows as typed, not as a mnemonic.
                std::string caption;
                // Each "&" is doubled, so "A&B" becomes "A&&B" and shows as typed instead of
                // marking a mnemonic.
                for (char ch : ContactEntryMenuCaption(entry)) {
                    if (ch == '&') caption += '&';
                    caption += ch;
                }
                captions.push_back(caption);
            }
        }
        // Every item uses the icon of the matching default command, and only when PicturesInMenu
        // is set.
        const QIcon image = Settings().PicturesInMenu ? (*this)[CommandOf(kind)]->icon() : QIcon();
        FillMenuFromStrings(captions, menu, 0, -1, image, image, [this, kind](int index) { EntryClicked(kind, index); });
    }

    // The focused contact is looked up again, because the click can come after the menu was
    // filled.
    void EntryClicked(EntryKind kind, int index) {
        const TAddressRecord* c = FocusedContact();
        if (!c) return;
        const StringList& entries = EntriesOf(*c, kind);
        // The list may have changed since the menu was filled.
        if (index < 0 || index >= static_cast<int>(entries.size())) return;
        const std::string& entry = entries[static_cast<size_t>(index)];
        // An entry is the value and an optional description separated by a tab. "555-0100\tWork"
        // gives the value "555-0100" and the description "Work"; an entry with no tab gives the
        // whole text and an empty description.
        const size_t tab = entry.find('\t');
        const std::string value = entry.substr(0, tab);
        const std::string description = tab == std::string::npos ? std::string() : entry.substr(tab + 1);
        switch (kind) {
            case EntryKind::Phones: DialNumber(*c, value, description); break;
            case EntryKind::Emails: Mail(value, MailName(c->fio)); break;
            case EntryKind::Webs:
                QApplication::processEvents();
                OpenWeb(value);
                break;
        }
    }

    // The commands are updated first, so a stale enabled state cannot open the menu. The menu
    // opens only if the toolbar shows the command as a QToolButton that has a menu.
    void OpenDropDown(Cmd command) {
        w_.UpdateCommands();
        if (!(*this)[command]->isEnabled()) return;
        if (auto* button = qobject_cast<QToolButton*>(w_.ToolBar().widgetForAction((*this)[command])))
            if (button->menu()) button->showMenu();
    }

    // --- histories and the manual dial ----------------------------------------------------

    void DialFromHistory() {
        // The stored name serves both as the call's label and as its name.
        std::string number, name;
        if (!ShowCallHistory(w_.Desktop(), w_.Window(), HistoryWindowLook(w_, HistoryMode::Calls), w_.Histories(),
                             number, name))
            return;
        dialer_.Dial(Options(), Settings().DialPrefix, number, name, w_.Window(), LoadStr(Str::DialDefaultPhone),
                     name);
    }

    void MailFromHistory() {
        std::string address, name;
        if (ShowMailHistory(w_.Desktop(), w_.Window(), HistoryWindowLook(w_, HistoryMode::Mails), w_.Histories(),
                            address, name))
            Mail(address, MailName(name));
    }

    void WebFromHistory() {
        std::string link;
        if (ShowWebHistory(w_.Desktop(), w_.Window(), HistoryWindowLook(w_, HistoryMode::Webs), w_.Histories(), link))
            OpenWeb(link);
    }

    void ManualDial() {
        std::string number;
        // The manual numbers history is passed in, and the chosen number is the one that gets
        // dialed.
        if (!AskManualDialNumber(w_.Histories().manualNumbers, number, w_.Window())) return;
        dialer_.Dial(Options(), Settings().DialPrefix, number, LoadStr(Str::DialUnknown), w_.Window(),
                     LoadStr(Str::DialNone), LoadStr(Str::DialManualName));
    }

    // --- Alt with a double click, and the records as mail text ---------------------------

    void AltDoubleClick() {
        // CtrlDblAction 1 dials, 2 mails and 3 opens the web link. Any other value, or a disabled
        // command, does nothing; the commands are updated first so the check sees the current
        // selection.
        w_.UpdateCommands();
        const int action = Settings().CtrlDblAction;
        const Cmd command = action == 1 ? Cmd::DialAction : action == 2 ? Cmd::MailAction : Cmd::GoToWebAction;
        if (action < 1 || action > 3 || !(*this)[command]->isEnabled()) return;
        (*this)[command]->trigger();
    }

    // Works only on the contacts and memos pages. One record gives its own name as the subject,
    // taking the focused record or else the first selected one. Several give a formatted subject:
    // four memos, for example, format MailMemosSubject with 4 and the version string. Each
    // record's text is appended to the body in selection order.
    void MailSelectedItems() {
        RecordLists& lists = w_.Lists();
        const int page = lists.CurrentPage();
        if (page != lpContacts && page != lpMemos) return;
        const auto selected = lists.SelectedRecords(page);
        if (selected.empty()) return;
        std::string subject, body;
        if (selected.size() == 1) {
            const TAbstractRecord* focused = lists.FocusedRecord(page);
            if (!focused) focused = selected.front();
            subject = page == lpContacts ? static_cast<const TAddressRecord*>(focused)->fio
                                         : static_cast<const TMemosRecord*>(focused)->name;
        } else {
            subject = Format(LoadStr(page == lpContacts ? Str::MailContactsSubject : Str::MailMemosSubject),
                             {static_cast<int>(selected.size()), GetVersionString()});
        }
        for (const TAbstractRecord* r : selected) {
            if (page == lpContacts)
                WriteContactText(*static_cast<const TAddressRecord*>(r), body);
            else
                WriteMemoText(*static_cast<const TMemosRecord*>(r), body);
        }
        ReportMailOutcome(w_.Window(), w_.Mailer().SendMapiMail(subject, body, "", "", {}, {}, {}, {}));
    }
};

}  // namespace

// The only way to create the feature; the class itself stays inside this file.
std::unique_ptr<FeatureWith<IContactEditorDialer>> NewDialingCommands(FeatureContext& window) {
    return std::make_unique<DialingCommands>(window);
}

}  // namespace kv
