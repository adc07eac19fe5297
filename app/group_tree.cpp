/*
 * Builds and maintains the main window's group tree in a QStandardItemModel. The tree has a
 * contacts root, an optional alphabet root of first letters, a memos root and a tasks root, and
 * every node stores its kind, its selected image and its Windows-1251 text in item roles.
 * BuildGroupTree clears the model and refills it from the trimmed groups of the three record lists
 * plus the stored Groups_stg text; the alphabet branch is refilled again whenever it is expanded.
 * Add, delete and rename act on the current node, and a rename rewrites the records' paths and
 * refreshes Groups_stg so that a later rebuild agrees with it. Drags carry a per-run token, so
 * only the program's own drags reach DropHandler, which both judges and performs drops.
 */
#include "app/group_tree.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <array>
#include <optional>
#include <unordered_set>

#include "core/format.h"
#include "core/group_moves.h"
#include "core/in_parts.h"
#include "core/records.h"
#include "core/reminder.h"
#include "core/text1251.h"
#include "kv_strings.h"
#include "ui/qstr.h"

namespace kv {

namespace {

// Item roles hold the node kind as a TTreeImage index and the image shown while the node is
// current. kTextRole holds the raw bytes that every comparison and path uses; the display text is
// a converted copy of them.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelectedImageRole = Qt::UserRole + 2;
constexpr int kTextRole = Qt::UserRole + 3;  // the node text as Windows-1251 bytes

// Returns the text before the first backslash and moves `rest` past it. With no backslash it
// returns everything and leaves `rest` empty. For "A\B" the first call gives "A" with rest "B",
// and the next gives "B" with rest empty. "A\" gives "A" and then an empty rest, so no empty
// trailing segment is produced.
std::string SplitFirst(std::string_view& rest) {
    const size_t slash = rest.find('\\');
    std::string head(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    return head;
}

// The first child whose stored text is exactly `name`, or null.
QStandardItem* ChildNamed(const QStandardItem* node, const std::string& name) {
    // A linear scan on the stored bytes, so case and surrounding spaces must match exactly.
    for (int i = 0; i < node->rowCount(); ++i)
        if (node->child(i)->data(kTextRole).toByteArray().toStdString() == name) return node->child(i);
    return nullptr;
}

// The order of group names in the tree: the locale order the lists use, and
// its case-sensitive form between names it calls equal, so "work" and "Work"
// stay two groups in a stable order.
bool GroupLess(const std::string& a, const std::string& b) {
    // Each later comparison is consulted only when the earlier one reports equality. The result is
    // a strict order for std::sort as long as the last comparison is one.
    int c = AnsiCompareText(a, b);
    if (c == 0) c = AnsiCompareStr(a, b);
    return c != 0 ? c < 0 : CompareStr(a, b) < 0;
}

// Sorted, duplicates compared exactly.
void SortUnique(StringList& list) {
    // Identical strings compare equal under all three comparisons, so after the sort they sit next
    // to each other, and std::unique's exact == removes the repeats.
    std::sort(list.begin(), list.end(), GroupLess);
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

// Drops bytes up to 0x20 from both ends without copying; bytes of 0x80 and above are kept. A
// string of spaces alone gives an empty view.
std::string_view TrimmedView(std::string_view s) {
    size_t i = 0, n = s.size();
    while (i < n && static_cast<unsigned char>(s[i]) <= 0x20) ++i;
    while (n > i && static_cast<unsigned char>(s[n - 1]) <= 0x20) --n;
    return s.substr(i, n - i);
}

// The distinct trimmed groups of a list, in no particular order.  A list of a
// million records names a few groups, and neighbours mostly share one: each
// record costs a comparison with the group seen last, or a hash, never a copy
// or a place in a sort; the parts of a long list are read on several cores.
template <class List>
StringList TrimmedGroups(const List* list) {
    // The views point into the records' group strings; they are copied only into `out`, so the
    // list must stay unchanged until the function returns.
    StringList out;
    if (!list) return out;
    const size_t n = list->Count();
    // One vector per part, so each worker writes only its own slot and no locking is needed.
    std::vector<std::vector<std::string_view>> found(PartCount(n));
    InParts(n, [&](size_t begin, size_t end, size_t part) {
        std::unordered_set<std::string_view> seen;
        std::string_view last;
        for (size_t i = begin; i < end; ++i) {
            const std::string_view g = TrimmedView((*list)[i]->group);
            // A run of records with the same group costs one comparison each. The `i > begin` test
            // makes the first record of every part be considered even though `last` starts empty.
            if (i > begin && g == last) continue;
            last = g;
            // A record without a group would otherwise hide the default
            // group and ask for a node without a name.
            if (!g.empty() && seen.insert(g).second) found[part].push_back(g);
        }
    });
    // Parts may find the same group, so the merge removes duplicates again. The first sighting
    // wins, in part order.
    std::unordered_set<std::string_view> seen;
    for (const auto& part : found)
        for (std::string_view g : part)
            if (seen.insert(g).second) out.emplace_back(g);
    return out;
}

// Counts the records whose path MoveGroupPath reports as changed. A null list gives 0.
template <class List>
int RenameIn(List* list, std::string_view oldPath, std::string_view newPath) {
    if (!list) return 0;
    int changed = 0;
    for (size_t i = 0; i < list->Count(); ++i) changed += MoveGroupPath((*list)[i]->group, oldPath, newPath) ? 1 : 0;
    return changed;
}

// Label editing: the delegate hands the typed text to the tree, which checks
// it and renames the node itself.
class GroupLabelDelegate : public QStyledItemDelegate {
public:
    // The delegate is parented to the tree and is deleted with it.
    explicit GroupLabelDelegate(GroupTree* tree) : QStyledItemDelegate(tree), tree_(tree) {}
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        // The model is not written here. RenameNode checks the text and writes it, so a refused
        // label leaves the node unchanged.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) tree_->RenameNode(index, line->text());
    }
    // The editor takes the room the name needs, as far as the tree has it.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line) return;
        // An empty editor is measured on the displayed name instead.
        const QString text = line->text().isEmpty() ? index.data().toString() : line->text();
        // The wanted width is the text width, plus three average characters, plus the editor's
        // frame (outer width minus contents width). A 80 px text with 6 px characters and a 4 px
        // frame wants 80 + 18 + 4 = 102.
        const int wanted = line->fontMetrics().horizontalAdvance(text) + 3 * line->fontMetrics().averageCharWidth() +
                           (line->width() - line->contentsRect().width());
        // Room runs from the editor's left edge to the viewport's right edge.
        const int room = tree_->viewport()->width() - editor->x();
        // The editor only grows, and growth stops at the room. With width 60, wanted 102 and room
        // 90 it becomes 90. With room below 60, max keeps it at 60.
        if (editor->width() < wanted) editor->resize(std::max(editor->width(), std::min(wanted, room)), editor->height());
    }
    // All of the name selected, and its start in view where it does not fit.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        QStyledItemDelegate::setEditorData(editor, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            QTimer::singleShot(0, line, [line] { line->setSelection(line->text().size(), -line->text().size()); });
    }

private:
    GroupTree* tree_;
};

}  // namespace

