// Tabs with slanted edges: the leaning tab (style 3), the eight-point tab
// slanted on both ends (style 9) and the trapezoid sheet tab (style 7).
// Shapes are drawn for a top header.
#pragma once

#include "toolkit/tabmanager/tabappearance.h"

class CTKTabAppearancePropertyPage2003 : public CTKTabPaintManagerAppearanceSet {
 public:
  CTKTabAppearancePropertyPage2003() : CTKTabPaintManagerAppearanceSet(TKTabAppearance::PropertyPage2003) {}
  void DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) override;
  BOOL m_bDrawHotFrame = FALSE;
};

class CTKTabAppearanceVisualStudio2005 : public CTKTabPaintManagerAppearanceSet {
 public:
  CTKTabAppearanceVisualStudio2005() : CTKTabPaintManagerAppearanceSet(TKTabAppearance::VisualStudio2005) {}
  void DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) override;
};

class CTKTabAppearanceExcel : public CTKTabPaintManagerAppearanceSet {
 public:
  CTKTabAppearanceExcel() : CTKTabPaintManagerAppearanceSet(TKTabAppearance::Excel) {}
  void DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) override;
};
