// SPDX-License-Identifier: MIT
// Windows as rectangles: frameless top-level windows, whose client area is
// the whole window rectangle at a screen position, and child windows at a
// position of their parent's client area. Any style without WS_CHILD makes a
// frameless top-level window. Class names need no registration. Nothing is
// shown on a screen; the windows exist for their geometry.
//
// As on the platform, a window's right and bottom edges are held at INT_MAX
// when it is made, and its position on the screen is the sum of its own and
// its parents' positions modulo 2^32; where that sum takes one edge of the
// window past an end of int and not the other, the client area is empty
// along that axis.
#include <algorithm>
#include <cstdint>
#include <mutex>

#include "KVRNimage/platform/soft/objects.h"
#include "KVRNimage/platform/soft/trace.h"
#include "KVRNimage/platform/soft/win32_api.h"

using kvrn::soft::detail::begin_call;

namespace kvrn::soft {

namespace {

// The default width of a vertical and height of a horizontal scroll bar.
constexpr int default_scroll_bar = 17;

// Window coordinates add and subtract modulo 2^32, as the platform's do: the
// unsigned sum is defined for every pair, and its conversion back is too.
LONG wrapping_add(LONG a, LONG b) {
  return static_cast<LONG>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
LONG wrapping_sub(LONG a, LONG b) {
  return static_cast<LONG>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// The far edge of a window from `start` that is `size` long. A negative size
// makes an empty window, and an edge past INT_MAX is held there.
LONG far_edge(LONG start, int size) {
  return static_cast<LONG>(std::min<int64_t>(int64_t{start} + std::max(size, 0), INT32_MAX));
}

// The client area's size along one axis, for a window from `start` to `end`
// in a parent whose client area is at `origin` on the screen: the window's
// size, unless its edges, moved onto the screen, wrap around into reverse
// order. end - start cannot overflow, since end is held at INT_MAX.
LONG client_size(LONG start, LONG end, LONG origin) {
  return wrapping_add(start, origin) <= wrapping_add(end, origin) ? end - start : 0;
}

// The screen position of a window's client area, which is its top-left corner.
POINT client_origin(Objects& objects, const Window& window) {
  POINT origin{window.rect.left, window.rect.top};
  for (auto parent = objects.find<Window>(window.parent); parent;
       parent = objects.find<Window>(parent->parent)) {
    origin.x = wrapping_add(origin.x, parent->rect.left);
    origin.y = wrapping_add(origin.y, parent->rect.top);
  }
  return origin;
}

void destroy_tree(Objects& objects, Handle handle) {
  for (Handle child : objects.children_of(handle)) destroy_tree(objects, child);
  objects.remove(handle);
}

// Runs `use` on the window under the table's lock; false for no window.
template <typename Use>
BOOL with_window(HWND handle, Use use) {
  Objects& objects = Objects::instance();
  std::lock_guard lock(objects.lock());
  auto window = objects.find<Window>(handle_of(handle));
  if (!window) return FALSE;
  use(objects, *window);
  return TRUE;
}

}  // namespace

HWND CreateWindowExA(DWORD, LPCSTR, LPCSTR, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU, HINSTANCE, LPVOID) {
  if (begin_call(Op::CreateWindowExA, {static_cast<int64_t>(style), x, y, width, height}))
    return nullptr;
  Objects& objects = Objects::instance();
  std::lock_guard lock(objects.lock());
  const bool child = (style & WS_CHILD) != 0;
  if (parent && !objects.find<Window>(handle_of(parent))) return nullptr;
  if (child && !parent) return nullptr;  // a child window needs its parent
  auto window = std::make_shared<Window>();
  // A top-level window with an owner is still placed on the screen.
  window->parent = child ? handle_of(parent) : 0;
  window->rect = {x, y, far_edge(x, width), far_edge(y, height)};
  POINT origin{0, 0};
  if (auto above = objects.find<Window>(window->parent)) origin = client_origin(objects, *above);
  window->client = {0, 0, client_size(window->rect.left, window->rect.right, origin.x),
                    client_size(window->rect.top, window->rect.bottom, origin.y)};
  return kvrn::soft::as_handle<HWND>(objects.add(std::move(window)));
}

BOOL DestroyWindow(HWND handle) {
  if (begin_call(Op::DestroyWindow, {})) return FALSE;
  Objects& objects = Objects::instance();
  std::lock_guard lock(objects.lock());
  if (!objects.find<Window>(handle_of(handle))) return FALSE;
  // Child windows go with their parent.
  destroy_tree(objects, handle_of(handle));
  return TRUE;
}

BOOL GetClientRect(HWND handle, LPRECT rect) {
  if (begin_call(Op::GetClientRect, {})) return FALSE;
  if (!rect) return FALSE;
  return with_window(handle, [rect](Objects&, const Window& window) { *rect = window.client; });
}

BOOL GetWindowRect(HWND handle, LPRECT rect) {
  if (begin_call(Op::GetWindowRect, {})) return FALSE;
  if (!rect) return FALSE;
  return with_window(handle, [rect](Objects& objects, const Window& window) {
    const POINT origin = client_origin(objects, window);
    *rect = {origin.x, origin.y, wrapping_add(origin.x, window.rect.right - window.rect.left),
             wrapping_add(origin.y, window.rect.bottom - window.rect.top)};
  });
}

BOOL ScreenToClient(HWND handle, LPPOINT point) {
  if (begin_call(Op::ScreenToClient, {point ? point->x : 0, point ? point->y : 0})) return FALSE;
  if (!point) return FALSE;
  return with_window(handle, [point](Objects& objects, const Window& window) {
    const POINT origin = client_origin(objects, window);
    point->x = wrapping_sub(point->x, origin.x);
    point->y = wrapping_sub(point->y, origin.y);
  });
}

BOOL ClientToScreen(HWND handle, LPPOINT point) {
  if (begin_call(Op::ClientToScreen, {point ? point->x : 0, point ? point->y : 0})) return FALSE;
  if (!point) return FALSE;
  return with_window(handle, [point](Objects& objects, const Window& window) {
    const POINT origin = client_origin(objects, window);
    point->x = wrapping_add(point->x, origin.x);
    point->y = wrapping_add(point->y, origin.y);
  });
}

int GetSystemMetrics(int index) {
  if (begin_call(Op::GetSystemMetrics, {index})) return 0;
  if (auto set = kvrn::soft::detail::system_metric(index)) return *set;
  // Of the metrics, only the scroll-bar sizes are provided; the others are 0.
  return index == SM_CXVSCROLL || index == SM_CYHSCROLL ? default_scroll_bar : 0;
}

}  // namespace kvrn::soft
