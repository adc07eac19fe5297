/*
 * Turns a tool bar's buttons into a stored text and rebuilds a tool bar from such a text. Each
 * button becomes its action's name, and separators and unnamed actions become "-". The list is
 * joined as comma text and then Base64-encoded. Loading decodes the text and checks every name
 * before anything is cleared, so a rejected text leaves the tool bar as it was.
 */
#include "app/toolbar_layout.h"

#include <QAction>
#include <QByteArray>
#include <QToolBar>

namespace kv {

std::string EncodeToolbarLayout(const StringList& entries) {
    const std::string comma = GetCommaText(entries);
    return QByteArray::fromStdString(comma).toBase64().toStdString();
}

std::optional<StringList> DecodeToolbarLayout(const std::string& text) {
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    StringList entries = SetCommaText((*decoded).toStdString());
    // A list whose comma text comes back empty counts as holding no entries, the same as an empty
    // list.
    if (entries.empty() || GetCommaText(entries).empty()) return std::nullopt;
    return entries;
}

StringList ToolbarEntries(const QToolBar* toolbar) {
    StringList entries;
    for (QAction* a : toolbar->actions()) {
        const QString name = a->objectName();
        entries.push_back(a->isSeparator() || name.isEmpty() ? std::string("-") : name.toStdString());
    }
    return entries;
}

std::string SaveToolbarLayout(const QToolBar* toolbar) { return EncodeToolbarLayout(ToolbarEntries(toolbar)); }

void ClearToolbar(QToolBar* toolbar) {
    const auto actions = toolbar->actions();
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        toolbar->removeAction(*it);
        // Only separators owned by the tool bar are deleted; other actions are just detached and
        // stay with whoever made them.
        if ((*it)->isSeparator() && (*it)->parent() == toolbar) delete *it;
    }
}

bool LoadToolbarLayout(QToolBar* toolbar, const std::string& text, const ToolButtonSetup& setup,
                       const ToolbarActionCheck& check) {
    auto entries = DecodeToolbarLayout(text);
    if (!entries) return false;
    if (check)
        for (const auto& e : *entries)
            if (e != "-" && !check(e)) return false;
    ClearToolbar(toolbar);
    for (const auto& e : *entries) {
        // A name that setup cannot turn into an action still takes its place as a separator, so
        // the item count matches the entries.
        QAction* action = e == "-" ? nullptr : setup(e);
        if (action) toolbar->addAction(action);
        else toolbar->addSeparator();
    }
    return true;
}

}  // namespace kv
