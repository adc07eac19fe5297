#pragma once
// The delimited-text import window: a preview of the file split into
// columns, a kind per column chosen from the header's menu, the first line to
// import and a separator between a value and its description.
#include <QAbstractTableModel>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/records.h"
#include "exchange/delimited_import.h"
#include "ui/zt_form.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableView;

namespace kv {

// Rows of the file with the line number as column 0 and the values after it;
// the headers are the columns' kinds.
class TImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    // Column 1 becomes a name column, the others are skipped.
    void SetRows(std::vector<TDelimitedRow> rows);
    const std::vector<TDelimitedRow>& Rows() const { return rows_; }
    const std::vector<TImportColumn>& Columns() const { return columns_; }
    // Column j of the grid (j >= 1).
    void SetColumn(int gridColumn, TImportColumn column);
    int ValueColumns() const { return static_cast<int>(columns_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<TDelimitedRow> rows_;
    std::vector<TImportColumn> columns_;
};

// The program's progress window as the preview reports to it.
class IPreviewProgress {
public:
    virtual ~IPreviewProgress() = default;
    virtual void Show(const std::string& caption) = 0;  // Windows-1251
    virtual void Hide() = 0;
};

class TImportTextFrm : public TZTDialog {
    Q_OBJECT
public:
    // Asks for an additional field's name (proposed: the current one); false
    // on Cancel.
    using FieldNameAsker = std::function<bool(QWidget* owner, std::string& name)>;

    explicit TImportTextFrm(QWidget* parent = nullptr);
    void ApplyLanguage() override;

    // Reads the file (kv::Exception when it cannot); the preview is built
    // when the window is shown.
    void SetFileName(const std::filesystem::path& file);
    void SetFileBytes(std::string bytes);
    const std::filesystem::path& FileName() const { return fileName_; }

    // Splits the file by the chosen delimiter into the grid.  With no row it
    // warns and closes the window as cancelled.
    void BuildPreview();
    void FitColumns();
    // The menu's choice for grid column j (j >= 1); an additional field asks
    // for its name first.
    void ChooseColumnKind(int gridColumn, TImportColumnKind kind);
    void SetFieldNameAsker(FieldNameAsker asker) { askFieldName_ = std::move(asker); }
    // Where the preview shows how far it is (none by default).
    void SetPreviewProgress(IPreviewProgress* progress) { progress_ = progress; }

    // Appends a contact per preview row from the start line on; how many.
    int ImportRecords(TAddressList& contacts, const std::string& groupPath) const;
    TDelimitedImportOptions Options() const;
    TImportPreviewModel* Model() const { return model_; }

    QLabel* Label2;
    QComboBox* DelimiterCombo;
    QLabel* Label3;
    QSpinBox* StartRowEdit;
    QLabel* Label4;
    QLabel* Label5;
    QMenu* GridPopupMenu;
    QAction* NameFieldItem;
    QAction* PhoneFieldItem;
    QAction* EmailFieldItem;
    QAction* WWWFieldItem;
    QAction* AdresFieldItem;
    QAction* DateFieldItem;
    QAction* CommentItem;
    QAction* AdditionFieldItem;
    QAction* IgnoreFieldItem;
    QLabel* InfoLabel;
    QPushButton* OKBtn;
    QPushButton* Button2;
    QTableView* PreviewGrid;
    QLineEdit* DescSepEdit;
    QLabel* Label1;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void HeaderClicked(int section);
    void Progress(const std::string& caption);
    void CheckMenuItem();
    QAction* ItemOfKind(TImportColumnKind kind) const;

    std::filesystem::path fileName_;
    std::string bytes_;
    TImportPreviewModel* model_;
    int menuColumn_ = -1;
    bool previewPosted_ = false;
    FieldNameAsker askFieldName_;
    IPreviewProgress* progress_ = nullptr;
};

// The whole import of one file: the window over the file, and on OK the
// contacts appended to the group.  Returns the count, 0 when cancelled or
// empty; a file that cannot be read raises kv::Exception.
int ImportTextFile(QWidget* owner, const std::filesystem::path& file, const std::string& groupPath,
                   TAddressList& contacts);

}  // namespace kv
