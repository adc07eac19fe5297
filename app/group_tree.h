#pragma once
// The group tree of the main window: contacts, the alphabet over the
// contacts' names, memos and tasks.  Groups are not objects of their own: a
// record's group is a backslash-joined path of node texts, and the tree is
// rebuilt from the records' paths plus the stored list Groups_stg, which keeps
// groups that no record uses.  Nodes carry no data; their image index tells
// their kind.
#include <QStandardItemModel>
#include <QTreeView>
#include <functional>
#include <string>
#include <string_view>

#include "core/strlist.h"

class QMimeData;

namespace kv {

class TAddressList;
class TMemosList;
class TReminderList;

// Node kinds by image index.
enum TTreeImage : int {
    tiContactsRoot = 0,
    tiContactGroup = 1,
    tiAlphabetRoot = 2,
    tiLetter = 3,
    tiSelectedGroup = 4,
    tiSelectedLetter = 5,
    tiMemoGroup = 6,
    tiMemosRoot = 7,
    tiTaskGroup = 11,
    tiTasksRoot = 12,
};

enum class TGroupKind { Contacts, Memos, Tasks };

// The three record lists the tree reads and whose group paths it rewrites.
struct TGroupTreeLists {
    TAddressList* contacts = nullptr;
    TMemosList* memos = nullptr;
    TReminderList* tasks = nullptr;
};

// Groups_stg: the comma text of three comma texts (contact, memo and task
// group paths relative to their roots, in tree order).
std::string MakeGroupsText(const StringList& contacts, const StringList& memos, const StringList& tasks);
// False unless the text holds exactly three lists.
bool SplitGroupsText(std::string_view text, StringList& contacts, StringList& memos, StringList& tasks);

// Rewrites every group equal to oldPath or below it; "Work2" is not below
// "Work".  Returns the number of records changed.
int RenameGroupPath(std::string& group, std::string_view oldPath, std::string_view newPath);
int RenameGroupPaths(const TGroupTreeLists& lists, TGroupKind kind, std::string_view oldPath,
                     std::string_view newPath);

// Why a label is refused; Ok when it may be used.
enum class TLabelCheck { Ok, Unchanged, Empty, Backslash, BadCharacter, Duplicate };
// `label` is the trimmed new text in Windows-1251; `hadUnmappable` tells that
// the typed text held characters the code page cannot keep.
TLabelCheck CheckGroupLabel(std::string_view label, std::string_view oldText, const StringList& siblingTexts,
                            bool hadUnmappable);

// What the program's own views put on a drag: this run's token and the view
// the drag came from ("tree", or "list" and the list's tag).  Drops carrying
// another run's token, or none, are not the program's own and are refused.
QMimeData* NewViewDragData(const QString& source);
// The source of one of this run's drags; empty for anything else.
QString ViewDragSource(const QMimeData* data);

class GroupTree : public QTreeView {
    Q_OBJECT

public:
    explicit GroupTree(QWidget* parent = nullptr);

    void SetLists(const TGroupTreeLists& lists) { lists_ = lists; }
    const TGroupTreeLists& Lists() const { return lists_; }
    // Setting MainWindow/ShowAlphabet; takes effect at the next build.
    void SetShowAlphabet(bool on) { showAlphabet_ = on; }
    bool ShowAlphabet() const { return showAlphabet_; }
    // Setting MainWindow/AllLettersInAlphabet (GetAlphabetLetter); takes
    // effect at the next build.
    void SetAllLettersInAlphabet(bool on) { allLetters_ = on; }

    // The stored group list (a data-file setting).
    std::string Groups_stg;

    // Rebuilds every node from the records and Groups_stg, then selects the
    // contacts root (which emits nodeSelected).
    void BuildGroupTree();
    // The four roots, found again by image; an invalid index when absent.
    void FindTreeRoots();
    QModelIndex ContactsRoot() const { return index(contactsRoot_); }
    QModelIndex AlphabetRoot() const { return index(alphabetRoot_); }
    QModelIndex MemosRoot() const { return index(memosRoot_); }
    QModelIndex TasksRoot() const { return index(tasksRoot_); }

    std::string GetGroupsText() const;
    void AddGroupsFromText(std::string_view text);

