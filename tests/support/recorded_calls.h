// SPDX-License-Identifier: MIT
// The software platform's recorded calls, as the tests print them.
#pragma once

#include <ostream>

#include "KVRNimage/platform/soft/instrument.h"

namespace kvrn::soft {
// Calls print as "BitBlt(0, -20, 100, 80, 0, 0, 13369376)" in failure messages.
inline void PrintTo(const Call& call, std::ostream* out) { *out << to_string(call); }
}  // namespace kvrn::soft
