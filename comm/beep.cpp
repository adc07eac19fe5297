#include "comm/beep.h"

#include <QApplication>

namespace kv {

namespace {
std::function<void()>& Hook() {
    static std::function<void()> hook;
    return hook;
}
}  // namespace

void CommBeep() {
    if (Hook()) Hook()();
    else QApplication::beep();
}

void SetCommBeepHook(std::function<void()> hook) { Hook() = std::move(hook); }

}  // namespace kv
