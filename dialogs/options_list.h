#pragma once
// A list of option sections: check boxes or radio buttons drawn as pictures
// in a tree, one top-level node per section.  Only a press on an item's
// picture changes it; OnChange follows such changes (not the routines').
#include <QFrame>
#include <QString>
#include <memory>
#include <string>

#include "core/strlist.h"
#include "dialogs/options_list_model.h"
#include "ui/image_strips.h"
#include "ui/zt_form.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kv {

class TOptionsList : public QWidget {
    Q_OBJECT
public:
    explicit TOptionsList(QWidget* parent = nullptr);
    ~TOptionsList() override;

    // Texts in Windows-1251; states one '0' or '1' per item.
    int AddCheckSection(const std::string& caption, const StringList& items, const std::string& states);
    int AddRadioSection(const std::string& caption, const StringList& items, const std::string& states);
    std::string GetSectionStates(int section) const { return model_.GetSectionStates(section); }
    bool IsItemChecked(int section, int item) const { return model_.IsItemChecked(section, item); }
    void SetSectionEnabled(int section, bool enabled);
    bool AllowCollapse() const { return model_.AllowCollapse(); }
    void SetAllowCollapse(bool allow);

    const TOptionsListModel& Model() const { return model_; }
    QTreeWidget* Tree() const { return tree_; }
    QTreeWidgetItem* SectionNode(int section) const;
    QTreeWidgetItem* ItemNode(int section, int item) const;

signals:
    void OnChange(kv::TOptionsList* sender);
    void OnSelectItem(kv::TOptionsList* sender, int section, const QString& caption, int item);
    void OnSelectSection(kv::TOptionsList* sender, int section, const QString& caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int AddNodes(int section);
    void Refresh(int section);
    void SelectionChanged();

    TOptionsListModel model_;
    TImageList images_;
    QTreeWidget* tree_;
};

// A list that fills the parent's client area.
TOptionsList* CreateOptionsList(QWidget* parent);

// An OK/Cancel dialog around one option list.
class TOptionsTreeDialogForm : public TZTDialog {
    Q_OBJECT
public:
    explicit TOptionsTreeDialogForm(QWidget* parent = nullptr);
    void ApplyLanguage() override;

    int AddCheckSection(const std::string& caption, const StringList& items, const std::string& states) {
        return List->AddCheckSection(caption, items, states);
    }
    int AddRadioSection(const std::string& caption, const StringList& items, const std::string& states) {
        return List->AddRadioSection(caption, items, states);
    }
    bool IsItemChecked(int section, int item) const { return List->IsItemChecked(section, item); }

    QFrame* BGTreePanel;
    TOptionsList* List;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

}  // namespace kv
