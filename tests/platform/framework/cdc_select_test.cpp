// CDC's object selection: what one select gives back puts the DC's object
// back, whatever type the caller kept it as.
#include <gtest/gtest.h>

#include "platform/framework/afx.h"

namespace {

TEST(CDCSelect, AnObjectKeptAsCGdiObjectPutsTheOldOneBack) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CPen pen;
  ASSERT_TRUE(pen.CreatePen(PS_SOLID, 1, RGB(1, 2, 3)));
  CBrush brush;
  ASSERT_TRUE(brush.CreateSolidBrush(RGB(4, 5, 6)));
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(90, u"Sans"));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateBitmap(16, 16, 1, 32, nullptr));
  struct Case {
    const char* name;
    UINT type;
    CGdiObject* object;
    CGdiObject* (*select)(CDC&, CGdiObject*);
  };
  const Case cases[] = {
      {"pen", OBJ_PEN, &pen,
       [](CDC& d, CGdiObject* o) -> CGdiObject* { return d.SelectObject(static_cast<CPen*>(o)); }},
      {"brush", OBJ_BRUSH, &brush,
       [](CDC& d, CGdiObject* o) -> CGdiObject* { return d.SelectObject(static_cast<CBrush*>(o)); }},
      {"font", OBJ_FONT, &font,
       [](CDC& d, CGdiObject* o) -> CGdiObject* { return d.SelectObject(static_cast<CFont*>(o)); }},
      {"bitmap", OBJ_BITMAP, &bitmap,
       [](CDC& d, CGdiObject* o) -> CGdiObject* { return d.SelectObject(static_cast<CBitmap*>(o)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HGDIOBJ before = ::GetCurrentObject(dc.m_hDC, c.type);
    ASSERT_NE(before, nullptr);
    CGdiObject* pOld = c.select(dc, c.object);
    ASSERT_NE(pOld, nullptr);
    EXPECT_EQ(::GetCurrentObject(dc.m_hDC, c.type), c.object->GetSafeHandle());
    dc.SelectObject(pOld);
    EXPECT_EQ(::GetCurrentObject(dc.m_hDC, c.type), before);
  }
  // Back out of the DC, the bitmap can go while the DC lives on.
  EXPECT_TRUE(bitmap.DeleteObject());
}

}  // namespace