// --- toolkit-free helpers ---------------------------------------------------

std::string MakeGroupsText(const StringList& contacts, const StringList& memos, const StringList& tasks) {
    // Each list becomes one comma text, and the three become the items of an outer comma text.
    return GetCommaText({GetCommaText(contacts), GetCommaText(memos), GetCommaText(tasks)});
}

bool SplitGroupsText(std::string_view text, StringList& contacts, StringList& memos, StringList& tasks) {
    const StringList parts = SetCommaText(text);
    // Any other number of items is refused, and the output lists are left untouched.
    if (parts.size() != 3) return false;
    contacts = SetCommaText(parts[0]);
    memos = SetCommaText(parts[1]);
    tasks = SetCommaText(parts[2]);
    return true;
}

int RenameGroupPath(std::string& group, std::string_view oldPath, std::string_view newPath) {
    return MoveGroupPath(group, oldPath, newPath) ? 1 : 0;
}

// A null list for the kind gives 0 through RenameIn. The final return only serves values outside
// the enum.
int RenameGroupPaths(const TGroupTreeLists& lists, TGroupKind kind, std::string_view oldPath,
                     std::string_view newPath) {
    switch (kind) {
        case TGroupKind::Contacts: return RenameIn(lists.contacts, oldPath, newPath);
        case TGroupKind::Memos: return RenameIn(lists.memos, oldPath, newPath);
        case TGroupKind::Tasks: return RenameIn(lists.tasks, oldPath, newPath);
    }
    return 0;
}

