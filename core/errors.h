#pragma once
#include <stdexcept>
#include <string>

namespace kv {

// Base of the program's exceptions.  what() is Windows-1251 text, ready for a
// message box after conversion at the UI edge.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace kv
