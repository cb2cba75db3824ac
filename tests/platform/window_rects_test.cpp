// SPDX-License-Identifier: MIT
// Window rectangles that reach past the ends of int, as the real API gives
// them: a window's right and bottom edges are held at INT_MAX when it is
// made, screen positions add modulo 2^32, and a client area whose edges that
// sum puts in reverse order is empty along that axis. The same tests run on
// the real API, where these values were measured.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>

#include "tests/support/surfaces.h"

namespace {

using kvrn::test::Window;
using Rect = std::array<LONG, 4>;
using Point = std::array<LONG, 2>;

// Tags for the parent windows that the test builds once before its loop. none stands for a null
// parent, so the window under test is top-level; a new tag needs its window and its line in
// parent_of.
enum class Parent { none, at_origin, right_down, left_up, near_limits, tall_child };

// One window to create and the two rectangles expected of it. Both are in the order left, top,
// right, bottom, which the loop relies on when it takes corners by index.
struct Case {
  const char* name;
  Parent parent;
  int x, y, width, height;
  Rect client;  // GetClientRect
  Rect window;  // GetWindowRect
};

// The screen's coordinates of a point of the client area, as the test's
// expectation: the window's top-left corner plus the point, modulo 2^32.
Point on_screen(const Rect& window, LONG x, LONG y) {
  // The sum is taken in unsigned arithmetic because signed overflow is undefined. With a left edge
  // of INT_MIN + 5 and x = INT_MAX, 2147483653 + 2147483647 = 4294967300, which modulo 2^32 is 4,
  // the right edge that case expects.
  return {static_cast<LONG>(static_cast<uint32_t>(window[0]) + static_cast<uint32_t>(x)),
          static_cast<LONG>(static_cast<uint32_t>(window[1]) + static_cast<uint32_t>(y))};
}

TEST(Windows, RectanglesPastTheIntLimitsAreHeldAtIntMax) {
  const Window at_origin(0, 0, 300, 200);
  const Window right_down(100, 50, 300, 200);
  const Window left_up(-100, -50, 300, 200);
  // The right edge would be INT_MAX + 90 and is held at INT_MAX, so this parent is 10 wide, as the
  // table's fourth case checks for the same numbers.
  const Window near_limits(INT_MAX - 10, INT_MIN + 5, 100, 30);
  // Takes right_down's handle, so it must be declared after it. Its own bottom is held at INT_MAX
  // and the parent's 50 is then added, so on the screen it wraps to INT_MIN + 49.
  const Window tall_child(10, 10, 100, INT_MAX, right_down.get());
  auto parent_of = [&](Parent parent) -> HWND {
    switch (parent) {
      case Parent::none: return nullptr;
      case Parent::at_origin: return at_origin.get();
      case Parent::right_down: return right_down.get();
      case Parent::left_up: return left_up.get();
      case Parent::near_limits: return near_limits.get();
      case Parent::tall_child: return tall_child.get();
    }
    // Reached only by a value outside the enumerators. The switch has no default, so that a
    // compiler can warn when a new enumerator is not handled.
    return nullptr;
  };
  constexpr LONG kMax = INT_MAX, kMin = INT_MIN;
  // Expected values come from three steps per axis: hold position plus size at INT_MAX, add the
  // parent's origin modulo 2^32, then take the difference, or 0 if the edges are reversed. For x =
  // INT_MAX - 10 and width 100 under a parent at 100, the edges INT_MAX - 10 and INT_MAX become
  // INT_MIN + 89 and INT_MIN + 99, so the width is 10.
  const Case cases[] = {
      {"child 100 x INT_MAX at (10, 10)", Parent::at_origin, 10, 10, 100, kMax,
       {0, 0, 100, kMax - 10}, {10, 10, 110, kMax}},
      {"top-level 100 x INT_MAX at (10, 10)", Parent::none, 10, 10, 100, kMax,
       {0, 0, 100, kMax - 10}, {10, 10, 110, kMax}},
      {"top-level INT_MAX x 100 at (10, 10)", Parent::none, 10, 10, kMax, 100,
       {0, 0, kMax - 10, 100}, {10, 10, kMax, 110}},
      {"top-level near INT_MAX and INT_MIN", Parent::none, kMax - 10, kMin + 5, 100, 30,
       {0, 0, 10, 30}, {kMax - 10, kMin + 5, kMax, kMin + 35}},
      {"top-level whose sum of position and size is past INT_MAX", Parent::none, 1000000000,
       1000000000, 1500000000, 1500000000, {0, 0, 1147483647, 1147483647},
       {1000000000, 1000000000, kMax, kMax}},
      {"top-level INT_MAX x INT_MAX from (-10, -10), not held", Parent::none, -10, -10, kMax, kMax,
       {0, 0, kMax, kMax}, {-10, -10, kMax - 10, kMax - 10}},
      {"top-level INT_MAX wide from near INT_MIN", Parent::none, kMin + 5, 0, kMax, 10,
       {0, 0, kMax, 10}, {kMin + 5, 0, 4, 10}},
      {"top-level 1 x 1 at INT_MAX", Parent::none, kMax, kMax, 1, 1, {0, 0, 0, 0},
       {kMax, kMax, kMax, kMax}},
      {"negative size", Parent::none, 10, 10, -5, -5, {0, 0, 0, 0}, {10, 10, 10, 10}},
      {"child 100 x INT_MAX, parent at (100, 50): bottom wraps on the screen",
       Parent::right_down, 10, 10, 100, kMax, {0, 0, 100, 0}, {110, 60, 210, kMin + 49}},
      {"child 100 x INT_MAX, parent at (-100, -50)", Parent::left_up, 10, 10, 100, kMax,
       {0, 0, 100, kMax - 10}, {-90, -40, 10, kMax - 50}},
      {"child whose screen bottom is INT_MAX", Parent::right_down, 10, kMax - 60, 5, 10,
       {0, 0, 5, 10}, {110, kMax - 10, 115, kMax}},
      {"child whose screen bottom is one past INT_MAX", Parent::right_down, 10, kMax - 59, 5, 10,
       {0, 0, 5, 0}, {110, kMax - 9, 115, kMin}},
      {"child held at INT_MAX, both edges wrap on the screen", Parent::right_down, kMax - 10,
       kMax - 5, 100, 30, {0, 0, 10, 5}, {kMin + 89, kMin + 44, kMin + 99, kMin + 49}},
      {"child whose screen left wraps below INT_MIN and right does not", Parent::left_up, kMin + 5,
       0, kMax, 10, {0, 0, 0, 10}, {kMax - 94, -50, -96, -40}},
      {"child whose screen top alone wraps below INT_MIN", Parent::left_up, -2147483600,
       -2147483600, 10, 10, {0, 0, 10, 0}, {kMax - 51, kMax - 1, kMax - 41, kMin + 8}},
      {"child of a window near INT_MAX and INT_MIN", Parent::near_limits, 20, -10, 5, 5,
       {0, 0, 5, 0}, {kMin + 9, kMax - 4, kMin + 14, kMin}},
      {"child of a wrapped window, not wrapped itself", Parent::tall_child, 5, 5, 10, 10,
       {0, 0, 10, 10}, {115, 65, 125, 75}},
      {"child of a wrapped window, both edges wrap", Parent::tall_child, 5, 2147483600, 10, 10,
       {0, 0, 10, 10}, {115, kMin + 12, 125, kMin + 22}},
      {"child of a wrapped window, bottom wraps", Parent::tall_child, 5, 5, 10, kMax,
       {0, 0, 10, 0}, {115, 65, 125, kMin + 59}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Window window(c.x, c.y, c.width, c.height, parent_of(c.parent));
    ASSERT_NE(window.get(), nullptr);
    // The expected client rectangles start at 0, 0, so a call that succeeds without writing cannot
    // match these values.
    RECT rect{-1, -1, -1, -1};
    ASSERT_TRUE(GetClientRect(window.get(), &rect));
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((Rect{rect.left, rect.top, rect.right, rect.bottom}), c.client);
    ASSERT_TRUE(GetWindowRect(window.get(), &rect));
    EXPECT_EQ((Rect{rect.left, rect.top, rect.right, rect.bottom}), c.window);
    // The point conversions agree with both rectangles.
    POINT point{0, 0};
    ASSERT_TRUE(ClientToScreen(window.get(), &point));
    EXPECT_EQ((Point{point.x, point.y}), on_screen(c.window, 0, 0));
    // The corner comes from the client size, not from the window's right and bottom. Where an axis
    // is empty the two differ: for the child whose bottom wraps under (100, 50), the point (100,
    // 0) maps to (210, 60) although the window's bottom is INT_MIN + 49.
    point = {c.client[2], c.client[3]};
    ASSERT_TRUE(ClientToScreen(window.get(), &point));
    EXPECT_EQ((Point{point.x, point.y}), on_screen(c.window, c.client[2], c.client[3]));
    // The way back: the window's screen corner must give the client origin, also where that corner
    // was itself reached by wrapping.
    point = {c.window[0], c.window[1]};
    ASSERT_TRUE(ScreenToClient(window.get(), &point));
    EXPECT_EQ((Point{point.x, point.y}), (Point{0, 0}));
  }
}

}  // namespace