TLabelCheck CheckGroupLabel(std::string_view label, std::string_view oldText, const StringList& siblingTexts,
                            bool hadUnmappable) {
    // Unchanged is tested first, so confirming the old name again is accepted before any other
    // rule applies.
    if (label == oldText) return TLabelCheck::Unchanged;
    if (label.empty()) return TLabelCheck::Empty;
    if (label.find('\\') != std::string_view::npos) return TLabelCheck::Backslash;
    // Control characters would break the settings lines the groups are kept
    // in; characters the code page lacks would turn into '?' and could merge
    // two groups at the next save.
    if (hadUnmappable || std::any_of(label.begin(), label.end(), [](char c) { return uint8_t(c) < 0x20; }))
        return TLabelCheck::BadCharacter;
    // The sibling test compares bytes exactly, so "work" beside "Work" passes.
    if (std::find(siblingTexts.begin(), siblingTexts.end(), label) != siblingTexts.end())
        return TLabelCheck::Duplicate;
    return TLabelCheck::Ok;
}

// --- the tree ----------------------------------------------------------------

GroupTree::GroupTree(QWidget* parent) : QTreeView(parent), model_(new QStandardItemModel(this)) {
    setModel(model_);
    model_->setHorizontalHeaderLabels({ToQ(LoadStr(Str::TreeHeaderText))});
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(true);
    // Editing starts only through edit(), as called by AddGroup and RenameGroup.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new GroupLabelDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // What may be dropped, and where, is the window's to say (DropHandler).
    setAcceptDrops(true);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current); });
    connect(header(), &QHeaderView::sectionClicked, this, [this] {
        // The modifiers are read when the click arrives: Ctrl drops the groups that no record
        // uses.
        GroupHeaderSectionClick(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
    });
    // The letters follow the current names each time the branch opens.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& node) {
        // Guarded against application shutdown, and limited to the alphabet root; expanding any
        // other node rebuilds nothing.
        if (alphabetRoot_ && node == alphabetRoot_->index() && !QCoreApplication::closingDown())
            BuildAlphabetBranch();
    });
}

QStandardItem* GroupTree::ItemOf(const QModelIndex& node) const {
    return node.isValid() ? model_->itemFromIndex(node) : nullptr;
}

int GroupTree::NodeImage(const QModelIndex& node) const {
    return node.isValid() ? node.data(kImageRole).toInt() : -1;
}

std::string GroupTree::NodeText(const QModelIndex& node) const {
    return node.isValid() ? node.data(kTextRole).toByteArray().toStdString() : std::string();
}

// Walks upward and stops below the top-level node, so a root gives an empty path. Under Contacts >
// Work > Team, Team gives "Work\Team", and a letter gives its own text.
std::string GroupTree::NodePath(const QModelIndex& node) const {
    if (!node.isValid()) return {};
    std::string path;
    for (QModelIndex n = node; n.parent().isValid(); n = n.parent())
        path = path.empty() ? NodeText(n) : NodeText(n) + "\\" + path;
    return path;
}

namespace {
// Sorts by the group order instead of Qt's plain text order.
class GroupItem : public QStandardItem {
public:
    using QStandardItem::QStandardItem;
    bool operator<(const QStandardItem& other) const override {
        return GroupLess(data(kTextRole).toByteArray().toStdString(),
                         other.data(kTextRole).toByteArray().toStdString());
    }
};
}  // namespace

QStandardItem* GroupTree::AddNode(QStandardItem* parent, const std::string& text, int image, int selectedImage,
                                  bool editable) {
    // GroupItem makes sortChildren use GroupLess. The row is appended at the end without sorting,
    // and the model owns it.
    auto* item = new GroupItem(ToQ(text));
    item->setData(image, kImageRole);
    item->setData(selectedImage, kSelectedImageRole);
    item->setData(QByteArray::fromStdString(text), kTextRole);
    item->setEditable(editable);
    // The icon is set only when a provider is set; otherwise the node shows text only.
    if (icons_) item->setIcon(icons_(image));
    (parent ? parent : model_->invisibleRootItem())->appendRow(item);
    return item;
}

// Reuses existing children by exact text and appends the missing ones as editable group nodes. An
// empty path adds nothing. For "Work\Team" with Work present, only Team is created under Work.
void GroupTree::EnsureNodePath(QStandardItem* root, std::string_view path, int image) {
    QStandardItem* node = root;
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::string part = SplitFirst(rest);
        QStandardItem* next = ChildNamed(node, part);
        node = next ? next : AddNode(node, part, image, tiSelectedGroup, true);
    }
}

