// The flat tabs: every item filled and framed in one colour (style 6), the
// property-page flat tabs with blended corners (style 2), those that frame
// only the selected and hot item (style 12), and the tabs where only the
// selected item is framed and the others are parted by short lines
// (style 5). Drawn as for a top header and turned to the header's position.
#pragma once

#include "toolkit/tabmanager/tabappearance.h"

class CTKTabAppearanceFlat : public CTKTabPaintManagerAppearanceSet {
 public:
  explicit CTKTabAppearanceFlat(TKTabAppearance appearance = TKTabAppearance::Flat)
      : CTKTabPaintManagerAppearanceSet(appearance) {}
  // The header filled; the client filled and framed in the frame-border
  // colour (all round for a border, on the header side for a single line,
  // neither for none).
  CRect FillTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect rcControl) override;
  // One pixel longer at its end, framed; the selected one a pixel further
  // toward the client.
  void DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) override;
};

class CTKTabAppearancePropertyPageFlat : public CTKTabAppearanceFlat {
 public:
  explicit CTKTabAppearancePropertyPageFlat(TKTabAppearance appearance = TKTabAppearance::PropertyPageFlat)
      : CTKTabAppearanceFlat(appearance) {}
  void DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) override;

 protected:
  // Softens the two corners of q away from the client.
  void BlendOuterCorners(const class CTKTabTurn& turn, const CRect& q, COLORREF clrFrame) const;
  // The frame colour of an item: the hot frame for a hot, unselected item
  // when the colours have one, else the frame border.
  COLORREF FrameColor(const TKTabItemLook& look) const;
};

class CTKTabAppearanceVisualStudio2010 : public CTKTabAppearancePropertyPageFlat {
 public:
  CTKTabAppearanceVisualStudio2010() : CTKTabAppearancePropertyPageFlat(TKTabAppearance::VisualStudio2010) {}
  void DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) override;
};

class CTKTabAppearanceVisualStudio : public CTKTabPaintManagerAppearanceSet {
 public:
  CTKTabAppearanceVisualStudio() : CTKTabPaintManagerAppearanceSet(TKTabAppearance::VisualStudio) {}
  // As the flat fill, but the frame lit: highlight at the top and left,
  // the selected text colour at the bottom and right; a single line frame
  // leaves the client unfilled.
  CRect FillTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect rcControl) override;
  void DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) override;
};
