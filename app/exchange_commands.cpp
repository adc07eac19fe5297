// Exchange with other programs: export and import of records, printing the
// current list and sending it to the spreadsheet program.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <algorithm>
#include <new>
#include <numeric>

#include "app/group_tree.h"
#include "app/progress.h"
#include "app/record_lists.h"
#include "app/settings_io.h"
#include "app/window_feature.h"
#include "core/datafile.h"
#include "core/datetime.h"
#include "core/format.h"
#include "core/group_path.h"
#include "core/reminder.h"
#include "core/text1251.h"
#include "core/utils.h"
#include "dialogs/excel_list_export.h"
#include "dialogs/export_owner.h"
#include "dialogs/export_tuneup.h"
#include "dialogs/import_text_form.h"
#include "exchange/delimited_import.h"
#include "exchange/excel_sheet.h"
#include "exchange/export_framework.h"
#include "exchange/import_input.h"
#include "exchange/ldif_import.h"
#include "exchange/vcard_import.h"
#include "kv_strings.h"
#include "ui/list_print.h"
#include "ui/file_dialog.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"

namespace kv {

namespace {

namespace fs = std::filesystem;

// The export walks its records under the progress window.
class WindowExportProgress : public TExportProgress {
public:
    // Each call passes straight to the host, which is held by reference and so must outlive this
    // object; in RunExport the host is the commands' own progress window, and this adapter is a
    // local there.
    explicit WindowExportProgress(ProgressHost& host) : host_(host) {}
    void Show(const std::string& caption) override { host_.Show(ToQ(caption)); }
    void SetProgress(int position, int total) override { host_.Set(position, total); }
    void Hide() override { host_.Hide(); }

private:
    // Not owned: the export only drives the window that ExchangeCommands keeps in progress_.
    ProgressHost& host_;
};

// The spreadsheet export's workbook is written whatever becomes of it next.
// When no program takes it, nothing failed: the export goes on as done, and
// the user is told afterwards where the workbook is, as a notice.
class ExportOwner : public TExportOwnerWindow {
public:
    using TExportOwnerWindow::TExportOwnerWindow;
    // The base class's answer is kept only in notOpened. Returning true every time lets the export
    // end as a success, and RunExport then tells the user where the workbook is. If several calls
    // fail, the last file is the one remembered.
    bool OpenDocument(const fs::path& file) override {
        if (!TExportOwnerWindow::OpenDocument(file)) notOpened = file;
        return true;
    }
    // Empty when every workbook opened, or when none was handed over at all; RunExport reports
    // only when this is not empty.
    fs::path notOpened;
};

// Hides the progress window when the scope ends, whether that is normal completion or an exception
// from the work run under it, so no path leaves the window showing.
struct ProgressCloser {
    ProgressHost& host;
    ~ProgressCloser() { host.Hide(); }
};

// What a file dialog of one format shows.
struct FileDialogText {
    Str title;
    // Pairs of description and patterns; DialogFilters turns each pair into one Qt name filter.
    Str filter;  // "Description|*.a;*.b|..."
    // No leading dot. ChooseFile adds "." and this suffix to a saved name that has no suffix, and
    // an empty suffix turns that off.
    const char* suffix;
};

// Export formats 0 to 12, in format order.
const FileDialogText kExportDialogs[kExportFormatCount] = {
    {Str::ExchExportTextTitle, Str::ExchTextFilter, "txt"},
    {Str::ExchExportTextTitle, Str::ExchTextFilter, "txt"},
    {Str::ExchExportHtmlTitle, Str::ExchHtmlFilter, "htm"},
    {Str::ExchExportHtmlTitle, Str::ExchHtmlFilter, "htm"},
    {Str::ExchExportHtmlTitle, Str::ExchHtmlFilter, "htm"},
    {Str::ExchExportIniTitle, Str::ExchIniFilter, "ini"},
    {Str::ExchExportLdifTitle, Str::ExchLdifFilter, "ldif"},
    {Str::ExchExportVCardTitle, Str::ExchVCardFilter, "vcf"},
    {Str::ExchExportVCalendarTitle, Str::ExchVCalendarFilter, "vcs"},
    {Str::ExchExportRtfTitle, Str::ExchRtfFilter, "rtf"},
    {Str::ExchExportCsvTitle, Str::ExchCsvFilter, "csv"},
    {Str::ExchExportBackupTitle, Str::ExchBackupFilter, "ztb"},
    {Str::ExchExportOtherTitle, Str::ExchOtherFilter, "txt"},
};

// Import formats, in the import chooser's order.
const FileDialogText kImportDialogs[kImportFormatCount] = {
    {Str::ExchImportTextTitle, Str::ExchImportTextFilter, "txt"},
    {Str::ExchImportLdifTitle, Str::ExchLdifFilter, "ldif"},
    {Str::ExchImportVCardTitle, Str::ExchVCardFilter, "vcf"},
};

// "Description|*.a;*.b" pairs as the file dialog's name filters
// ("Description (*.a *.b)"); a description that names its patterns already
// keeps its text.
QStringList DialogFilters(Str filter) {
    // For example "Text|*.txt;*.text|All|*.*" splits into four parts, which the loop reads as two
    // pairs.
    const QStringList parts = ToQ(LoadStr(filter)).split('|');
    QStringList out;
    // Stepping by two with i + 1 < size skips a trailing description that has no pattern part, so
    // an odd part count drops only the last part.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        // Empty pieces from ";;" or a trailing ';' are dropped, so "*.a;;*.b;" gives two patterns.
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed();
        // "Text" with "*.txt" and "*.text" becomes "Text (*.txt *.text)". "Text (*.txt)" already
        // ends in ')' and is used as it stands, so its patterns are not listed twice.
        out << (description.endsWith(')') ? description : description + " (" + patterns.join(' ') + ")");
    }
    return out;
}

// Only the three record kinds carry a group. Any other record gets an empty group and is then
// judged by IsSubPath with that empty string in ScopeRecords.
std::string GroupOf(const TAbstractRecord& record) {
    if (const auto* c = dynamic_cast<const TAddressRecord*>(&record)) return c->group;
    if (const auto* m = dynamic_cast<const TMemosRecord*>(&record)) return m->group;
    if (const auto* t = dynamic_cast<const TReminderRecord*>(&record)) return t->group;
    return {};
}

// The text that SortedCopy orders by: the name field for contacts and memos, and the summary line
// for reminders. Other kinds sort on an empty key.
std::string SortKeyOf(const TAbstractRecord& record) {
    if (const auto* c = dynamic_cast<const TAddressRecord*>(&record)) return c->fio;
    if (const auto* m = dynamic_cast<const TMemosRecord*>(&record)) return m->name;
    if (const auto* t = dynamic_cast<const TReminderRecord*>(&record)) return t->GetSummaryLine();
    return {};
}

// The records of a list in the order the list's sort would give them.  The
// list itself keeps its order: the views point into it while the export runs.
std::vector<const TAbstractRecord*> SortedCopy(const TAbstractContainerList& list) {
    // The records and keys are built side by side, so keys[i] always belongs to records[i]; the
    // index sort below depends on that.
    std::vector<const TAbstractRecord*> records;
    std::vector<std::string> keys;
    records.reserve(list.Count());
    keys.reserve(list.Count());
    for (const auto& r : list) {
        records.push_back(r.get());
        // Each key is upper-cased once, before sorting, so the comparison ignores letter case and
        // no key is computed again during the sort.
        keys.push_back(UpperCase(SortKeyOf(*r)));
    }
    std::vector<std::size_t> order(records.size());
    std::iota(order.begin(), order.end(), 0);
    // Indices are sorted, not records, and the sort is stable. With keys "BOB", "ALICE", "BOB",
    // the order is 1, 0, 2: the two equal keys keep their list order.
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<const TAbstractRecord*> sorted;
    sorted.reserve(order.size());
    for (std::size_t i : order) sorted.push_back(records[i]);
    return sorted;
}

// Maps a tree node's image to the list page it belongs to. Memo and task groups and roots map to
// their pages; every other image, contact nodes included, falls to the contacts page.
int PageOfNode(int image) {
    switch (image) {
        case tiMemoGroup:
        case tiMemosRoot: return lpMemos;
        case tiTaskGroup:
        case tiTasksRoot: return lpTasks;
        default: return lpContacts;
    }
}

class ExchangeCommands : public QObject, public WindowFeature {
public:
    // Commands are bound once here. The enabled state is recomputed each time one of the three
    // menus is about to open, so it matches the current selection and list.
    explicit ExchangeCommands(FeatureContext& window) : WindowFeature(window) {
        Commands().Bind(Feature::Exchange, Cmd::ExportDataAction, [this] { ExportDataActionExecute(); });
        Commands().Bind(Feature::Exchange, Cmd::ImportDataAction, [this] { ImportDataActionExecute(); });
        Commands().Bind(Feature::Exchange, Cmd::PrintCurrentGroupAction, [this] { PrintCurrentGroupActionExecute(); });
        Commands().Bind(Feature::Exchange, Cmd::SendCurrentGroupToExcelAction,
                        [this] { SendCurrentGroupToExcelActionExecute(); });
        for (MenuId id : {MenuId::FileMenu, MenuId::TreePopupMenu, MenuId::ListGroupItem})
            if (QMenu* menu = w_.Menu(id)) QObject::connect(menu, &QMenu::aboutToShow, this, [this] { Update(); });
        // Workbooks handed to the spreadsheet program are kept a week; a
        // folder that cannot be cleaned only keeps them longer.
        try {
            RemoveOldExcelFiles(ExcelCacheFolder());
        } catch (const std::exception&) {
        }
    }