QStandardItem* GroupTree::RootOf(TGroupKind kind) const {
    switch (kind) {
        case TGroupKind::Contacts: return contactsRoot_;
        case TGroupKind::Memos: return memosRoot_;
        case TGroupKind::Tasks: return tasksRoot_;
    }
    return nullptr;
}

int GroupTree::GroupImage(TGroupKind kind) {
    switch (kind) {
        case TGroupKind::Contacts: return tiContactGroup;
        case TGroupKind::Memos: return tiMemoGroup;
        case TGroupKind::Tasks: return tiTaskGroup;
    }
    // Fallback for values outside the enum.
    return tiContactGroup;
}

void GroupTree::BuildGroupTree() {
    {
        // The change handler stays quiet while nodes come and go.
        const QSignalBlocker block(selectionModel());
        building_ = true;
        // Removing every row destroys all items, so the four root pointers are set again right
        // below.
        model_->removeRows(0, model_->rowCount());
        contactsRoot_ = AddNode(nullptr, LoadStr(Str::TreeContactsRoot), tiContactsRoot, tiSelectedGroup, false);
        alphabetRoot_ = showAlphabet_ ? AddNode(nullptr, LoadStr(Str::TreeAlphabetRoot), tiAlphabetRoot,
                                                tiAlphabetRoot, false)
                                      : nullptr;
        memosRoot_ = AddNode(nullptr, LoadStr(Str::TreeMemosRoot), tiMemosRoot, tiSelectedGroup, false);
        tasksRoot_ = AddNode(nullptr, LoadStr(Str::TreeTasksRoot), tiTasksRoot, tiSelectedGroup, false);

        // With the alphabet off, alphabetRoot_ is null and this returns at once.
        BuildAlphabetBranch();
        BuildGroupNodes(contactsRoot_, TrimmedGroups(lists_.contacts), tiContactGroup);
        BuildGroupNodes(memosRoot_, TrimmedGroups(lists_.memos), tiMemoGroup);
        BuildGroupNodes(tasksRoot_, TrimmedGroups(lists_.tasks), tiTaskGroup);
        // Stored groups come after the records' groups, so they only add the nodes still missing,
        // such as groups that no record uses.
        AddGroupsFromText(Groups_stg);
        expand(contactsRoot_->index());
        building_ = false;
    }
    emit groupsChanged();
    // The model was refilled while signals were blocked. Clearing the current index first makes
    // selecting the contacts root a real change, so OnCurrentChanged runs with building_ false and
    // emits nodeSelected and captionChanged.
    setCurrentIndex(QModelIndex());
    SelectNode(contactsRoot_->index());
}

void GroupTree::FindTreeRoots() {
    // Roots are identified by their kind role, not their row. A missing root stays null, and if
    // two rows share a kind the later one wins.
    contactsRoot_ = alphabetRoot_ = memosRoot_ = tasksRoot_ = nullptr;
    for (int i = 0; i < model_->rowCount(); ++i) {
        QStandardItem* item = model_->item(i);
        switch (item->data(kImageRole).toInt()) {
            case tiContactsRoot: contactsRoot_ = item; break;
            case tiAlphabetRoot: alphabetRoot_ = item; break;
            case tiMemosRoot: memosRoot_ = item; break;
            case tiTasksRoot: tasksRoot_ = item; break;
            default: break;
        }
    }
}

