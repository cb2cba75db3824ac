// SPDX-License-Identifier: MIT
// What every software platform operation does first: record itself for the
// test instruments and learn whether a test asked it to fail. Also the live
// object counts the operations keep.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

#include "KVRNimage/platform/soft/instrument.h"

namespace kvrn::soft::detail {

// Records the call on this thread's recorder, if any, and returns true when
// the call must fail.
bool begin_call(Op op, std::initializer_list<int64_t> args);

// The metric a test set on this thread, if any.
std::optional<int> system_metric(int index);

enum class Kind { DeviceContext, Bitmap, Brush, GlobalBlock };
void count_created(Kind kind);
void count_released(Kind kind);

}  // namespace kvrn::soft::detail
