/*
 * Builds the phone page: a combo of dial methods above a stack of two setting panels, one for the
 * built-in dialer and one for an external program. Load and Store move the dial settings between
 * the controls and MainSettings. Describe gives the window the dial code and the two redial boxes,
 * and Follow uses ComputeDialEnables to pick the panel and enable controls. The port, the redial
 * pause, the modem init string and the prefix and suffix histories are read from the ini file when
 * the page is made, and are written only in Confirmed.
 */
#include "dialogs/options/phone_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/format.h"
#include "core/settings_pool.h"
#include "ui/image_strips.h"
#include "ui/qstr.h"

namespace kv {

namespace {
// The ini sections this page reads and writes itself. Renaming one makes the page stop seeing what
// was stored under the old name.
constexpr const char* kMainSection = "MainWindow";
constexpr const char* kPhoneSection = "PhoheSettings";
constexpr const char* kHistorySection = "History";
// "COM1" .. "COM8" by index; serial devices by path after them.
constexpr int kPortCount = 8;

// An editable history box limited to 60 characters. NoInsert stops Enter from adding the typed
// text to the list, so the list changes only through SaveDialHistories at OK.
QComboBox* NewHistoryBox(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->lineEdit()->setMaxLength(60);
    KeepOneLine(box->lineEdit());
    return box;
}
}  // namespace

// DialMethodCombo starts empty and is filled in ApplyLanguage. Until then DialMethod() falls back
// to kDialCodeAssisted. The signal connections are made after FillFromSettings.
TPhoneOptionsPage::TPhoneOptionsPage(const TOptionsAsk& ask, QWidget* parent)
    : TOptionsPage(Str::PropPage1, parent), ask_(ask) {
    setObjectName("PhonePage");
    DialMethodGroupBox = new QGroupBox(this);
    DialMethodGroupBox->setObjectName("DialMethodGroupBox");
    DialMethodCombo = new QComboBox(DialMethodGroupBox);
    DialMethodCombo->setObjectName("DialMethodCombo");
    (new QVBoxLayout(DialMethodGroupBox))->addWidget(DialMethodCombo);

    DialPropertiesGroup = new QGroupBox(this);
    DialPropertiesGroup->setObjectName("DialPropertiesGroup");
    DialPropNotebook = new QStackedWidget(DialPropertiesGroup);
    DialPropNotebook->setObjectName("DialPropNotebook");
    (new QVBoxLayout(DialPropertiesGroup))->addWidget(DialPropNotebook);

    // This panel and the external one below have no parent until DialPropNotebook takes them with
    // addWidget.
    auto* internal = new QWidget;
    Label1 = new QLabel(internal);
    Label1->setObjectName("Label1");
    DialModeCB = new QComboBox(internal);
    DialModeCB->setObjectName("DialModeCB");
    Label1->setBuddy(DialModeCB);
    Label2 = new QLabel(internal);
    Label2->setObjectName("Label2");
    PrefixEdit = NewHistoryBox(internal, "PrefixEdit");
    Label2->setBuddy(PrefixEdit);
    Label12 = new QLabel(internal);
    Label12->setObjectName("Label12");
    SuffixEdit = NewHistoryBox(internal, "SuffixEdit");
    Label12->setBuddy(SuffixEdit);
    WaitDialTone = new QCheckBox(internal);
    WaitDialTone->setObjectName("WaitDialTone");
    RedialOnBusyCB = new QCheckBox(internal);
    RedialOnBusyCB->setObjectName("RedialOnBusyCB");
    RedialPauseEnableCB = new QCheckBox(internal);
    RedialPauseEnableCB->setObjectName("RedialPauseEnableCB");
    PauseValueUpDown = new QSpinBox(internal);
    PauseValueUpDown->setObjectName("PauseValueUpDown");
    // With a range of 1 to 99, a stored or default pause of 0 read by FillFromSettings shows as 1.
    PauseValueUpDown->setRange(1, 99);
    PauseValueUpDown->setValue(1);
    cbHideMainWindowWhenDial = new QCheckBox(internal);
    cbHideMainWindowWhenDial->setObjectName("cbHideMainWindowWhenDial");
    Label9 = new QLabel(internal);
    Label9->setObjectName("Label9");
    ComPortNumberCB = new QComboBox(internal);
    ComPortNumberCB->setObjectName("ComPortNumberCB");
    Label9->setBuddy(ComPortNumberCB);
    Label10 = new QLabel(internal);
    Label10->setObjectName("Label10");
    ModemInitString = new QLineEdit(internal);
    ModemInitString->setObjectName("ModemInitString");
    KeepOneLine(ModemInitString);
    Label10->setBuddy(ModemInitString);
    PhoneMacroButton = new QPushButton(internal);
    PhoneMacroButton->setObjectName("PhoneMacroButton");
    PhoneMacroButton->setEnabled(false);
    auto* grid = new QGridLayout(internal);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(DialModeCB, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(PrefixEdit, 1, 1);
    grid->addWidget(Label12, 1, 2);
    grid->addWidget(SuffixEdit, 1, 3);
    grid->addWidget(WaitDialTone, 2, 0, 1, 4);
    grid->addWidget(RedialOnBusyCB, 3, 0, 1, 4);
    grid->addWidget(RedialPauseEnableCB, 4, 0, 1, 2);
    grid->addWidget(PauseValueUpDown, 4, 2);
    grid->addWidget(cbHideMainWindowWhenDial, 5, 0, 1, 4);
    grid->addWidget(Label9, 6, 0);
    grid->addWidget(ComPortNumberCB, 6, 1);
    grid->addWidget(Label10, 7, 0);
    grid->addWidget(ModemInitString, 7, 1, 1, 2);
    grid->addWidget(PhoneMacroButton, 7, 3);
    grid->setRowStretch(8, 1);

    auto* external = new QWidget;
    LaunchAppLabel = new QLabel(external);
    LaunchAppLabel->setObjectName("LaunchAppLabel");
    DialLaunchAppEdit = new QLineEdit(external);
    DialLaunchAppEdit->setObjectName("DialLaunchAppEdit");
    KeepOneLine(DialLaunchAppEdit);
    DialLaunchAppSpeedButton = new QToolButton(external);
    DialLaunchAppSpeedButton->setObjectName("DialLaunchAppSpeedButton");
    LaunchParamLabel = new QLabel(external);
    LaunchParamLabel->setObjectName("LaunchParamLabel");
    DialLaunchParamEdit = new QLineEdit(external);
    DialLaunchParamEdit->setObjectName("DialLaunchParamEdit");
    KeepOneLine(DialLaunchParamEdit);
    auto* ext = new QGridLayout(external);
    ext->addWidget(LaunchAppLabel, 0, 0, 1, 2);
    ext->addWidget(DialLaunchAppEdit, 1, 0);
    ext->addWidget(DialLaunchAppSpeedButton, 1, 1);
    ext->addWidget(LaunchParamLabel, 2, 0, 1, 2);
    ext->addWidget(DialLaunchParamEdit, 3, 0, 1, 2);
    ext->setRowStretch(4, 1);
    // The order of adding sets the stack indexes: 0 is the built-in panel and 1 the external one.
    // Follow picks between them with DialEnables::page.
    DialPropNotebook->addWidget(internal);
    DialPropNotebook->addWidget(external);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DialMethodGroupBox);
    layout->addWidget(DialPropertiesGroup, 1);
    layout->addStretch();

    LoadGlyphFromResource(DialLaunchAppSpeedButton, "BUTTON_OPEN_GLYPH");
    FillFromSettings();

    // Changing the dial method makes the window run the rules again. ApplyLanguage blocks this
    // signal while it refills the combo.
    connect(DialMethodCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &TOptionsPage::changed);
    connect(RedialOnBusyCB, &QCheckBox::clicked, this, &TOptionsPage::changed);
    connect(RedialPauseEnableCB, &QCheckBox::clicked, this, &TOptionsPage::changed);
    connect(DialLaunchAppSpeedButton, &QToolButton::clicked, this, [this] {
        // An empty file name is taken as a cancel, and the edit keeps its text.
        const QString file = ask_.chooseProgram(this, OptionText(Str::PropExtDialerTitle),
                                                OptionText(Str::PropExtDialerFilter));
        if (!file.isEmpty()) DialLaunchAppEdit->setText(file);
    });
}

void TPhoneOptionsPage::ApplyLanguage() {
    DialMethodGroupBox->setTitle(OptionText(Str::PropDialMethodGroup));
    DialMethodCombo->setToolTip(OptionText(Str::PropDialMethodHint));
    DialPropertiesGroup->setTitle(OptionText(Str::PropDialProperties));
    Label1->setText(OptionText(Str::PropDialModeLabel));
    Label2->setText(OptionText(Str::PropPrefixLabel));
    Label12->setText(OptionText(Str::PropSuffixLabel));
    WaitDialTone->setText(OptionText(Str::PropWaitDialTone));
    RedialOnBusyCB->setText(OptionText(Str::PropRedialOnBusy));
    RedialPauseEnableCB->setText(OptionText(Str::PropRedialPause));
    cbHideMainWindowWhenDial->setText(OptionText(Str::PropHideWhenDial));
    Label9->setText(OptionText(Str::PropPortLabel));
    Label10->setText(OptionText(Str::PropInitLabel));
    PhoneMacroButton->setText(OptionText(Str::PropMacroButton));
    LaunchAppLabel->setText(OptionText(Str::PropLaunchAppLabel));
    LaunchParamLabel->setText(OptionText(Str::PropLaunchParamLabel));
    {
        const QSignalBlocker quiet(DialMethodCombo);
        // The chosen code is saved before clear() so the new texts keep the same method selected.
        // On the first call the combo is empty, so the first code of kDialMethodOrder is used.
        const int code = DialMethodCombo->count() ? DialMethod() : kDialMethodOrder[0];
        DialMethodCombo->clear();
        // The texts are paired with kDialMethodOrder by position, so names needs at least as many
        // entries as that list. Each item's data is the code that DialMethod() returns.
        const Str names[] = {Str::PropDialMethod0, Str::PropDialMethod1, Str::PropDialMethod2,
                             Str::PropDialMethod5, Str::PropDialMethod4, Str::PropDialMethod3};
        for (size_t i = 0; i < kDialMethodOrder.size(); ++i)
            DialMethodCombo->addItem(OptionText(names[i]), kDialMethodOrder[i]);
        // A code that is no longer in the list gives findData -1, which becomes the first item.
        DialMethodCombo->setCurrentIndex(std::max(0, DialMethodCombo->findData(code)));
    }
    // On the first call the combo is empty, so index -1 becomes 0 and the first mode text is
    // selected.
    const int mode = std::max(0, DialModeCB->currentIndex());
    DialModeCB->clear();
    DialModeCB->addItems(OptionTexts({Str::PropDialModePulse, Str::PropDialModeTone}));
    DialModeCB->setCurrentIndex(mode);
}

// The window's own settings, read when it is made.
void TPhoneOptionsPage::FillFromSettings() {
    // The port combo holds the numbered ports first: kPortCount items built from the pattern with
    // i + 1. Serial device paths follow. Store and Confirmed treat any index from kPortCount on as
    // a device path.
    const auto ini = GetIniFileName();
    for (int i = 0; i < kPortCount; ++i)
        ComPortNumberCB->addItem(ToQ(Format(LoadStr(Str::PropPortPattern), {i + 1})));
    const std::string device = IniReadString(ini, kPhoneSection, "PortDevice", "");
    StringList devices = SerialDeviceNames("/dev");
    // A stored device missing from /dev is still added, so it can be shown selected and written
    // back unchanged.
    if (!device.empty() && std::find(devices.begin(), devices.end(), device) == devices.end())
        devices.push_back(device);
    for (const auto& d : devices) ComPortNumberCB->addItem(ToQ(d));
    const int portId = IniReadInteger(ini, kPhoneSection, "PortID", 0);
    // The device, when set, wins over PortID. A PortID outside 0..7 selects the first numbered
    // port, so a stored 9 gives index 0.
    if (!device.empty()) ComPortNumberCB->setCurrentIndex(ComPortNumberCB->findText(ToQ(device)));
    else ComPortNumberCB->setCurrentIndex(portId >= 0 && portId < kPortCount ? portId : 0);
    ModemInitString->setText(ToQ(IniReadString(ini, kPhoneSection, "ModemInitString", "ATX2X4")));
    RedialPauseEnableCB->setChecked(IniReadBool(ini, kMainSection, "RedialPause", false));
    PauseValueUpDown->setValue(IniReadInteger(ini, kMainSection, "RedialPauseV", 0));
    for (const auto& s : IniReadStrings(ini, kHistorySection, "DialPrefixHistory")) PrefixEdit->addItem(ToQ(s));
    for (const auto& s : IniReadStrings(ini, kHistorySection, "DialSuffixHistory")) SuffixEdit->addItem(ToQ(s));
    // The histories fill the drop-down lists only. The edit text starts empty, and Load then sets
    // it from the settings.
    PrefixEdit->setEditText(QString());
    SuffixEdit->setEditText(QString());
}

void TPhoneOptionsPage::Load(const OptionValues& v) {
    const MainSettings& s = v.settings;
    // SetDialMethod also emits changed, so the window follows the loaded method.
    SetDialMethod(s.UseSystemDialer);
    // true selects row 0 (the first mode text) and false selects row 1. Store reverses this.
    DialModeCB->setCurrentIndex(s.DialMethod ? 0 : 1);
    WaitDialTone->setChecked(s.WaitDialtone);
    PrefixEdit->setEditText(ToQ(s.DialPrefix));
    SuffixEdit->setEditText(ToQ(s.DialSuffix));
    DialLaunchAppEdit->setText(ToQ(s.ExternalDialerApp));
    DialLaunchParamEdit->setText(ToQ(s.ExternalDialerCMD));
    RedialOnBusyCB->setChecked(s.RedialOnBusy);
    cbHideMainWindowWhenDial->setChecked(s.HideWindow);
}

void TPhoneOptionsPage::Store(OptionValues& v) const {
    MainSettings& s = v.settings;
    s.UseSystemDialer = DialMethod();
    s.DialMethod = DialModeCB->currentIndex() == 0;
    s.WaitDialtone = WaitDialTone->isChecked();
    s.DialPrefix = FromQ(PrefixEdit->currentText());
    s.DialSuffix = FromQ(SuffixEdit->currentText());
    s.ExternalDialerApp = FromQ(DialLaunchAppEdit->text());
    s.ExternalDialerCMD = FromQ(DialLaunchParamEdit->text());
    s.RedialOnBusy = RedialOnBusyCB->isChecked();
    s.HideWindow = cbHideMainWindowWhenDial->isChecked();
    s.RedialPause = RedialPauseEnableCB->isChecked();
    s.RedialPauseV = PauseValueUpDown->value();
    // An index of kPortCount or more is a device: PortDevice takes its text and PortID is left as
    // it was. A numbered port sets PortID and clears PortDevice. The -1 of an empty combo is
    // stored as 0.
    const int port = ComPortNumberCB->currentIndex();
    if (port >= kPortCount) {
        s.PortDevice = FromQ(ComPortNumberCB->currentText());
    } else {
        s.PortID = std::max(port, 0);
        s.PortDevice.clear();
    }
    s.ModemInitString = FromQ(ModemInitString->text());
}

int TPhoneOptionsPage::DialMethod() const {
    const int index = DialMethodCombo->currentIndex();
    // Index -1 means the combo has not been filled or nothing is selected, so the assisted code
    // stands in for the method.
    return index < 0 ? kDialCodeAssisted : DialMethodCombo->itemData(index).toInt();
}

void TPhoneOptionsPage::SetDialMethod(int code) {
    // An unknown code selects row 0. changed is emitted even when the row does not move.
    const int index = DialMethodCombo->findData(code);
    DialMethodCombo->setCurrentIndex(index < 0 ? 0 : index);
    emit changed();
}

void TPhoneOptionsPage::Describe(OptionsState& state) const {
    state.dialCode = DialMethod();
    state.redialOnBusy = RedialOnBusyCB->isChecked();
    state.redialPause = RedialPauseEnableCB->isChecked();
}

void TPhoneOptionsPage::Follow(const OptionsState& state) {
    // When nothing is selected, the assisted method is selected quietly so that no changed signal,
    // and no second pass of the rules, starts from here.
    if (DialMethodCombo->currentIndex() < 0) {
        const QSignalBlocker quiet(DialMethodCombo);
        DialMethodCombo->setCurrentIndex(DialMethodCombo->findData(int(kDialCodeAssisted)));
    }
    const DialEnables d = ComputeDialEnables(state.dialCode, state.redialOnBusy, state.redialPause);
    DialPropNotebook->setCurrentIndex(d.page);
    DialPropertiesGroup->setVisible(d.settingsVisible);
    // When applyOthers is false, the redial and port controls keep their previous enabled state.
    // Only the panel and the group's visibility change.
    if (!d.applyOthers) return;
    RedialPauseEnableCB->setEnabled(d.redialPause);
    PauseValueUpDown->setEnabled(d.pauseValue);
    // The port combo, the init string and their labels are enabled together.
    for (QWidget* w : std::initializer_list<QWidget*>{ComPortNumberCB, Label9, Label10, ModemInitString})
        w->setEnabled(d.portControls);
}

void TPhoneOptionsPage::Showing() {
    // The browse button is given the edit's height so the two line up in their row.
    DialLaunchAppSpeedButton->setFixedHeight(DialLaunchAppEdit->sizeHint().height());
}

// The port and pause settings are the window's own: kept at OK.
void TPhoneOptionsPage::Confirmed() {
    // A fresh OptionValues is used only to collect the control values through Store. The window's
    // own values are not touched.
    OptionValues v;
    Store(v);
    const auto ini = GetIniFileName();
    IniWriteBool(ini, kMainSection, "RedialPause", v.settings.RedialPause);
    IniWriteInteger(ini, kMainSection, "RedialPauseV", v.settings.RedialPauseV);
    // With a device chosen, the stored PortID is left as it was. With a numbered port, PortDevice
    // is written empty so that FillFromSettings falls back to PortID next time.
    if (!v.settings.PortDevice.empty()) {
        IniWriteString(ini, kPhoneSection, "PortDevice", v.settings.PortDevice);
    } else {
        IniWriteInteger(ini, kPhoneSection, "PortID", v.settings.PortID);
        IniWriteString(ini, kPhoneSection, "PortDevice", "");
    }
    IniWriteString(ini, kPhoneSection, "ModemInitString", v.settings.ModemInitString);
    SaveDialHistories();
}

void TPhoneOptionsPage::SaveDialHistories() {
    const auto ini = GetIniFileName();
    // For each box, the current list and the typed text go through PushDialHistory, and then at
    // most kDialHistoryMax entries are written under the box's key.
    for (auto [edit, key] : {std::pair{PrefixEdit, "DialPrefixHistory"}, std::pair{SuffixEdit, "DialSuffixHistory"}}) {
        StringList items;
        for (int i = 0; i < edit->count(); ++i) items.push_back(FromQ(edit->itemText(i)));
        PushDialHistory(items, FromQ(edit->currentText()));
        IniWriteStrings(ini, kHistorySection, key, kDialHistoryMax, &items);
    }
}

}  // namespace kv