void GroupTree::BuildAlphabetBranch() {
    if (!alphabetRoot_) return;
    // A letter is one character: a table of the 256 per part tells which
    // occur, and the parts of a long list are read on several cores.
    const size_t n = lists_.contacts ? lists_.contacts->Count() : 0;
    // With no contact list n is 0, no part records a letter, and the branch ends up empty.
    std::vector<std::array<bool, 256>> occurs(PartCount(n));
    InParts(n, [&](size_t begin, size_t end, size_t part) {
        for (size_t i = begin; i < end; ++i) {
            const std::string letter = GetAlphabetLetter((*lists_.contacts)[i]->fio, allLetters_);
            // Only the first byte of the letter is recorded, as an index into the 256-entry table.
            if (!letter.empty()) occurs[part][static_cast<unsigned char>(letter[0])] = true;
        }
    });
    StringList letters;
    // A byte value counts when any part saw it. The ascending scan yields each value once, and
    // SortUnique then puts them in group order.
    for (int c = 0; c < 256; ++c)
        if (std::any_of(occurs.begin(), occurs.end(), [c](const auto& o) { return o[static_cast<size_t>(c)]; }))
            letters.push_back(std::string(1, static_cast<char>(c)));
    SortUnique(letters);
    StringList current;
    for (int i = 0; i < alphabetRoot_->rowCount(); ++i)
        current.push_back(alphabetRoot_->child(i)->data(kTextRole).toByteArray().toStdString());
    // When the letters have not changed, no row is removed, so the current node and its signals
    // are untouched.
    if (current == letters) return;  // keeps a selected letter selected

    const QModelIndex selected = currentIndex();
    const bool letterSelected = selected.isValid() && selected.parent() == alphabetRoot_->index();
    // The letter is remembered by text, because removing the rows destroys its index.
    const std::string selectedLetter = letterSelected ? NodeText(selected) : std::string();
    {
        const QSignalBlocker block(selectionModel());
        alphabetRoot_->removeRows(0, alphabetRoot_->rowCount());
        for (const std::string& letter : letters) AddNode(alphabetRoot_, letter, tiLetter, tiSelectedLetter, false);
    }
    if (!letterSelected) return;
    // The selected letter went with the rebuild: select it again, or the
    // alphabet root when the names no longer give it.
    setCurrentIndex(QModelIndex());
    // If the letter no longer occurs, the alphabet root is selected instead.
    QModelIndex again = alphabetRoot_->index();
    for (int i = 0; i < alphabetRoot_->rowCount(); ++i)
        if (NodeText(alphabetRoot_->child(i)->index()) == selectedLetter) again = alphabetRoot_->child(i)->index();
    SelectNode(again);
}

void GroupTree::BuildGroupNodes(QStandardItem* root, const StringList& groups, int image) {
    StringList paths = groups;
    SortUnique(paths);
    // A kind whose records name no group still gets the default group, so every root has at least
    // one child.
    if (paths.empty()) paths.push_back(LoadStr(Str::TreeDefaultGroup));
    for (const std::string& path : paths) EnsureNodePath(root, path, image);
}

void GroupTree::AddGroupsFromText(std::string_view text) {
    StringList lists[3];
    // Text that does not split into exactly three lists is ignored as a whole.
    if (!SplitGroupsText(text, lists[0], lists[1], lists[2])) return;
    const TGroupKind kinds[] = {TGroupKind::Contacts, TGroupKind::Memos, TGroupKind::Tasks};
    for (int k = 0; k < 3; ++k) {
        QStandardItem* root = RootOf(kinds[k]);
        if (!root) continue;
        for (const std::string& path : lists[k]) {
            // Only the ends of the whole path are trimmed; the spaces around inner segments stay.
            // Entries that are empty after trimming are skipped.
            const std::string trimmed = Trim(path);
            if (!trimmed.empty()) EnsureNodePath(root, trimmed, GroupImage(kinds[k]));
        }
    }
}

StringList GroupTree::GetGroupPaths(TGroupKind kind) const {
    StringList out;
    QStandardItem* root = RootOf(kind);
    if (!root) return out;
    // Depth-first, each parent before its children, with paths relative to the root. Work with a
    // child Team gives "Work" and then "Work\Team". The root itself is not listed.
    std::function<void(QStandardItem*, const std::string&)> walk = [&](QStandardItem* node,
                                                                       const std::string& prefix) {
        for (int i = 0; i < node->rowCount(); ++i) {
            QStandardItem* child = node->child(i);
            const std::string path = prefix + child->data(kTextRole).toByteArray().toStdString();
            out.push_back(path);
            walk(child, path + "\\");
        }
    };
    walk(root, "");
    return out;
}

StringList GroupTree::GetGroupNames(TGroupKind kind) const {
    StringList names;
    for (const std::string& path : GetGroupPaths(kind)) {
        const size_t slash = path.rfind('\\');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // Contact names are trimmed and the others are not. Equal names under different parents
        // all appear.
        names.push_back(kind == TGroupKind::Contacts ? Trim(name) : name);
    }
    return names;
}

std::string GroupTree::GetGroupsText() const {
    // The order contacts, memos, tasks matches the one SplitGroupsText reads back.
    return MakeGroupsText(GetGroupPaths(TGroupKind::Contacts), GetGroupPaths(TGroupKind::Memos),
                          GetGroupPaths(TGroupKind::Tasks));
}

