// How much the user has pressed in our windows: something another thread
// can read to tell whether the user did anything between two moments (a
// double click is two clicks with nothing in between).
#pragma once

#include <cstdint>

namespace pv {
// The key and button presses our windows have taken so far; safe to read
// from any thread.
std::uint64_t InputPresses();
}  // namespace pv
