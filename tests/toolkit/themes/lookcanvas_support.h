// A 32-bit bitmap the looks' tests draw a part on and read back.
#pragma once

#include "platform/framework/afxgdi.h"
#include "toolkit/common/imagemanager.h"

namespace themetest {

struct Canvas {
  CDC dc;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  Canvas(int cx, int cy, COLORREF background) {
    CWindowDC screen(nullptr);
    BYTE* pBits = nullptr;
    bitmap = CTKImageManager::CreateDIB32(screen.GetSafeHdc(), cx, -cy, &pBits);
    dc.Attach(::CreateCompatibleDC(screen.GetSafeHdc()));
    old = ::SelectObject(dc.m_hDC, bitmap);
    dc.FillSolidRect(0, 0, cx, cy, background);
  }
  ~Canvas() {
    ::SelectObject(dc.m_hDC, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc.Detach());
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  // The pixel's colour, without what the bitmap keeps beside it.
  COLORREF At(int x, int y) { return dc.GetPixel(x, y) & 0xFFFFFF; }
};

}  // namespace themetest
