// The native colour set: with an active visual style its tabs, client pane,
// state buttons and navigate buttons are the style's "TAB" and "TOOLBAR"
// parts; without one it is the default set.
#pragma once

#include <memory>

#include "toolkit/tabmanager/tabcolorsetdefault.h"

class CTKWinThemeWrapper;

class CTKTabColorSetWinNative : public CTKTabColorSetDefault {
 public:
  CTKTabColorSetWinNative();
  ~CTKTabColorSetWinNative() override;

  // The default colours; then the styles are opened again and, when "TAB"
  // is active, the pane's fill and the tab texts come from it.
  void RefreshMetrics() override;
  // Whether the "TAB" style is active.
  BOOL IsVisualStyle() override;
  // A tab part (first, last or middle item) in its state, turned into place
  // for headers other than the top one.
  COLORREF FillItem(CDC* pDC, CRect rc, const TKTabItemLook& look) override;
  // The style's pane.
  void FillClient(CDC* pDC, CRect rc, CTKTabManager* pTabManager) override;
  // The selected item as a checked toolbar button.
  void FillStateButton(CDC* pDC, CRect rc, const TKTabItemLook& look) override;
  // Keeps the client's corner pixel under the first tab out of the items'
  // clip, so the pane's corner stays.
  void FillFramePart(CDC* pDC, CRect rcClip, CTKTabManager* pTabManager) override;
  // Toolbar button faces, the glyph in the button text colour.
  void FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) override;

 private:
  // Draws a "TAB" part given for a top header into rc, turned to the
  // position through an off-screen bitmap.
  void DrawTurnedPart(CDC* pDC, const CRect& rc, int nPart, int nState, int nPosition);

  std::unique_ptr<CTKWinThemeWrapper> m_pThemeTab;
  std::unique_ptr<CTKWinThemeWrapper> m_pThemeToolBar;
};
