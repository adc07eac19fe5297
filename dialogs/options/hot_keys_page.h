#pragma once
// "Горячие клавиши": the key that shows and hides the window, and what Alt
// with a double click does in each list.
#include "dialogs/options/options_page.h"

class QGroupBox;
class QLabel;

namespace kv {

class THotKeyEdit;
class TRadioGroup;

class THotKeysOptionsPage : public TOptionsPage {
    Q_OBJECT
public:
    explicit THotKeysOptionsPage(QWidget* parent = nullptr);
    void ApplyLanguage() override;
    void Load(const OptionValues& values) override;
    void Store(OptionValues& values) const override;

private:
    QGroupBox* GroupBox8;
    QLabel* Label8;
    THotKeyEdit* AppHotKey;
    QGroupBox* GroupBox3;
    QLabel* Label6;
    TRadioGroup* CtrlDblClickRG;
    QLabel* Label7;
    TRadioGroup* MemosCtrlDblClickRG;
    QLabel* Label11;
    TRadioGroup* TasksCtrlDblClickRG;
};

}  // namespace kv