QModelIndex GroupTree::FindGroupNode(TGroupKind kind, std::string_view path) const {
    QStandardItem* node = RootOf(kind);
    // An empty path gives an invalid index, not the root.
    if (!node || path.empty()) return {};
    std::string_view rest = path;
    // Every segment must match a child exactly. A trailing backslash ends the walk, so "Work\"
    // finds Work.
    while (!rest.empty()) {
        QStandardItem* next = ChildNamed(node, SplitFirst(rest));
        if (!next) return {};
        node = next;
    }
    return node->index();
}

void GroupTree::SelectNode(const QModelIndex& node) {
    if (!node.isValid()) return;
    setCurrentIndex(node);
    scrollTo(node);
}

void GroupTree::OnCurrentChanged(const QModelIndex& current) {
    if (icons_) {
        // The selected node shows its selected image.
        if (QStandardItem* old = ItemOf(iconShownSelected_))
            old->setIcon(icons_(old->data(kImageRole).toInt()));
        if (QStandardItem* item = ItemOf(current)) item->setIcon(icons_(item->data(kSelectedImageRole).toInt()));
        iconShownSelected_ = current;
    }
    // During a build, or with no current node, only the icons change.
    if (building_ || !current.isValid()) return;
    const int image = NodeImage(current);
    // A root's path is empty; a letter sends its text instead of a path.
    emit nodeSelected(image, image == tiLetter ? NodeText(current) : NodePath(current));
    emit captionChanged(WindowCaption());
}

QString GroupTree::WindowCaption() const {
    const QModelIndex node = currentIndex();
    const std::string text = NodeText(node);
    // The contacts root, the alphabet root and an invalid index (-1) all take the default caption.
    switch (NodeImage(node)) {
        case tiContactGroup: return ToQ(Format(LoadStr(Str::TreeCaptionContactGroup), {text}));
        case tiLetter: return ToQ(Format(LoadStr(Str::TreeCaptionLetter), {text}));
        case tiMemosRoot: return ToQ(LoadStr(Str::TreeCaptionMemos));
        case tiMemoGroup: return ToQ(Format(LoadStr(Str::TreeCaptionMemoGroup), {text}));
        case tiTasksRoot: return ToQ(LoadStr(Str::TreeCaptionTasks));
        case tiTaskGroup: return ToQ(Format(LoadStr(Str::TreeCaptionTaskGroup), {text}));
        default: return ToQ(LoadStr(Str::TreeCaptionMain));
    }
}

// --- actions -----------------------------------------------------------------

namespace {
// Roots and groups map to their kind. The alphabet, letters and an invalid index (-1) have none.
std::optional<TGroupKind> KindOfImage(int image) {
    switch (image) {
        case tiContactsRoot:
        case tiContactGroup: return TGroupKind::Contacts;
        case tiMemosRoot:
        case tiMemoGroup: return TGroupKind::Memos;
        case tiTasksRoot:
        case tiTaskGroup: return TGroupKind::Tasks;
        default: return std::nullopt;
    }
}

template <class List>
bool PathInUse(const List* list, std::string_view path) {
    if (!list) return false;
    for (size_t i = 0; i < list->Count(); ++i) {
        std::string g = (*list)[i]->group;
        // The group is copied because RenameGroupPath rewrites in place. Renaming a path to itself
        // changes nothing but still reports a match for a group equal to the path or below it.
        if (RenameGroupPath(g, path, path)) return true;  // equal to the path or below it
    }
    return false;
}
}  // namespace

// Groups can be added under a root or a group of any kind, but not under the alphabet or a letter.
bool GroupTree::CanAddGroup() const { return KindOfImage(SelectedImage()).has_value(); }

bool GroupTree::CanDeleteGroup() const {
    const QModelIndex node = currentIndex();
    // Only leaf group nodes can be deleted.
    if (!IsGroupImage(NodeImage(node)) || model_->hasChildren(node)) return false;
    // The records decide, not what the list shows: a quick filter can empty
    // the list of a group that records still use.
    const std::string path = NodePath(node);
    switch (*KindOfImage(NodeImage(node))) {
        case TGroupKind::Contacts: return !PathInUse(lists_.contacts, path);
        case TGroupKind::Memos: return !PathInUse(lists_.memos, path);
        case TGroupKind::Tasks: return !PathInUse(lists_.tasks, path);
    }
    return false;
}

bool GroupTree::CanRenameGroup() const { return IsGroupImage(SelectedImage()); }

