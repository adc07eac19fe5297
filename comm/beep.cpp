/*
 * Plays the desktop's alert sound through the application's beep.
 */
#include "comm/beep.h"

#include <QApplication>

namespace kv {

void DesktopBeep() { QApplication::beep(); }

}  // namespace kv
