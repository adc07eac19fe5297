#pragma once
// "Список": which fields the contact list shows as columns, in what order.
#include "core/contact_fields.h"
#include "dialogs/options/options_page.h"
#include "ui/image_strips.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QToolButton;

namespace kv {

class TFieldsOptionsPage;

class TColumnsOptionsPage : public TOptionsPage {
    Q_OBJECT
public:
    // The additional fields offered are those of the fields page as it
    // stands when this page is entered.
    TColumnsOptionsPage(const TFieldsOptionsPage& fields, QWidget* parent = nullptr);
    void ApplyLanguage() override;
    void Load(const OptionValues& values) override;
    void Store(OptionValues& values) const override;
    void ApplyLook(const OptionsLook& look) override;
    void Entered() override;

    // The visible columns in their stored form.
    void SetVisibleFields(const std::string& stored);
    std::string VisibleFields() const;
    // Dragging within the visible list: the item at `from` goes to `to`.
    void MoveVisibleField(int from, int to);

private:
    void AddFieldClick();
    void RemoveFieldClick();
    void ShowColumnLists();

    const TFieldsOptionsPage& fields_;
    ColumnLists columns_;
    TImageList fieldImages_;
    QGroupBox* ListSetupCB;
    QLabel* AvailFieldsLabel;
    QListWidget* AvailFListBoxListBox;
    QLabel* VisibleFieldsLabel;
    QListWidget* VisibleFListBoxListBox;
    QToolButton* AddFieldSpeedButton;
    QToolButton* RemoveFieldSpeedButton;
};

}  // namespace kv
