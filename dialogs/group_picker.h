#pragma once
// The group picker: the branch of one record kind from the group tree, with
// the targets that make no sense greyed out, to choose where records or a
// group go.  It shows its own copy of the branch: nothing done in it reaches
// the main window's tree.
#include <QIcon>
#include <functional>
#include <string>
#include <vector>

#include "core/group_moves.h"
#include "ui/zt_form.h"

class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace kv {

// One node of a branch; parents come before their children, the root first
// (parent -1).
struct TPickerNode {
    std::string text;  // Windows-1251
    int image = 0;
    int parent = -1;
};
using TPickerBranch = std::vector<TPickerNode>;

// The image of a node that may not be chosen.
inline constexpr int kForbiddenTargetImage = 13;

class TSelectTreeNodeDialog : public TZTDialog {
    Q_OBJECT
public:
    explicit TSelectTreeNodeDialog(QWidget* parent = nullptr);
    void ApplyLanguage() override;

    // icons: the group tree's pictures by image index (may be empty).
    void Setup(const TPickerBranch& branch, TPickMode mode, const std::string& currentPath,
               const std::function<QIcon(int)>& icons);
    // After OK: the chosen group's path, and what the moved thing's path
    // becomes (the same for records, with the group's name for a group).
    std::string TargetPath() const { return targetPath_; }
    std::string NewPath() const { return newPath_; }

    // The path of a node below the root, and whether it may be chosen.
    std::string PathOf(const QModelIndex& node) const;
    bool IsForbidden(const QModelIndex& node) const;
    // The node with that path below the root (the root for ""), or invalid.
    QModelIndex FindPath(const std::string& path) const;

    QTreeView* TreeView;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void UpdateOk();
    void Accept();

    QStandardItemModel* model_;
    TPickMode mode_ = TPickMode::Contacts;
    QStandardItem* kindRoot_ = nullptr;
    QStandardItem* sourceNode_ = nullptr;
    std::string sourceName_;
    std::string targetPath_, newPath_;
};

// Shows the picker over `branch` (the kind's root and its groups).  On entry
// newPath is the current group's path; true on OK with both paths set.
bool SelectTargetGroup(QWidget* owner, const TPickerBranch& branch, TPickMode mode,
                       const std::function<QIcon(int)>& icons, std::string& newPath, std::string& targetPath);

}  // namespace kv
