#pragma once
// Format in the class library's dialect: %s %d %u %x %X %f %e %g %n %m %p %%,
// with optional index ("%1:s"), '-' left alignment, width and precision, '*'
// taking them from the arguments.  For %d/%u/%x the precision pads with zeros
// ("%.2d" -> "05", "%4.4d" -> "0042"); for %s it cuts the text.  Arguments are
// given as a braced list: Format("%s-%d", {name, 5}).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/packed_text.h"

namespace kv {

class FormatArg {
public:
    enum class Kind { Int, Double, String };
    FormatArg(int v) : kind_(Kind::Int), i_(v) {}
    FormatArg(unsigned v) : kind_(Kind::Int), i_(v) {}
    FormatArg(long v) : kind_(Kind::Int), i_(v) {}
    FormatArg(unsigned long v) : kind_(Kind::Int), i_(static_cast<int64_t>(v)) {}
    FormatArg(long long v) : kind_(Kind::Int), i_(v) {}
    FormatArg(unsigned long long v) : kind_(Kind::Int), i_(static_cast<int64_t>(v)) {}
    FormatArg(double v) : kind_(Kind::Double), d_(v) {}
    FormatArg(const char* v) : kind_(Kind::String), s_(v ? v : "") {}
    FormatArg(std::string_view v) : kind_(Kind::String), s_(v) {}
    FormatArg(const std::string& v) : kind_(Kind::String), s_(v) {}
    FormatArg(const PackedText& v) : kind_(Kind::String), s_(v.view()) {}
    Kind kind() const { return kind_; }
    int64_t i() const { return i_; }
    double d() const { return d_; }
    std::string_view s() const { return s_; }

private:
    Kind kind_;
    int64_t i_ = 0;
    double d_ = 0;
    std::string_view s_;
};

// Raised for a pattern that does not fit its arguments.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args = {});

// Number texts.
std::string IntToStr(int64_t v);
std::string IntToHex(uint64_t v, int digits);
// Strict decimal parse with an optional sign and '$' hex; false on anything else.
bool TryStrToInt(std::string_view s, int& out);
int StrToIntDef(std::string_view s, int def);

}  // namespace kv
