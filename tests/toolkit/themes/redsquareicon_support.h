// The looks' tests' icon: 16 pixels, a red 8-pixel square inside a
// transparent border (the bitmap's corner colour), not an alpha icon.
#pragma once

#include "toolkit/common/imagemanager.h"

namespace themetest {

constexpr COLORREF kIconRed = RGB(200, 0, 0);

inline CTKImageManagerIcon* AddRedSquareIcon(CTKImageManager* pImages, UINT nId) {
  CWindowDC screen(nullptr);
  BYTE* pBits = nullptr;
  HBITMAP hBitmap = CTKImageManager::CreateDIB32(screen.GetSafeHdc(), 16, -16, &pBits);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool bInside = x >= 4 && x < 12 && y >= 4 && y < 12;
      BYTE* p = pBits + (y * 16 + x) * 4;  // blue, green, red, unused
      p[0] = bInside ? 0 : 255;
      p[1] = 0;
      p[2] = bInside ? 200 : 255;
      p[3] = 0;
    }
  const UINT ids[1] = {nId};
  pImages->SetIconsFromBitmap(hBitmap, ids, 1, 16, 16, 0, FALSE);
  ::DeleteObject(hBitmap);
  return pImages->LookupIcon(nId, 16);
}

}  // namespace themetest
