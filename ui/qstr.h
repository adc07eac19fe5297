#pragma once
// The text conversions live beside the adapters that need them first; windows
// keep including them from here.
#include "platform/qstr.h"
