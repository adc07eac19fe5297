#pragma once
// Menus filled from a list of texts: recent numbers, addresses and links,
// the clipboard history.
#include <QIcon>
#include <functional>

#include "core/strlist.h"

class QMenu;

namespace kv {

enum FillMenuFlags {
    kFillFirstIsDefault = 1,  // the first item is the default (bold) one
    kFillFileNameOnly = 2,    // show only the file-name part of each entry
    kFillNoExtension = 4,     // without the extension of the entry's file name
};

// Replaces the menu's items: "(нет)" disabled for an empty list, else one
// item per entry up to and including lastIndex; an item's data is its index.
void FillMenuFromStrings(const StringList& entries, QMenu* menu, int flags, int lastIndex,
                         const QIcon& image, const QIcon& defaultImage,
                         const std::function<void(int index)>& onClick);
void ClearMenuItems(QMenu* menu);

}  // namespace kv
