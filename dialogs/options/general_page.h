#pragma once
// "Общие": the font and colours of the lists, shown on a sample, and the
// look-and-behaviour options.
#include "dialogs/options/options_page.h"
#include "ui/win_colors.h"

class QFrame;
class QGroupBox;
class QPushButton;
class QTreeWidget;

namespace kv {

class TCheckListBox;

class TGeneralOptionsPage : public TOptionsPage {
    Q_OBJECT
public:
    TGeneralOptionsPage(const TOptionsAsk& ask, QWidget* parent = nullptr);
    void ApplyLanguage() override;
    void Load(const OptionValues& values) override;
    void Store(OptionValues& values) const override;
    void Describe(OptionsState& state) const override;
    void Follow(const OptionsState& state) override;
    void ApplyLook(const OptionsLook& look) override;
    void Showing() override;

    // The sample: list colour, the second colour of the two-colour mode, font.
    OptionsLook Look() const;
    QColor SecondColor() const { return secondColor_; }
    void SetSampleColor(const QColor& c);
    void SetSecondColor(const QColor& c);
    void SetSampleFont(const QFont& f);
    // The grid lines of the lists go with the sample's look, unchanged here.
    void SetSampleGridLines(bool on) { gridLines_ = on; }

signals:
    // The sample's colour or font changed: every page takes them on.
    void lookChanged();

private:
    void FontButtonClick();
    void RepaintSample();
    void FitSampleColumns();

    const TOptionsAsk& ask_;
    QColor sampleColor_;
    QColor secondColor_;
    // The stored forms of the two colours: a system colour stays one until
    // another colour is chosen.
    int listColorValue_ = kSysColorWindow;
    int secondColorValue_ = kSysColorWindow;
    bool gridLines_ = true;
    QGroupBox* FontColorGB;
    QPushButton* Button1;
    QPushButton* Color1Button;
    QPushButton* Color2Button;
    QFrame* SampleBGPanel;
    QTreeWidget* SampleListView;
    QGroupBox* OthersGroupBox;
    TCheckListBox* VOprionCheckList;
};

}  // namespace kv