bool GroupTree::EmptyGroupItemVisible(bool ctrlDown, int contactListItems) const {
    const QModelIndex node = currentIndex();
    // Needs all four conditions: Ctrl held, a contact group, a non-empty list and no child groups.
    return ctrlDown && NodeImage(node) == tiContactGroup && contactListItems > 0 && !model_->hasChildren(node);
}

QModelIndex GroupTree::AddGroup() {
    const auto kind = KindOfImage(SelectedImage());
    if (!kind) return {};
    StringList names = GetGroupNames(*kind);
    // Plain byte order, which is the order binary_search expects with its default comparison.
    std::sort(names.begin(), names.end());
    // The first unused number wins. The names cover every level of the kind, so a name used
    // anywhere under that root is skipped. If the names for 1 and 2 exist, 3 is used. When 1 to
    // 9999 are all taken, nothing is added.
    for (int n = 1; n <= 9999; ++n) {
        const std::string name = Format(LoadStr(Str::TreeNewGroupName), {n});
        if (std::binary_search(names.begin(), names.end(), name)) continue;
        // Appended under the current node without sorting. The first rename sorts it into place
        // among its siblings.
        QStandardItem* item = AddNode(ItemOf(currentIndex()), name, GroupImage(*kind), tiSelectedGroup, true);
        SelectNode(item->index());
        edit(item->index());
        emit groupsChanged();
        return item->index();
    }
    return {};
}

void GroupTree::DeleteGroup() {
    // Checked again here, because the call may come from a key or menu that did not test first.
    if (!CanDeleteGroup()) return;
    const QModelIndex node = currentIndex();
    model_->removeRow(node.row(), node.parent());
    // The stored list is refreshed, or the next rebuild would bring the deleted group back.
    Groups_stg = GetGroupsText();
    emit groupsChanged();
}

void GroupTree::RenameGroup() {
    if (CanRenameGroup()) edit(currentIndex());
}

bool GroupTree::RenameNode(const QModelIndex& node, const QString& newText) {
    const int image = NodeImage(node);
    const auto kind = KindOfImage(image);
    if (!IsGroupImage(image) || !kind) return false;
    const std::string oldText = NodeText(node);
    const std::string oldPath = NodePath(node);

    // Checked on the text that will be kept, so "Home " beside "Home" is a
    // duplicate and not a second "Home" that merges both groups' records.
    const QString trimmedQ = newText.trimmed();
    // The label is the trimmed text converted to the code page. Converting it back and comparing
    // it with the trimmed Qt text shows whether any character was lost in that conversion.
    const std::string label = Trim(FromQ(newText));
    const bool unmappable = ToQ(label) != trimmedQ;
    StringList siblings;
    const QModelIndex parent = node.parent();
    for (int i = 0; i < model_->rowCount(parent); ++i)
        if (i != node.row()) siblings.push_back(NodeText(model_->index(i, 0, parent)));

    switch (CheckGroupLabel(label, oldText, siblings, unmappable)) {
        case TLabelCheck::Unchanged: return true;
        case TLabelCheck::Ok: break;
        // Every refusal beeps and leaves the node and the records unchanged; Unchanged returns
        // true without any signal.
        default: Beep(); return false;
    }
    QStandardItem* item = ItemOf(node);
    item->setText(ToQ(label));
    item->setData(QByteArray::fromStdString(label), kTextRole);
    // Read after the byte text is replaced, because NodePath builds the path from kTextRole.
    const std::string newPath = NodePath(item->index());
    // Records in subgroups follow as well, since paths below oldPath are rewritten too. The signal
    // is sent only when at least one record changed.
    if (RenameGroupPaths(lists_, *kind, oldPath, newPath) > 0) emit recordGroupsRenamed(*kind);
    // Keep the stored list in step, or a rebuild would bring the old name
    // back as an empty group.
    Groups_stg = GetGroupsText();
    if (QStandardItem* p = item->parent()) {
        // Siblings in the order the rest of the tree uses; a sort keeps the
        // selection and the open label editor on their node.
        p->sortChildren(0);
    }
    // After the sort the node may sit in another row; selecting it scrolls it back into view.
    SelectNode(item->index());
    emit dataModified();
    emit groupsChanged();
    emit captionChanged(WindowCaption());
    return true;
}

void GroupTree::ResetGroupTree(bool keepGroups) {
    // Without keepGroups the stored list is emptied, so the rebuild keeps only the groups the
    // records name, plus each kind's default group.
    Groups_stg = keepGroups ? GetGroupsText() : std::string();
    BuildGroupTree();
}

