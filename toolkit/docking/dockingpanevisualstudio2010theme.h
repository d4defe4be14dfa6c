// The Visual Studio 2010 docking look (16): dark blue captions (the active
// one yellow with a lighter upper half) with softened upper corners, the
// frame, bars and pane faces in the tab colour set's dark header colour,
// Office caption buttons, its own pin glyph, Visual Studio 2010 tabs.
#pragma once

#include "toolkit/docking/dockingpanevisualstudio2008theme.h"

namespace TKDockingPanePaintThemes {

class CTKDockingPaneVisualStudio2010Theme : public CTKDockingPaneVisualStudio2008Theme {
 public:
  CTKDockingPaneVisualStudio2010Theme();

  void RefreshMetrics() override;
  COLORREF FillCaptionBackground(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc, BOOL bActive,
                                 BOOL bVertical) override;
  void DrawCaptionButtonGlyph(CDC* pDC, CTKDockingPaneCaptionButton* pButton, CPoint pt, COLORREF clrGlyph) override;
  // As the default look's, all in the frame colour, the caption part
  // inset 2 at the top only.
  void DrawFloatingFrame(CDC* pDC, CTKDockingPaneMiniWnd* pFrame, CRect rc) override;

 protected:
  void FillFloatingCaption(CDC* pDC, CRect rcStrip, BOOL bActive) override;

 private:
  // The tab managers' header margins the look keeps.
  void SetHeaderMargins();
};

}  // namespace TKDockingPanePaintThemes
