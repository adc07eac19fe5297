/*
 * Declares the fields page. Load and Store move the list of names and the auto-insert flag between
 * OptionValues and the widgets, while the private handlers change the list directly. The page
 * keeps a reference to the ask service and a contacts pointer taken at Load for the import
 * command.
 */
#pragma once
// "Поля": the names of the additional contact fields.
#include "dialogs/options/options_page.h"
#include "ui/image_strips.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;

namespace kv {

class TFieldsOptionsPage : public TOptionsPage {
    Q_OBJECT
public:
    TFieldsOptionsPage(const TOptionsAsk& ask, QWidget* parent = nullptr);
    void ApplyLanguage() override;
    void Load(const OptionValues& values) override;
    void Store(OptionValues& values) const override;
    void ApplyLook(const OptionsLook& look) override;

    // The names in list order (the list keeps them sorted).
    StringList AdditionFields() const;
    // Replaces the whole list with the names sorted; the current selection is lost.
    void SetAdditionFields(const StringList& names);

private:
    void AddNewAddFieldExecute();
    void EditSelectedFieldExecute();
    void DeleteSelectedFieldExecute();
    void ImportFieldsExecute();
    void UpdateFieldActions();

    const TOptionsAsk& ask_;
    // Null until Load sets it; Import does nothing while it is null.
    const TAddressList* contacts_ = nullptr;
    TImageList fieldImages_;
    QGroupBox* GroupBox2;
    QListWidget* AdditionFieldsList;
    QAction* AddNewAddField;
    QAction* EditSelectedField;
    QAction* DeleteSelectedField;
    QPushButton* AddFieldButton;
    QPushButton* EditFieldButton;
    QPushButton* DeleteFieldButton;
    QPushButton* ImportFieldsButton;
    QCheckBox* AutoinsertFieldsCB;
};

}  // namespace kv
