#pragma once
// The main window started on a data folder of chosen records, its commands
// run as the menu runs them, and its modal editors answered in-process.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/commands.h"
#include "app/group_tree.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/record_lists.h"
#include "core/datafile.h"
#include "support/cp1251.h"
#include "support/when_modal.h"

namespace kvtest {

// desktop: what opens links, documents and programs; null for the desktop's own.
inline std::unique_ptr<kv::TMainZtForm> StartedWindow(const std::filesystem::path& folder,
                                                      kv::IShellOpen* desktop = nullptr) {
    auto w = std::make_unique<kv::TMainZtForm>(folder, kv::CreateMainData(), kv::WindowEnvironment{{}, {}, desktop});
    if (!w->FormCreate()) return nullptr;
    return w;
}

inline void SaveRecords(const std::filesystem::path& folder, kv::DataFileContents& c) {
    bool backup = false;
    kv::SaveDataFile(folder, kv::kDefaultDataFileKey, c, backup);
}

inline kv::TAddressRecord* AddContact(kv::DataFileContents& c, const char* fio, const char* group) {
    auto r = std::make_unique<kv::TAddressRecord>();
    r->fio = W(fio);
    r->group = W(group);
    return c.contacts.Add(std::move(r));
}

inline kv::TMemosRecord* AddMemo(kv::DataFileContents& c, const char* name, const char* group, const char* text) {
    auto r = std::make_unique<kv::TMemosRecord>();
    r->name = W(name);
    r->group = W(group);
    r->text = W(text);
    return c.memos.Add(std::move(r));
}

// The menus of the window, those of the menu bar (with their sub-menus)
// first, then the pop-up and drop-down menus.
inline QList<QMenu*> WindowMenus(kv::TMainZtForm& w) {
    QList<QMenu*> menus;
    std::function<void(const QList<QAction*>&)> collect = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions)
            if (QMenu* m = a->menu(); m && !menus.contains(m)) {
                menus << m;
                collect(m->actions());
            }
    };
    collect(w.menuBar()->actions());
    for (QMenu* m : w.findChildren<QMenu*>())
        if (!menus.contains(m)) menus << m;
    return menus;
}

// The menu a user opens to reach the command; null for a command no menu
// shows (reached by its keys).
inline QMenu* MenuOf(kv::TMainZtForm& w, kv::Cmd cmd) {
    for (QMenu* m : WindowMenus(w))
        if (m->actions().contains(w.Command(cmd))) return m;
    return nullptr;
}

// Opens a menu as the user does: the menus above a sub-menu open first.
inline void OpenMenu(QMenu* menu) {
    QList<QMenu*> chain;
    for (QMenu* m = menu; m; m = qobject_cast<QMenu*>(m->parentWidget())) chain.prepend(m);
    for (QMenu* m : chain) emit m->aboutToShow();
}

// Runs a command as a user reaches it: its own menu opens first (which
// brings the commands up to date); a command of no menu acts through its
// keys, as the state stands.  Nothing when the command is off: false then.
inline bool Run(kv::TMainZtForm& w, kv::Cmd cmd) {
    if (QMenu* menu = MenuOf(w, cmd)) OpenMenu(menu);
    QAction* a = w.Command(cmd);
    if (!a->isEnabled()) return false;
    a->trigger();
    return true;
}

// Selects a group node and, in its list, the records whose first column
// text is among `names` (all when empty).
inline void SelectNode(kv::TMainZtForm& w, const QModelIndex& node) {
    w.Tree().SelectNode(node);
}

inline int SelectRows(kv::TMainZtForm& w, int page, const QStringList& names = {}) {
    kv::RecordListView* view = w.Lists().View(page);
    view->clearSelection();
    int n = 0;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, page == kv::lpMemos ? 1 : 0);
        if (!names.isEmpty() && !names.contains(index.data().toString())) continue;
        view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        ++n;
    }
    return n;
}


inline QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace kvtest