void GroupTree::GroupHeaderSectionClick(bool ctrlDown) { ResetGroupTree(!ctrlDown); }

void GroupTree::GoToAlphabetTreeItem() {
    if (!alphabetRoot_) return;
    // Toggles: an open alphabet is closed and the contacts root is selected; otherwise the
    // alphabet root is selected and opened.
    if (isExpanded(alphabetRoot_->index())) {
        SelectNode(contactsRoot_->index());
        collapse(alphabetRoot_->index());
        expand(contactsRoot_->index());
    } else {
        SelectNode(alphabetRoot_->index());
        expand(alphabetRoot_->index());
    }
}

void GroupTree::Beep() { QApplication::beep(); }

void GroupTree::keyPressEvent(QKeyEvent* event) {
    // F2 ignores modifiers such as the keypad flag and refuses only Shift, Ctrl and Alt. F5 below
    // requires no modifier at all.
    const bool plain = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
    if (event->key() == Qt::Key_F2 && plain) {
        RenameGroup();
        return;
    }
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        BuildGroupTree();
        return;
    }
    // Escape is consumed even without a contacts root, so it never reaches the base view.
    if (event->key() == Qt::Key_Escape) {
        if (contactsRoot_) SelectNode(contactsRoot_->index());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

// ------------------------------------------------------------ drag and drop

namespace {
constexpr char kViewDragMimeType[] = "application/x-kvarnel-view-drag";

// Made once per run; a drop from another process cannot know it.
const QByteArray& RunDragToken() {
    // A fresh UUID each run. Drag data from another process carries a different token and is
    // refused.
    static const QByteArray token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    return token;
}
}  // namespace

QMimeData* NewViewDragData(const QString& source) {
    auto* data = new QMimeData;
    // The layout is the token, a newline, then the source in UTF-8. The UUID text holds no
    // newline, so the first newline is always the separator.
    data->setData(kViewDragMimeType, RunDragToken() + '\n' + source.toUtf8());
    return data;
}

QString ViewDragSource(const QMimeData* data) {
    if (!data || !data->hasFormat(kViewDragMimeType)) return {};
    const QByteArray bytes = data->data(kViewDragMimeType);
    const qsizetype cut = bytes.indexOf('\n');
    // No newline, or a different token, makes the data foreign, and it gives an empty source.
    if (cut < 0 || bytes.left(cut) != RunDragToken()) return {};
    return QString::fromUtf8(bytes.mid(cut + 1));
}

void GroupTree::startDrag(Qt::DropActions) {
    // Roots, the alphabet and letters are never dragged.
    const int image = SelectedImage();
    // The supported actions passed by the view are not used; only a move is offered.
    if (image != tiContactGroup && image != tiMemoGroup && image != tiTaskGroup) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(NewViewDragData(QStringLiteral("tree")));
    // exec runs the drag to its end before returning.
    drag->exec(Qt::MoveAction);
}

void GroupTree::dragEnterEvent(QDragEnterEvent* event) {
    // Entry is accepted only when a handler is set and the drag is the program's own; each move is
    // then judged on its own.
    if (DropHandler && !ViewDragSource(event->mimeData()).isEmpty()) event->acceptProposedAction();
    else event->ignore();
}

void GroupTree::dragMoveEvent(QDragMoveEvent* event) {
    const QString source = ViewDragSource(event->mimeData());
    const QModelIndex node = indexAt(event->position().toPoint());
    // The handler is asked with drop false for the node under the cursor.
    if (DropHandler && !source.isEmpty() && node.isValid() && DropHandler(source, node, false)) {
        event->setDropAction(Qt::MoveAction);
        // Accepting with the node's rectangle lets Qt keep the answer while the cursor stays
        // inside it; ignoring with it does the same for a refusal. An invalid node gives an empty
        // rectangle.
        event->accept(visualRect(node));
    } else {
        event->ignore(visualRect(node));
    }
}

void GroupTree::dropEvent(QDropEvent* event) {
    const QString source = ViewDragSource(event->mimeData());
    const QModelIndex node = indexAt(event->position().toPoint());
    // Asked again with drop false, since a drop can arrive where no move was judged. A refusal
    // ignores the drop before the handler acts.
    if (!DropHandler || source.isEmpty() || !node.isValid() || !DropHandler(source, node, false)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The drop is accepted before the handler carries it out with drop true.
    DropHandler(source, node, true);
}

}  // namespace kv
