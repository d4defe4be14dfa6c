// Tabs with slanted edges: the leaning tab (style 3), the eight-point tab
// slanted on both ends (style 9) and the trapezoid sheet tab (style 7).
// Drawn as for a top header and turned to the header's position.
#pragma once

#include "toolkit/tabmanager/tabappearance.h"
#include "toolkit/tabmanager/tabappearanceflat.h"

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

// Fills header and client as the flat tabs do.
class CTKTabAppearanceExcel : public CTKTabAppearanceFlat {
 public:
  CTKTabAppearanceExcel() : CTKTabAppearanceFlat(TKTabAppearance::Excel) {}
  void DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) override;
};
