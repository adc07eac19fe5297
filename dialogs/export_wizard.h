#pragma once
// The spreadsheet export wizard: fields, additional fields and options on
// three pages (the choice and its rules in dialogs/export_wizard_choice.h).
#include "dialogs/export_wizard_choice.h"
#include "ui/zt_form.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace kv {

class TExportWizardForm : public TZTDialog {
    Q_OBJECT
public:
    TExportWizardForm(QWidget* owner, StringList additionNames);
    void ApplyLanguage() override;
    const TExportWizardChoice& Choice() const { return choice_; }

    QLabel* StageLabel;
    QLabel* StageNoLabel;
    QPushButton* BackBtn;
    QPushButton* NextBtn;
    QStackedWidget* Notebook;
    QListWidget* FieldsCheckListBox;
    QListWidget* AdditionFieldsListBox;
    QListWidget* OptionsCheckListBox;
    QMenu* AFPopupMenu;
    QAction* AddAFItem;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void AddAFItemClick();
    void BackClick();
    void NextClick();
    void ReadChecks();
    void ShowPage();
    TExportWizardChoice choice_;
};

}  // namespace kv
