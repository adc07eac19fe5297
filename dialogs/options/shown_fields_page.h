#pragma once
// "Детали" and "Печать": which parts of a contact and of a memo the detail
// pane shows, or a printout holds.  The two pages are alike; each keeps its
// own set of flags ("Details", "Print").
#include "dialogs/options/options_page.h"

class QGroupBox;

namespace kv {

class TCheckListBox;

class TShownFieldsOptionsPage : public TOptionsPage {
    Q_OBJECT
public:
    enum class Purpose { Details, Print };
    explicit TShownFieldsOptionsPage(Purpose purpose, QWidget* parent = nullptr);
    void ApplyLanguage() override;
    void Load(const OptionValues& values) override;
    void Store(OptionValues& values) const override;
    void ApplyLook(const OptionsLook& look) override;

private:
    MainSettings::ShowFlags& Flags(MainSettings& s) const;

    Purpose purpose_;
    QGroupBox* contactsBox_;
    TCheckListBox* contactParts_;
    QGroupBox* memosBox_;
    TCheckListBox* memoParts_;
};

}  // namespace kv