    StringList GetGroupPaths(TGroupKind kind) const;
    StringList GetGroupNames(TGroupKind kind) const;
    StringList GetContactGroupPaths() const { return GetGroupPaths(TGroupKind::Contacts); }
    StringList GetMemoGroupPaths() const { return GetGroupPaths(TGroupKind::Memos); }
    StringList GetTaskGroupPaths() const { return GetGroupPaths(TGroupKind::Tasks); }
    // The first group node of the kind whose path equals `path` exactly.
    QModelIndex FindGroupNode(TGroupKind kind, std::string_view path) const;

    // Image index of a node; -1 for an invalid index.
    int NodeImage(const QModelIndex& node) const;
    // The path of a node below its root (empty for a root), or a letter's text.
    std::string NodePath(const QModelIndex& node) const;
    std::string NodeText(const QModelIndex& node) const;
    QModelIndex SelectedNode() const { return currentIndex(); }
    int SelectedImage() const { return NodeImage(currentIndex()); }
    void SelectNode(const QModelIndex& node);

    // The caption for the selected node.
    QString WindowCaption() const;

    // Actions.  Enabling follows the selected node.
    bool CanAddGroup() const;
    bool CanDeleteGroup() const;
    bool CanRenameGroup() const;
    // TreePopupMenuPopup: the hidden "empty group" item shows for a contact
    // group without children while Ctrl is held and its list is not empty.
    bool EmptyGroupItemVisible(bool ctrlDown, int contactListItems) const;
    // Adds "Новая группа NNNN" under the selected node and starts editing it.
    // Returns the new node (invalid when nothing was added).
    QModelIndex AddGroup();
    void DeleteGroup();
    void RenameGroup();  // starts editing the selected group's label
    // The label edit's result: checks the trimmed text, renames the node and
    // the records' groups.  False (with a beep) when the text was refused.
    bool RenameNode(const QModelIndex& node, const QString& newText);

    // KeepGroups: Groups_stg := the current groups, else empty; then rebuild.
    void ResetGroupTree(bool keepGroups);
    // Ctrl+A.
    void GoToAlphabetTreeItem();
    // A click on the header; Ctrl drops the groups no record uses.
    void GroupHeaderSectionClick(bool ctrlDown);

    QStandardItemModel* Model() const { return model_; }
    // Icons per image index; without them the tree shows text only.
    void SetIconProvider(std::function<QIcon(int)> provider) { icons_ = std::move(provider); }
    const std::function<QIcon(int)>& IconProvider() const { return icons_; }

    // Drops onto the tree are decided (drop false) and carried out (drop
    // true) here: the source as ViewDragSource gives it and the node under
    // the mouse.  Unset, the tree takes no drop.
    std::function<bool(const QString& source, const QModelIndex& node, bool drop)> DropHandler;

signals:
    // GroupTreeChange: the node's image and its path below its root (for a
    // letter its text).  The main window fills the list and shows its page.
    void nodeSelected(int image, const std::string& path);
    void captionChanged(const QString& caption);
    void dataModified();
    // The tree was rebuilt or groups were added, renamed or deleted.
    void groupsChanged();
    // A rename rewrote the group of records of that kind: a list showing
    // them shows their old group until told.
    void recordGroupsRenamed(TGroupKind kind);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QStandardItem* ItemOf(const QModelIndex& node) const;
    QModelIndex index(QStandardItem* item) const { return item ? item->index() : QModelIndex(); }
    QStandardItem* AddNode(QStandardItem* parent, const std::string& text, int image, int selectedImage,
                           bool editable);
    // Creates the nodes of `path` below `root` that are missing (exact match).
    void EnsureNodePath(QStandardItem* root, std::string_view path, int image);
    void BuildAlphabetBranch();
    void BuildGroupNodes(QStandardItem* root, const StringList& groups, int image);
    QStandardItem* RootOf(TGroupKind kind) const;
    static int GroupImage(TGroupKind kind);
    void OnCurrentChanged(const QModelIndex& current);
    void Beep();

    QStandardItemModel* model_;
    TGroupTreeLists lists_;
    bool showAlphabet_ = true;
    bool allLetters_ = false;
    bool building_ = false;
    std::function<QIcon(int)> icons_;
    QPersistentModelIndex iconShownSelected_;
    QStandardItem* contactsRoot_ = nullptr;
    QStandardItem* alphabetRoot_ = nullptr;
    QStandardItem* memosRoot_ = nullptr;
    QStandardItem* tasksRoot_ = nullptr;
};

}  // namespace kv
