#pragma once
// Everything the main window keeps in the settings file, made from the one
// list of its keys (core/main_settings.inc).  Values that belong to controls
// (sizes, visibility, colours) are filled by the window before a save and
// applied by it after a load.  Colours are stored as $00BBGGRR, or as a
// system colour with the high bit set.
#include <map>
#include <string>

#include "core/strlist.h"

namespace kv {

struct MainSettings {
#define KV_SETTING(section, key, member, type, def, when, check) type member = def;
#include "core/main_settings.inc"

    // "Print" and "Details": the same flags.
    struct ShowFlags {
#define KV_SHOW_FLAG(key, def, when) bool key = def;
#include "core/main_settings.inc"
    };
#define KV_SETTING_FLAGS(section, member, readOnlyFlags) ShowFlags member;
#define KV_SETTING_NAMES(section, member) StringList member;
#include "core/main_settings.inc"

    // "ShortCuts": action name -> shortcut text, under "ShortCut." + name.
    std::map<std::string, std::string> ShortCuts;
};

}  // namespace kv
