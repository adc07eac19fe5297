#pragma once
// The history windows take the look of the main window: its record lists'
// colours and, for their pop-up menus, the pictures of its commands.
#include "comm/history_form.h"

namespace kv {

class FeatureContext;

HistoryLook HistoryWindowLook(FeatureContext& w, HistoryMode mode);

}  // namespace kv
