// Draws what is a gallery's own: its background and frame, heading rows
// (labels), the inline form's three-button scroller and, through the
// scroll-bar painter it derives from, the ordinary scroll bar. One per
// command-bar look; the colours are indices into the look's table, kept as
// data so that a look may choose others.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"
#include "toolkit/common/scrollbarpaintmanager.h"

class CDC;
class CTKBarPaintManager;
class CTKControlGallery;

// The look's colour indices a gallery is drawn with.
struct TKGalleryColors {
  int nFill = 41;          // the control's background
  int nBorder = 52;        // its frame, with borders
  int nSeparator = 39;     // the line above a following control
  int nLabelFill = 56;     // a heading row
  int nLabelLine = 52;     // the line along a heading's bottom
  int nLabelText = 44;     // a heading's caption
  int nScrollerFill = 30;  // the inline scroller's column
};

class CTKControlGalleryPaintManager : public CTKScrollBarPaintManager {
 public:
  static constexpr int kUpButtonHeight = 19;
  static constexpr int kDownButtonHeight = 19;
  static constexpr int kScrollerWidth = 16;
  // A heading's caption keeps this far from either side.
  static constexpr int kLabelTextInset = 10;

  // The look whose colours and fonts it uses (not owned).
  explicit CTKControlGalleryPaintManager(CTKBarPaintManager* pLook);
  ~CTKControlGalleryPaintManager() override;

  void DrawScrollBar(CDC* pDC, CTKScrollBase* pScrollBar) override;
  // The scroll-bar metrics, then the gallery's own.
  virtual void RefreshMetrics();
  virtual void DrawLabel(CDC* pDC, CRect rc, const CString& strCaption);
  // The background, the frame with borders and the line above a following
  // control.
  virtual void FillControl(CDC* pDC, CTKControlGallery* pGallery, CRect rc);
  virtual void DrawPopupScrollButtons(CDC* pDC, CTKControlGallery* pGallery);

  CTKBarPaintManager* GetLook() const { return m_pLook; }

  int m_cyUpButton = kUpButtonHeight;
  int m_cyDownButton = kDownButtonHeight;
  int m_cxScroller = kScrollerWidth;
  TKGalleryColors m_colors;

 private:
  CTKBarPaintManager* m_pLook;
};
