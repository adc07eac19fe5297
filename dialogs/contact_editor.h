#pragma once
// The contact editor: a contact's name and group, its phones, e-mail and web
// addresses, postal addresses, event dates, additional fields, remarks and
// picture.  It works on a ContactDraft, never on a record of the lists.
#include <QColor>
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/contact_draft.h"
#include "core/strlist.h"
#include "ui/zt_form.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace kv {

class TImageList;
class TMailer;
class TMemoTextEdit;

// How the editor dials the selected number: the main window's dialing, with
// its prefix and label.
class IContactEditorDialer {
public:
    virtual void DialFromEditor(QWidget* owner, const std::string& number, const std::string& description,
                                const std::string& name) = 0;

protected:
    ~IContactEditorDialer() = default;
};

// What the editor borrows from its caller: the input histories (updated on
// OK of the entry dialogs), the additional-field names and the contact
// pictures.  Null members are simply not used.
struct ContactEditorContext {
    StringList* phoneDescHistory = nullptr;
    StringList* mailDescHistory = nullptr;
    StringList* webDescHistory = nullptr;
    StringList* addrDescHistory = nullptr;
    StringList* evtDescHistory = nullptr;
    StringList additionFieldNames;
    const TImageList* pictures = nullptr;  // the built-in contact pictures when null
    QColor panelColor = Qt::white;         // the contact list's colour
    TMailer* mailer = nullptr;             // the mail command stays disabled without one; with UseMAPI it gets the name
    IContactEditorDialer* dialer = nullptr;  // the dial command stays disabled without one
    std::string* searchText = nullptr;       // shared by the run's multi-line editors; the remarks' own when null
    // Opens a link of the web list the way the main window opens a
    // contact's web page (history, refusals and their messages alike), over
    // `owner`; the web command stays disabled without one.
    std::function<void(QWidget* owner, const std::string& link)> openWebLink;
};

class TRecordsPropertiesDialog : public TZTDialog {
    Q_OBJECT
public:
    // The six entry lists, numbered as their move buttons are tagged.
    enum ListTag { kPhones = 1, kEmails, kWebs, kAddresses, kAdditions, kDates };
    enum TabIndex { kMainTab, kPhoneTab, kEmailTab, kWebTab, kAddressTab, kDatesTab, kAdditionTab, kRemarksTab };

    explicit TRecordsPropertiesDialog(ContactEditorContext context, QWidget* parent = nullptr);
    ~TRecordsPropertiesDialog() override;
    void ApplyLanguage() override;

    // Puts the draft into the controls; the group combo offers groups and is
    // locked (an existing contact keeps its group) unless groupEditable.
    void SetDraft(const ContactDraft& draft, const StringList& groups, bool groupEditable);
    // The controls as a draft: the name trimmed, the defaults the first
    // entries, the lists in their order.
    ContactDraft Draft() const;
    // A new contact gets one empty additional field per preset name.
    void AddAutoFields();
    // For good: nothing can be changed, reading commands stay.
    void SetContactViewOnly();
    bool ViewOnly() const { return viewOnly_; }

    // The list routines.
    static void FillEntryListView(QTreeWidget* view, const StringList& strings, const std::string& defaultValue);
    static StringList EntryListViewToStrings(const QTreeWidget* view);
    static void FillDatesListView(QTreeWidget* view, const StringList& strings);
    static StringList DatesListViewToStrings(const QTreeWidget* view);
    void UpdateDefaultEntries();

    // The commands, on the active tab's list.
    void AddEntry();
    void EditEntry();
    void DeleteEntry();
    void MoveEntry(int tag, bool up);
    void GoToWeb();
    void DialPhone();
    void SendMail();
    void CopyEntry();
    void SelectPicture();
    // Enables the commands for the active tab, the selection and the mode.
    void UpdateActions();

    QTreeWidget* ListOfTag(int tag) const;
    QToolButton* UpButtonOfTag(int tag) const;
    QToolButton* DownButtonOfTag(int tag) const;
    int ActiveTag() const;

    QTabWidget* PageControl;
    QLineEdit* FIOEdit;
    QComboBox* GroupComboBox;
    QLineEdit *DefaultPhone, *DefaultEmail, *DefaultWeb, *DefaultAddrEdit;
    QLabel *PLabel, *MLabel, *WebLabel, *AddrLabel;
    QLineEdit *CreationDate, *LastModificationDate;
    QLabel* RecImage;
    QSlider* ImageTrackBar;
    QTreeWidget *PhoneView, *EmailView, *WebView, *AddressView, *AdditionsView, *DatesListView;
    TMemoTextEdit* RemarkMemo;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QAction *AddAction, *EditAction, *DeleteAction, *DialPhoneAction, *SendMailAction, *GoToWebAction, *CopyAction,
        *SelectAssotiatedPicture;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* CreateMainSheet();
    QWidget* CreateListSheet(int tag, QTreeWidget*& view, const char* name);
    QWidget* CreateRemarksSheet();
    void CreateActions();
    void StepTab(int step);
    void LoadLayout();
    void SaveLayout();
    void ShowPicture();
    void GroupChanged();
    QLineEdit* DefaultEditOfTag(int tag) const;
    void AddDate();
    void EditDate(QTreeWidgetItem* item);
    static void SetDateItem(QTreeWidgetItem* item, const std::string& stored);
    void FitShownLists();
    void FitColumns(QTreeWidget* view);
    void QueueFit(QTreeWidget* view);

    ContactEditorContext context_;
    std::unique_ptr<TImageList> ownPictures_;
    std::unique_ptr<TImageList> entryImages_;
    std::unique_ptr<TImageList> tabImages_;
    QToolButton* upButtons_[7] = {};
    QToolButton* downButtons_[7] = {};
    StringList groups_;
    bool viewOnly_ = false;
    // Entry lists with no stored column widths, fitted to their contents
    // the first time they are seen.
    std::vector<QTreeWidget*> unsized_;
};

struct ContactEditorOptions {
    StringList groups;
    bool groupEditable = true;
    bool isNew = false;
    bool viewOnly = false;
};

// Runs the editor on the draft; true with the draft replaced by the edited
// one on OK, false (draft unchanged) on cancel or in view-only mode.  A new
// contact gets the preset additional fields when the setting
// EditForm/AutoAddFields is on.
bool EditContactDialog(QWidget* owner, const QString& caption, ContactDraft& draft,
                       const ContactEditorOptions& options, ContactEditorContext context);

}  // namespace kv
