#pragma once
// The export chooser (what to export and in which format) and the import
// chooser (which format to read).  Their lists are columns of check boxes
// that act as radio groups (dialogs/tuneup_choice.h decides); items outside
// the offered sets are shown disabled.
#include <QColor>
#include <cstdint>

#include "dialogs/tuneup_choice.h"
#include "ui/zt_form.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kv {

class TExportTuneupForm : public TZTDialog {
    Q_OBJECT
public:
    TExportTuneupForm(QWidget* owner, const QColor& color, std::uint16_t formats, std::uint8_t scopes);
    void ApplyLanguage() override;
    const TExportTuneupChoice& Choice() const { return choice_; }

    QLabel* FilterLabel;
    QListWidget* FilterCheckListBox;
    QLabel* FormatLabel;
    QListWidget* FormatCheckListBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;

private:
    void ShowChoice();
    TExportTuneupChoice choice_;
};

class TImportTumeupForm : public TZTDialog {
    Q_OBJECT
public:
    TImportTumeupForm(QWidget* owner, const QColor& color, std::uint8_t formats);
    void ApplyLanguage() override;
    const TRadioCheckList& Choice() const { return choice_; }

    QLabel* Label2;
    QListWidget* FormatCheckListBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;

private:
    TRadioCheckList choice_;
};

// Modal; on OK true with the first checked scope and format, on Cancel false
// with both left as they were.
bool ExecuteExportTuneup(QWidget* owner, const QColor& color, std::uint16_t formats, std::uint8_t& scope,
                         std::uint8_t& format, std::uint8_t scopes);
bool ExecuteImportTuneup(QWidget* owner, const QColor& color, std::uint8_t formats, std::uint8_t& format);

}  // namespace kv
