#pragma once
// The one file dialog of the program.  Every open, save and folder choice
// goes through it, so each looks the same: Russian throughout (file types
// and dates in the list included), and opening where the user was last in
// this run, or in the documents folder when the caller names no place.
#include <QFileDialog>
#include <QString>
#include <QStringList>

namespace kv {

struct FileDialogRequest {
    enum class Mode {
        OpenFile,      // an existing file
        SaveFile,      // a new or existing file name
        Folder,        // an existing folder
        FileOrFolder,  // an existing file, or the folder the user stands in
    };
    Mode mode = Mode::OpenFile;
    QString title;
    QStringList filters;  // in Qt's form: "Текстовые файлы (*.txt)"
    // A folder, or a file whose folder opens with the file selected.  Empty
    // or missing: the folder of the last choice in this run, else the
    // documents folder.
    QString start;
    QString defaultSuffix;  // added to a typed name without one (save)
    bool followLinks = true;
    // Save: Qt's own question before replacing a file.  Off where the caller
    // asks in its own words.
    bool confirmOverwrite = true;
};

class FileDialog : public QFileDialog {
    Q_OBJECT
public:
    FileDialog(QWidget* owner, const FileDialogRequest& request);
    ~FileDialog() override;

    // The chosen file or folder; empty when cancelled.
    QString Chosen() const;

public slots:
    void accept() override;

private:
    FileDialogRequest::Mode mode_;
};

// The documents folder, or the home folder when there is none.
QString DocumentsFolder();

// Shows the dialog; the chosen name, empty when cancelled.
QString ChooseFileName(QWidget* owner, const FileDialogRequest& request);

// "Текстовые файлы|*.txt|Все файлы (*.*)|*.*" (the pairs of the string
// table's filters) as Qt's filter list; a filter already in Qt's form
// ("Текст (*.txt);;Все (*)") is split as it is.
QStringList FileDialogFilters(const QString& filter);

}  // namespace kv
