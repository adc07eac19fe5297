#pragma once
// The user's link highlighter rules: a list window that adds, edits, copies,
// deletes, saves and loads rules, and the window that edits one rule.  The
// list window works on a rule list of its own; its caller takes the edited
// rules back as text only after OK, so Cancel discards everything, file loads
// included.
#include <QString>
#include <functional>
#include <string>

#include "core/highlighter_rules.h"
#include "ui/image_strips.h"
#include "ui/zt_form.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kv {

// "C" for contacts followed by "M" for memos, as far as the rule has them.
std::string RuleTargetLetters(const TDetailHighlighter& rule);

class THightlightersItemForm : public TZTDialog {
    Q_OBJECT
public:
    explicit THightlightersItemForm(QWidget* parent = nullptr);
    void ApplyLanguage() override;

    void SetRule(const TDetailHighlighter& rule);
    // Size, Action and the tasks target are not the dialog's: the tasks
    // target is dropped, the other two are left as they are.
    void GetRule(TDetailHighlighter& rule) const;

    QLabel* NameLabel;
    QLineEdit* NameEdit;
    QLabel* RegExpLabel;
    QLineEdit* RegExpEdit;
    QGroupBox* GroupBox1;
    QCheckBox* CntCheckBox;
    QCheckBox* MemCheckBox;
    QGroupBox* GroupBox2;
    QLabel* BoldLabel;
    QComboBox* BoldComboBox;
    QLabel* UnderlineLabel;
    QComboBox* UnderlineComboBox;
    QLabel* ItalicLabel;
    QComboBox* ItalicComboBox;
    QLabel* StrikeOutLabel;
    QComboBox* StrikeOutComboBox;
    QLabel* ColorLabel;
    QComboBox* ColorComboBox;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void UpdateOk();
};

class THightlightersListForm : public TZTDialog {
    Q_OBJECT
public:
    explicit THightlightersListForm(QWidget* parent = nullptr);
    void ApplyLanguage() override;

    // The rules in their stored text form.
    void LoadHighlighters(const std::string& text);
    void SaveHighlighters(std::string& text) const;
    const TDetailHighlightersList& Rules() const { return rules_; }

    // Row of the selected rule, -1 without a selection.
    int SelectedRow() const;

    void AddItemClick();
    void EditItemClick();
    void CreateCopyItemClick();
    void DeleteItemClick();
    void SaveToFileItemClick();
    void LoadFromFileItemClick();
    // Enables the menu items for the current selection.
    void PopupMenuPopup();

    // The file choosers: a file name, or empty when the user cancelled.
    // Tests replace them.
    std::function<QString(QWidget* owner, const QString& title, const QString& filter)> chooseSaveFile;
    std::function<QString(QWidget* owner, const QString& title, const QString& filter)> chooseOpenFile;
    std::function<void()> beep;

    QTreeWidget* ListView;
    QMenu* PopupMenu;
    QAction* AddItem;
    QAction* EditItem;
    QAction* DeleteItem;
    QAction* CreateCopyItem;
    QAction* SaveToFileItem;
    QAction* LoadFromFileItem;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

private:
    void FillView();
    void ShowRow(const TDetailHighlighter& rule, QTreeWidgetItem* row) const;
    void SelectRow(int row);
    void Beep();

    TDetailHighlightersList rules_;
    TImageList images_;
};

}  // namespace kv
