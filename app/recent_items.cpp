/*
 * Clears a menu and fills it with one action per text entry, optionally cut down to the file name
 * without its extension. Each action is wired to a callback that receives the entry's index.
 */
#include "app/recent_items.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "core/text1251.h"
#include "kv_strings.h"
#include "ui/qstr.h"

namespace kv {

void ClearMenuItems(QMenu* menu) {
    for (QAction* a : menu->actions()) {
        menu->removeAction(a);
        // Only actions the menu owns are freed; actions owned by another object are just removed.
        if (a->parent() == menu) delete a;
    }
}

void FillMenuFromStrings(const StringList& entries, QMenu* menu, int flags, int lastIndex,
                         const QIcon& image, const QIcon& defaultImage,
                         const std::function<void(int index)>& onClick) {
    ClearMenuItems(menu);
    if (entries.empty()) {
        menu->addAction(ToQ(LoadStr(Str::MainEmptyMenuItem)))->setEnabled(false);
        return;
    }
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        QString caption = ToQ(Trim(entries[i]));
        // Entries are file names in the stored (Windows) form as often as not.
        const int nameStart = std::max(caption.lastIndexOf('\\'), caption.lastIndexOf('/')) + 1;
        if (flags & kFillNoExtension) {
            const int dot = caption.lastIndexOf('.');
            // dot > nameStart keeps a name such as .profile whole and ignores dots in folder
            // names, so a.b.txt becomes a.b.
            if (dot > nameStart) caption.truncate(dot);
        }
        if (flags & kFillFileNameOnly) caption = caption.mid(nameStart);
        const bool isDefault = i == 0 && (flags & kFillFirstIsDefault);
        QAction* item = menu->addAction(isDefault ? defaultImage : image, caption);
        item->setData(i);
        if (isDefault) menu->setDefaultAction(item);
        if (onClick) QObject::connect(item, &QAction::triggered, menu, [onClick, i] { onClick(i); });
        // A negative or too-large lastIndex never matches, so every entry gets an item.
        if (i == lastIndex) break;
    }
}

}  // namespace kv
