// The property-page tabs: the classic three-line frame (styles 0 and 1),
// drawn as for a top header and turned to the header's position.
#pragma once

#include "toolkit/tabmanager/tabappearance.h"

class CTKTabAppearancePropertyPage : public CTKTabPaintManagerAppearanceSet {
 public:
  explicit CTKTabAppearancePropertyPage(TKTabAppearance appearance) : CTKTabPaintManagerAppearanceSet(appearance) {}
  // The selected item 2 pixels larger and joined to the client when it is
  // in the first row; style 1 frames only the selected and the hot item.
  void DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) override;
  // Header and client filled, the client framed in three colours (the
  // frame's line on the header side only for a single-line frame).
  CRect FillTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect rcControl) override;
};
