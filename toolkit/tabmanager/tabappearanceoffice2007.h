// The tabs drawn from the theme package's images: the ribbon-like tabs
// (style 10, "RIBBONTAB") and the Access tabs (style 11, "ACCESSTAB"), with
// the header in the colour set's face and the client in the package's page
// frame. Only the selected and the hot tab get a shape. Tabs are drawn as
// for a top header; on other headers the image is drawn off screen and
// turned into place. Without a package the header and client are left to
// the control face; without a tab image the selected and hot tabs are
// filled and framed flat, so that the selection always shows.
#pragma once

#include <algorithm>

#include "toolkit/tabmanager/tabappearance.h"

class CTKTabAppearancePropertyPage2007 : public CTKTabPaintManagerAppearanceSet {
 public:
  explicit CTKTabAppearancePropertyPage2007(TKTabAppearance appearance = TKTabAppearance::PropertyPage2007)
      : CTKTabPaintManagerAppearanceSet(appearance) {}
  // The header in the light colour of the header face; the client framed
  // by "TABCONTROLPAGE" (or "RIBBONGROUPS") with a border, by a shadow
  // line on the header side with a single line.
  CRect FillTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect rcControl) override;
  void DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) override;

 protected:
  // Draws the tab image of the item's state on a top-header rectangle;
  // FALSE when the package has no such image.
  virtual BOOL DrawItemImage(CDC* pDC, CRect rc, const TKTabItemLook& look);
  // The rectangle the image covers, in top-header terms.
  virtual CRect ImageRect(const CRect& rcView) const { return rcView; }
  // Draws the image of a non-top header through a top-view bitmap of what
  // lies under it, turned back into place. FALSE without the image.
  BOOL DrawTurnedImage(CDC* pDC, const CRect& rcScreen, const TKTabItemLook& look);
};

class CTKTabAppearancePropertyPageAccess2007 : public CTKTabAppearancePropertyPage2007 {
 public:
  CTKTabAppearancePropertyPageAccess2007()
      : CTKTabAppearancePropertyPage2007(TKTabAppearance::PropertyPageAccess2007) {}

 protected:
  BOOL DrawItemImage(CDC* pDC, CRect rc, const TKTabItemLook& look) override;
  // Half a button height (less one) longer toward the next tab.
  CRect ImageRect(const CRect& rcView) const override;
  TKTabMargin GetItemDrawReach() const override;

 private:
  int Reach() const { return std::max(0, m_nButtonHeight / 2 - 1); }
};