    void Update() override {
        // Nothing is offered before the tree is built, without loaded data, or while the lists are
        // busy.
        const bool ready = w_.TreeBuilt() && w_.Contents() && !w_.ListsBusy();
        const int page = w_.Lists().CurrentPage();
        const RecordListView* view = w_.Lists().View(page);
        // Printing and sending to the spreadsheet program need a current view that shows at least
        // one row; import is limited to the contacts page.
        const bool listed = ready && view && view->model()->rowCount() > 0;
        (*this)[Cmd::ExportDataAction]->setEnabled(ready);
        (*this)[Cmd::ImportDataAction]->setEnabled(ready && page == lpContacts);
        (*this)[Cmd::PrintCurrentGroupAction]->setEnabled(listed);
        (*this)[Cmd::SendCurrentGroupToExcelAction]->setEnabled(listed);
    }

private:
    // What the closed dialog covered is painted before the long work; the
    // user's input waits, so no command can start in between.
    static void LetWindowRepaint() { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

    // The file of a save or open dialog; empty when cancelled.  A name
    // without a suffix gets the format's; replacing a file is confirmed
    // here, so the question reads the same whichever dialog chose it.
    QString ChooseFile(bool save, const FileDialogText& text) {
        const QString title = ToQ(LoadStr(text.title));
        const QStringList filters = DialogFilters(text.filter);
        const QString suffix = QString::fromLatin1(text.suffix);
        // The loop ends only on cancel or on an accepted name. Answering no to the replace
        // question opens the chooser again.
        for (;;) {
            QString file;
            // When the window's hook is set, it picks the file instead of the dialog and gets the
            // same title, filters and suffix.
            if (auto& hook = w_.Hooks().chooseExchangeFile) {
                file = hook(save, title, filters, suffix);
            } else {
                FileDialogRequest request;
                request.mode = save ? FileDialogRequest::Mode::SaveFile : FileDialogRequest::Mode::OpenFile;
                request.title = title;
                request.filters = filters;
                request.defaultSuffix = suffix;
                request.followLinks = false;
                // Turned off because the overwrite question is asked below, once the suffix has
                // been added.
                request.confirmOverwrite = false;
                file = ChooseFileName(w_.Window(), request);
            }
            if (file.isEmpty()) return {};
            // "list" with suffix "txt" becomes "list.txt", while "list.csv" is kept. The existence
            // check that follows therefore looks at the name that will actually be written.
            if (save && QFileInfo(file).suffix().isEmpty() && !suffix.isEmpty()) file += "." + suffix;
            // Opening never asks anything, and saving asks only when the file already exists.
            if (!save || !QFileInfo::exists(file)) return file;
            if (ConfirmYesNo(w_.Window(), ToQ(Format(LoadStr(Str::ExchReplaceFile), {FromQ(file)})))) return file;
        }
    }

    // Goes through toStdString, which yields UTF-8 text.
    static fs::path ToPath(const QString& file) { return fs::path(file.toStdString()); }

    // ------------------------------------------------------------ export

    void ExportDataActionExecute() {
        if (!w_.Contents()) return;
        GroupTree& tree = w_.Tree();
        const QModelIndex node = tree.SelectedNode();
        const int image = tree.NodeImage(node);
        // Exporting the group is always offered; the bits below add the other scopes only where
        // they can apply.
        std::uint8_t scopes = 1u << kScopeGroup;
        const bool group = image == tiContactGroup || image == tiMemoGroup || image == tiTaskGroup;
        // Subgroups are offered only for a group node that has children, and only when the list
        // does not already show subgroup records.
        if (group && tree.Model()->hasChildren(node) && !w_.Lists().ShowSubgroups) scopes |= 1u << kScopeSubgroups;
        // The selection is looked up on the page that the selected node belongs to.
        if (!w_.Lists().SelectedRecords(PageOfNode(image)).empty()) scopes |= 1u << kScopeSelected;

        std::uint16_t formats = kContactPageExportFormats;
        if (w_.Lists().CurrentPage() == lpMemos) formats = kMemoPageExportFormats;
        else if (w_.Lists().CurrentPage() == lpTasks) formats = kTaskPageExportFormats;
        // The page's formats are cut down to those that are built, so the tuneup never offers a
        // format without an exporter.
        formats &= kBuiltExportFormats;

        // The tuneup starts from these choices; scope and format are read again after it closes.
        std::uint8_t scope = kScopeGroup, format = kExportTextList;
        if (!ExecuteExportTuneup(w_.Window(), tree.palette().color(QPalette::Base), formats, scope, format, scopes))
            return;
        QString file;
        // The spreadsheet export asks for no file: its workbook is handed to the owner window to
        // open.
        if (format != kExportExcel) {
            file = ChooseExportFileName(format);
            if (file.isEmpty()) return;
        }
        LetWindowRepaint();
        // RunExport has already shown the error by this point; the beep adds to it.
        if (!RunExport(scope, format, file)) QApplication::beep();
    }

    QString ChooseExportFileName(int format) {
        // An out-of-range format gives an empty name, which the caller treats like a cancelled
        // dialog.
        if (format < 0 || format >= kExportFormatCount) return {};
        return ChooseFile(true, kExportDialogs[format]);
    }

    // The records of the scope, in the order they are exported.
    std::vector<const TAbstractRecord*> ScopeRecords(int scope, int page) {
        RecordLists& lists = w_.Lists();
        std::vector<const TAbstractRecord*> records;
        // The selected scope follows the selection's order, and the group scope follows the rows
        // as the list model holds them.
        if (scope == kScopeSelected) {
            for (TAbstractRecord* r : lists.SelectedRecords(page)) records.push_back(r);
        } else if (scope == kScopeGroup) {
            for (TAbstractRecord* r : lists.View(page)->ListModel()->Records()) records.push_back(r);
        } else {
            // Any other scope walks the page's whole list, sorted by SortedCopy, and keeps each
            // record whose group IsSubPath accepts against the selected node's path.
            DataFileContents& data = *w_.Contents();
            const TAbstractContainerList* list = &data.contacts;
            if (page == lpMemos) list = &data.memos;
            else if (page == lpTasks) list = &data.tasks;
            const std::string path = w_.Tree().NodePath(w_.Tree().SelectedNode());
            for (const TAbstractRecord* r : SortedCopy(*list))
                if (IsSubPath(GroupOf(*r), path, true)) records.push_back(r);
        }
        return records;
    }

    bool RunExport(int scope, int format, const QString& file) {
        try {
            const int page = w_.Lists().CurrentPage();
            // Thrown so that this case is reported through the same catch as an export failure.
            if (!w_.Lists().View(page) || !w_.Contents()) throw Exception(LoadStr(Str::ExchInvalidPage));
            TExportRequest request;
            request.format = format;
            // These are pointers into the loaded data, so the data must not change until the
            // export returns.
            request.records = ScopeRecords(scope, page);
            // The spreadsheet export passes an empty name and leaves fileName as it was built.
            if (!file.isEmpty()) request.fileName = ToPath(file);
            ExportOwner owner(w_.Window(), w_.Desktop(), w_.Options().AdditionFields);
            WindowExportProgress progress(progress_);
            // Qualified because the member RunExport hides the namespace function of the same
            // name.
            kv::RunExport(request, owner, &progress);
            // The notice comes after the export has finished, so the progress window is already
            // closed.
            if (!owner.notOpened.empty()) ReportExcelHandOff(w_.Window(), owner.notOpened, {});
            return true;
        } catch (const std::exception& e) {
            // An exception may leave the progress window showing; it is closed before the error
            // box opens.
            progress_.Hide();
            ShowError(w_.Window(), ExportFailureText(e.what()));
            return false;
        }
    }

    // ------------------------------------------------------------ import

    void ImportDataActionExecute() {
        // Import only ever adds contacts, so any other page, or no loaded data, makes this a
        // no-op.
        if (!w_.Contents() || w_.Lists().CurrentPage() != lpContacts) return;
        std::uint8_t format = kImportText;
        if (!ExecuteImportTuneup(w_.Window(), w_.Tree().palette().color(QPalette::Base), kAllImportFormats, format))
            return;
        const QString file = ChooseImportFileName(format);
        if (file.isEmpty()) return;
        LetWindowRepaint();
        // The modified flag is set only when something changed. When an import fails partway,
        // RunImport sets the flag itself.
        if (RunImport(format, file)) w_.SetDataModified(true);
    }

    QString ChooseImportFileName(int format) {
        if (format < 0 || format >= kImportFormatCount) return {};
        return ChooseFile(false, kImportDialogs[format]);
    }

    // True when the import changed the contacts list (for the text import:
    // when its window was confirmed).  Contacts appended before a failure
    // stay, and the tree and the changed flag then follow them as well.
    bool RunImport(int format, const QString& file) {
        TAddressList& contacts = w_.Contents()->contacts;
        // The count before the import lets the catch tell whether a failed import still appended
        // contacts.
        const std::size_t before = contacts.Count();
        // Each import goes into one new group whose name is made from the current date and time.
        const std::string group = Format(LoadStr(Str::ExchImportedGroup),
                                         {FormatDateTime(LoadStr(Str::ExchImportedGroupTime), Now())});
        try {
            bool imported = false;
            switch (format) {
                case kImportText: imported = ImportText(file, group, contacts); break;
                case kImportLdif:
                    imported = ImportFile(file, group, contacts, Str::ExchImportLdifTitle, ReadLdifBatches,
                                          HoldsLdifEntry, Str::ImpNoLdifEntries);
                    break;
                case kImportVCard:
                    imported = ImportFile(file, group, contacts, Str::ExchImportVCardTitle, ReadVCardBatches,
                                          HoldsVCard, Str::ImpNoVCards);
                    break;
                // An unknown format is reported as a general import error through the same catch.
                default: throw Exception(LoadStr(Str::ExchGeneralError));
            }
            // The tree is rebuilt so that the new group appears under the contacts root.
            if (imported) w_.Tree().BuildGroupTree();
            return imported;
        } catch (const std::exception& e) {
            progress_.Hide();
            // Contacts appended before the failure stay, so the tree and the modified flag must
            // still follow them.
            if (contacts.Count() > before) {
                w_.Tree().BuildGroupTree();
                w_.SetDataModified(true);
            }
            // Running out of memory gets its own message in place of the exception text.
            const bool outOfMemory = dynamic_cast<const std::bad_alloc*>(&e) != nullptr;
            ShowError(w_.Window(),
                      LoadStr(Str::ExchImportFailed) + "\r\n\r\n" + (outOfMemory ? ImportOutOfMemoryText() : e.what()));
            return false;
        }
    }

    void ReportImported(int count) {
        // The count is formatted into the done message; zero is reported the same way.
        ShowInfo(w_.Window(), Format(LoadStr(Str::ExchImportDone), {count}));
    }

    // The file is read and its entries parsed on other threads while the
    // window repaints under the progress window; the contacts are appended
    // here, on the window's thread, once all are read.
    bool ImportFile(const QString& file, const std::string& group, TAddressList& contacts, Str title,
                    TImportBatches (*read)(std::string_view, std::string_view, TImportProgress*, std::size_t),
                    bool (*holdsEntries)(std::string_view), Str holdsNone) {
        const fs::path path = ToPath(file);
        TImportProgress parsed;
        TImportBatches batches;
        bool holdsNoEntry = false;
        int count = 0;
        {
            // The closer is declared before RunAside, so the progress window also closes when the
            // reading or the appending throws.
            ProgressCloser closer{progress_};
            progress_.RunAside(
                ToQ(LoadStr(title)),
                [&] {
                    // Runs aside: reading the whole file and parsing it happen off the window's
                    // thread, and the results are written into locals captured by reference.
                    const std::string bytes = ReadImportFile(path);
                    batches = read(bytes, group, &parsed, 0);
                    // A file of another kind (a picture, a calendar) holds no
                    // entry at all, which "0 records imported" would not tell.
                    holdsNoEntry = batches.Count() == 0 && !holdsEntries(bytes);
                },
                [&parsed] { return std::pair(parsed.done.load(), parsed.total.load()); });
            // Appending happens after RunAside returns, on the window's thread, so the contacts
            // list is changed only there.
            count = AppendInOrder(batches, contacts);
        }
        if (holdsNoEntry) ShowInfo(w_.Window(), LoadStr(holdsNone));
        else ReportImported(count);
        // An import that appended nothing counts as no change, so the tree is not rebuilt and the
        // flag stays clear.
        return count > 0;
    }

    bool ImportText(const QString& file, const std::string& group, TAddressList& contacts) {
        // Lets the preview show and hide the shared progress window while it reads the file.
        struct PreviewProgress : IPreviewProgress {
            explicit PreviewProgress(ProgressHost& host) : host(host) {}
            void Show(const std::string& caption) override { host.Show(ToQ(caption)); }
            void Hide() override { host.Hide(); }
            ProgressHost& host;
        } progress(progress_);
        TImportTextFrm form(w_.Window());
        form.SetPreviewProgress(&progress);
        // The preview grid takes the contacts list's font and base color, so the rows look as they
        // will in the list.
        const RecordListView* list = w_.Lists().ContactsView();
        form.PreviewGrid->setFont(list->font());
        QPalette palette = form.PreviewGrid->palette();
        palette.setColor(QPalette::Base, list->palette().color(QPalette::Base));
        form.PreviewGrid->setPalette(palette);
        form.SetFileName(ToPath(file));
        // Cancelling the text window changes nothing, and RunImport then returns false.
        if (form.exec() != QDialog::Accepted) return false;
        // The window's choices are read here, on its thread; the rows become
        // contacts aside and are appended here.
        const TDelimitedImportOptions options = form.Options();
        // A reference into the form's model, which stays valid because the form lives until this
        // function returns.
        const std::vector<TDelimitedRow>& rows = form.Model()->Rows();
        TImportProgress made;
        TImportBatches batches;
        // One batch and one failure slot, so AppendInOrder gets the same shape that the file
        // readers produce.
        batches.batches.resize(1);
        batches.failures.resize(1);
        int count = 0;
        {
            ProgressCloser closer{progress_};
            progress_.RunAside(
                ToQ(LoadStr(Str::ExchImportTextTitle)),
                [&] {
                    try {
                        ReadDelimitedRows(rows, options, group, batches.batches[0], &made);
                    } catch (...) {
                        // The exception is stored rather than let out of the worker, and the
                        // contacts already built in batch 0 stay.
                        batches.failures[0] = std::current_exception();  // what was made before stays
                    }
                },
                [&made] { return std::pair(made.done.load(), made.total.load()); });
            count = AppendInOrder(batches, contacts);
        }
        ReportImported(count);
        // True whenever the window was confirmed, even if no contact was appended.
        return true;
    }

    // ------------------------------------------------------------ lists

    void PrintCurrentGroupActionExecute() {
        const RecordListView* view = w_.Lists().View(w_.Lists().CurrentPage());
        // Without a current view there is nothing to print, and the command does nothing.
        if (!view) return;
        QPrinter printer;
        printer.setCopyCount(1);
        bool chosen = false;
        // When the window's hook is set, it chooses the printer instead of the print dialog.
        if (auto& hook = w_.Hooks().choosePrinter) {
            chosen = hook(printer);
        } else {
            QPrintDialog dialog(&printer, w_.Window());
            chosen = dialog.exec() == QDialog::Accepted;
        }
        if (!chosen) return;
        try {
            TListViewPrint print(view->model(), view->font(), view->GridLines());
            // The window title heads the printout, and the row count is passed along with it.
            PrepareStandardListPrint(print, FromQ(w_.Window()->windowTitle()), view->model()->rowCount());
            print.SetPrinter(&printer);
            // A long list takes a while to lay out and paint: the progress
            // window shows meanwhile, and the windows keep repainting.
            ProgressCloser closer{progress_};
            // Print hands over its laying out and painting as work, and each piece runs under the
            // progress window with the list print's caption.
            print.Print([this](const std::function<void()>& work, const ProgressHost::Where& where) {
                progress_.RunAside(ToQ(LoadStr(Str::ListPrintProgress)), work, where);
            });
        } catch (const std::exception& e) {
            progress_.Hide();
            ShowError(w_.Window(), std::string(e.what()));
        }
    }

    void SendCurrentGroupToExcelActionExecute() {
        const RecordListView* view = w_.Lists().View(w_.Lists().CurrentPage());
        // A missing view is raised as an internal error here, while printing simply returns.
        if (!view) RaiseInternalError("F29FB30A-5FEF-4335-A2ED-A2D309FF4F42");
        const QString title = ToQ(w_.Tree().NodeText(w_.Tree().SelectedNode()));
        std::filesystem::path written;
        // True means the workbook was handed over. Otherwise the user is told with the failure
        // text and whatever path ExportListViewToExcel left in written.
        if (ExportListViewToExcel(w_.Desktop(), *view->model(), title, false, nullptr, &written)) return;
        ReportExcelHandOff(w_.Window(), written, LoadStr(Str::ExpFailed));
    }

    // One progress window is shared by export, import and printing; each of them hides it when
    // done or failed.
    ProgressHost progress_;
};

}  // namespace

std::unique_ptr<WindowFeature> NewExchangeCommands(FeatureContext& window) {
    // Each call builds a new ExchangeCommands, which binds its commands in its constructor.
    return std::make_unique<ExchangeCommands>(window);
}

}  // namespace kv
