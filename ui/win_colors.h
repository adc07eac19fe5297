#pragma once
// Colours as the settings file keeps them: $00BBGGRR, or a system colour
// written as $80000000 plus the system colour's index (the list's default
// "window" colour is $80000005).  System colours are read from the desktop's
// palette when they are used, so a dark theme stays readable.
#include <QColor>

class QPalette;

namespace kv {

constexpr int kSystemColorFlag = static_cast<int>(0x80000000u);
constexpr int kSysColorWindow = static_cast<int>(0x80000005u);
constexpr int kSysColorBtnText = static_cast<int>(0x80000012u);

inline bool IsSystemColor(int value) { return (static_cast<unsigned>(value) & 0xFF000000u) == 0x80000000u; }

// The palette colour standing in for system colour `index` (0..30); black
// for an index no system colour has.
QColor SystemColor(int index, const QPalette& palette);
// A stored colour value to a QColor; system colours from `palette`.
QColor WinColorToQColor(int value, const QPalette& palette);
// The same with the application's palette.
QColor WinColorToQColor(int value);
// $00BBGGRR of a colour.
int QColorToWinColor(const QColor& color);

}  // namespace kv
