// A memory canvas the tab paint manager draws into, read by its pixels.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/gdi/gdi_private.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace tabtest {

// A 32-bit memory DC in the paint manager's font, filled white.
class Canvas {
 public:
  Canvas(CTKTabPaintManager& manager, int cx, int cy, COLORREF fill = kWhite) : m_cx(cx), m_cy(cy) {
    m_dc.CreateCompatibleDC(nullptr);
    m_bitmap = CTKImageManager::CreateDIB32(m_dc.GetSafeHdc(), cx, -cy, nullptr);
    m_old = m_dc.SelectObject(m_bitmap);
    m_oldFont = m_dc.SelectObject(manager.GetFont());
    m_dc.FillSolidRect(0, 0, cx, cy, fill);
    m_dc.SetBkMode(TRANSPARENT);
    m_dc.SetTextColor(RGB(0, 0, 0));
  }
  ~Canvas() {
    m_dc.SelectObject(m_oldFont);
    m_dc.SelectObject(m_old);
    ::DeleteObject(m_bitmap);
  }
  CDC* DC() { return &m_dc; }
  // For a look at what was drawn: <$PRAVENOR_TAB_SHOTS>/<name>.png when
  // that folder is named.
  void Save(const char* name) {
    const char* folder = std::getenv("PRAVENOR_TAB_SHOTS");
    if (!folder) return;
    const std::string path = std::string(folder) + "/" + name + ".png";
    GdiSavePng(m_dc.GetSafeHdc(), path.c_str());
  }
  COLORREF At(int x, int y) { return m_dc.GetPixel(x, y) & 0xFFFFFF; }
  // One past the rightmost inked column; 0 when nothing is drawn.
  int InkRight() {
    for (int x = m_cx - 1; x >= 0; --x)
      for (int y = 0; y < m_cy; ++y)
        if (At(x, y) != kWhite) return x + 1;
    return 0;
  }
  bool SameAs(Canvas& other) {
    for (int y = 0; y < m_cy; ++y)
      for (int x = 0; x < m_cx; ++x)
        if (At(x, y) != other.At(x, y)) return false;
    return true;
  }

  static constexpr COLORREF kWhite = RGB(255, 255, 255);

 private:
  int m_cx, m_cy;
  CDC m_dc;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
  CFont* m_oldFont = nullptr;
};

}  // namespace tabtest
