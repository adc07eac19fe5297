#pragma once
// The main window started on a data folder of chosen records, its commands
// run as the menu runs them, and its modal editors answered in-process.
#include <QAction>
#include <QApplication>
#include <QMenu>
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

// Runs a command as its menu would: the enabling rules first, and nothing
// when the command is off.  False when it was off.
inline bool Run(kv::TMainZtForm& w, kv::Cmd cmd) {
    emit w.Menu(kv::MenuId::EditMenu)->aboutToShow();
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
