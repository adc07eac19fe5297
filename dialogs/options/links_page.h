#pragma once
// "Выделение ссылок": which links the detail pane marks, in what colours,
// and the user's own marking rules.
#include "dialogs/options/options_page.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace kv {

class TCheckListBox;

class TLinksOptionsPage : public TOptionsPage {
    Q_OBJECT
public:
    TLinksOptionsPage(const TOptionsAsk& ask, QWidget* parent = nullptr);
    void ApplyLanguage() override;
    void Load(const OptionValues& values) override;
    void Store(OptionValues& values) const override;
    void Describe(OptionsState& state) const override;
    void Follow(const OptionsState& state) override;
    void ApplyLook(const OptionsLook& look) override;
    void Showing() override;

    // The font colour of a link colour sample.
    static QColor SampleLabelColor(const QLabel* label);
    static void SetSampleLabelColor(QLabel* label, const QColor& c);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const TOptionsAsk& ask_;
    std::string highlightersText_;
    QGroupBox* GroupBox11;
    TCheckListBox* HLCheckListBox;
    QGroupBox* GroupBox12;
    QLabel* WWWAdressColorSample;
    QLabel* EMAILAdressColorSample;
    QLabel* FileNamesColorSample;
    QPushButton* HighlihgtersButton;
};

}  // namespace kv
