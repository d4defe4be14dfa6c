// The property-page tabs: the classic three-line frame (styles 0 and 1) and
// the flat one-colour frame with blended corners (style 2). Shapes are
// drawn for a top header.
#pragma once

#include "toolkit/tabmanager/tabappearance.h"

class CTKTabAppearancePropertyPage : public CTKTabPaintManagerAppearanceSet {
 public:
  explicit CTKTabAppearancePropertyPage(TKTabAppearance appearance) : CTKTabPaintManagerAppearanceSet(appearance) {}
  // The selected item 2 pixels larger and joined to the client when it is
  // in the first row; style 1 frames only the selected and the hot item.
  void DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) override;
  // Header and client filled, the client framed in three colours (top
  // header; the frame's line on the header side only for a single-line
  // frame).
  CRect FillTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect rcControl) override;
};

class CTKTabAppearancePropertyPageFlat : public CTKTabPaintManagerAppearanceSet {
 public:
  explicit CTKTabAppearancePropertyPageFlat(TKTabAppearance appearance) : CTKTabPaintManagerAppearanceSet(appearance) {}
  void DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) override;
};
