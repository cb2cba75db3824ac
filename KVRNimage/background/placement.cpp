// SPDX-License-Identifier: MIT
#include "KVRNimage/background/placement.h"

namespace kvrn::background {

Extent client_size(HWND window) {
  // Zeroed first so that a failed call yields a 0 x 0 extent, which is_empty reports as having no
  // pixels.
  RECT client{};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

Extent placement_area(HWND paintWnd, HWND areaWnd) {
  return client_size(areaWnd != nullptr ? areaWnd : paintWnd);
}

void fill(HDC dc, const RECT& rect, unsigned long color) {
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(color));
  // FillRect leaves out the right column and bottom row: left 0, right 10 colours columns 0 to 9.
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void transfer(HDC destDC, HDC srcDC, const Span& columns, const Span& rows) {
  // Must precede the casts below: position 2147483648 would narrow to -2147483648.
  if (!fits_int(columns) || !fits_int(rows)) return;
  BitBlt(destDC, static_cast<int>(columns.position), static_cast<int>(rows.position),
         static_cast<int>(columns.length), static_cast<int>(rows.length), srcDC,
         static_cast<int>(columns.source), static_cast<int>(rows.source), SRCCOPY);
}

}  // namespace kvrn::background
