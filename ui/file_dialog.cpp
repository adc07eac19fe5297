#include "ui/file_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QStandardPaths>
#include <QTreeView>

#include "core/format.h"
#include "kv_strings.h"
#include "ui/qstr.h"

namespace kv {

namespace {

// The file list's columns as QFileSystemModel has them.
enum Column { kName, kSize, kType, kModified };

// Qt names file types and writes sizes and dates through tables of its own
// and the system's locale, which the installed Russian catalogue does not
// cover; the dialog's list shows them through this model instead.
class RussianFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() == kName) return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        switch (index.column()) {
            case kSize: return info.isDir() ? QString() : russian.formattedDataSize(info.size());
            case kType: return TypeName(info);
            case kModified: return russian.toString(info.lastModified(), QLocale::ShortFormat);
            default: return QIdentityProxyModel::data(index, role);
        }
    }

private:
    static QString TypeName(const QFileInfo& info) {
        if (info.isRoot()) return ToQ(LoadStr(Str::FileTypeDrive));
        if (info.isDir()) return ToQ(LoadStr(Str::FileTypeFolder));
        if (info.isSymLink()) return ToQ(LoadStr(Str::FileTypeLink));
        if (info.suffix().isEmpty()) return ToQ(LoadStr(Str::FileTypeFile));
        return ToQ(Format(LoadStr(Str::FileTypeSuffix), {FromQ(info.suffix())}));
    }
};

// Where a dialog opens: the caller's place when it exists, else Qt's
// memory of the folder last chosen in this run, else the documents folder.
void OpenAt(QFileDialog& dialog, const QString& start, bool selectFile) {
    const QFileInfo place(start);
    if (!start.isEmpty() && place.isDir()) {
        dialog.setDirectory(place.absoluteFilePath());
        return;
    }
    if (!start.isEmpty() && QFileInfo(place.absolutePath()).isDir()) {
        dialog.setDirectory(place.absolutePath());
        if (selectFile) dialog.selectFile(place.fileName());
        return;
    }
    // A dialog made without a folder stands in the last folder chosen, or in
    // the working folder when nothing was chosen yet: that one is no place
    // the user picked.
    if (QDir(dialog.directory()) == QDir(QDir::currentPath())) dialog.setDirectory(DocumentsFolder());
    if (!start.isEmpty() && selectFile) dialog.selectFile(place.fileName());
}

}  // namespace

QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

FileDialog::FileDialog(QWidget* owner, const FileDialogRequest& request) : QFileDialog(owner, request.title), mode_(request.mode) {
    setProxyModel(new RussianFileColumns(this));
    // Sizes, types and dates are short: shown whole, the name takes the rest.
    if (auto* list = findChild<QTreeView*>(QStringLiteral("treeView")))
        for (int column : {kSize, kType, kModified})
            list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    using Mode = FileDialogRequest::Mode;
    setAcceptMode(request.mode == Mode::SaveFile ? AcceptSave : AcceptOpen);
    switch (request.mode) {
        case Mode::OpenFile: setFileMode(ExistingFile); break;
        case Mode::SaveFile: setFileMode(AnyFile); break;
        case Mode::Folder:
            setFileMode(Directory);
            setOption(ShowDirsOnly, true);
            break;
        case Mode::FileOrFolder:
            // Only Qt's own dialog lets Open take the folder the user is in.
            setOption(DontUseNativeDialog, true);
            setFileMode(AnyFile);
            break;
    }
    if (!request.filters.isEmpty()) setNameFilters(request.filters);
    if (!request.defaultSuffix.isEmpty()) setDefaultSuffix(request.defaultSuffix);
    setOption(DontResolveSymlinks, !request.followLinks);
    setOption(DontConfirmOverwrite, !request.confirmOverwrite);
    OpenAt(*this, request.start, request.mode != Mode::Folder);
}

FileDialog::~FileDialog() = default;

QString FileDialog::Chosen() const {
    if (result() != Accepted) return {};
    const QStringList chosen = selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

void FileDialog::accept() {
    // Open with a folder chosen takes that folder instead of stepping into it.
    const QStringList chosen = selectedFiles();
    if (mode_ == FileDialogRequest::Mode::FileOrFolder && chosen.size() == 1 && QFileInfo(chosen.first()).isDir()) {
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
}

QString ChooseFileName(QWidget* owner, const FileDialogRequest& request) {
    FileDialog dialog(owner, request);
    dialog.exec();
    return dialog.Chosen();
}

QStringList FileDialogFilters(const QString& filter) {
    if (!filter.contains(QLatin1Char('|'))) return filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        QStringList masks = parts[i + 1].trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& mask : masks) {
            mask = mask.trimmed();
            if (mask == QLatin1String("*.*")) mask = QStringLiteral("*");
        }
        // A name that shows its masks shows them as Qt reads them.
        if (const qsizetype open = name.indexOf(QLatin1Char('(')); open >= 0) name = name.left(open).trimmed();
        filters << name + " (" + masks.join(QLatin1Char(' ')) + ")";
    }
    return filters;
}

}  // namespace kv
