#pragma once
// The two conversions between core texts (Windows-1251 bytes) and Qt.
#include <QString>
#include <string>
#include <string_view>

#include "core/text1251.h"

namespace kv {

inline QString ToQ(std::string_view cp1251) {
    return QString::fromStdString(Cp1251ToUtf8(cp1251));
}

// A character Windows-1251 cannot hold becomes '?'.
inline std::string FromQ(const QString& text) {
    return Utf8ToCp1251(text.toStdString());
}

}  // namespace kv
