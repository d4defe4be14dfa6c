// The stacked bars (style 8): every item is a bar across the whole width;
// the bars up to the selected one stack from the top, the others from the
// bottom, and the selected item's content opens between them. There is no
// header strip: the set lays out and draws the whole control itself.
#pragma once

#include "toolkit/tabmanager/tabappearance.h"

class CTKTabAppearanceVisio : public CTKTabPaintManagerAppearanceSet {
 public:
  CTKTabAppearanceVisio() : CTKTabPaintManagerAppearanceSet(TKTabAppearance::Visio) {}
  BOOL RepositionTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect rcControl) override;
  // The control face, the control's frame, then the bars from the last to
  // the first.
  BOOL DrawTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect rcControl) override;
  // Filled, framed (highlight and frame border) and a grip of short lines
  // near the right end.
  void DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) override;
};
