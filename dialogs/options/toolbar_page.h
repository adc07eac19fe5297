#pragma once
// "Панель инструментов": which commands stand on the tool bar, in order.
#include "dialogs/options/options_page.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QToolButton;

namespace kv {

class TToolbarOptionsPage : public TOptionsPage {
    Q_OBJECT
public:
    explicit TToolbarOptionsPage(QWidget* parent = nullptr);
    void ApplyLanguage() override;
    // The commands of the main window and the layout that stands.
    void Load(const OptionValues& values) override;
    // The layout of the visible list: action names, "-" for separators.
    void Store(OptionValues& values) const override;
    void ApplyLook(const OptionsLook& look) override;
    void Entered() override;

    // Dragging within the visible list: the item at `from` goes to `to`.
    void MoveVisibleButton(int from, int to);

private:
    void AddTBButtonClick();
    void RemoveTBButtonClick();
    void ShowToolbarLists();
    QAction* FindToolbarAction(const std::string& name) const;

    QList<QAction*> actions_;
    ToolbarButtonLists buttons_;
    QGroupBox* GroupBox13;
    QLabel* AvailBtnsLabel;
    QListWidget* AvailBntsListBox;
    QLabel* VisibleBtnsLabel;
    QListWidget* VisibleBtnsListBox;
    QToolButton* AddTBButton;
    QToolButton* RemoveTBButton;
};

}  // namespace kv
