/*
 * Paints dark captions with a bright active state, and gives the frame, splitters and pane faces
 * one shared colour. The constructor installs the tab appearances and colour sets; RefreshMetrics
 * reads the shared colour back from the tab colour set and spreads it over the theme's fields and
 * colour table. The caption and floating-frame painters use the stored m_clrFrame, so they rely on
 * an earlier refresh.
 */
#include "toolkit/docking/dockingpanevisualstudio2010theme.h"

#include "platform/window/winuser.h"
#include "toolkit/common/osversioninfo.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/docking/dockingpanebase.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/tabmanager/tabappearanceflat.h"
#include "toolkit/tabmanager/tabcolorset.h"

namespace TKDockingPanePaintThemes {

namespace {

constexpr COLORREF kVisualStudio2010Black = RGB(0, 0, 0);
constexpr COLORREF kVisualStudio2010White = RGB(255, 255, 255);
// With scheme colours (on Vista or later) and without.
constexpr COLORREF kInactiveLight = RGB(77, 96, 130);
constexpr COLORREF kInactiveDark = RGB(61, 82, 119);
constexpr COLORREF kActive = RGB(255, 232, 166);
constexpr COLORREF kPlainInactive = RGB(74, 97, 132);
constexpr COLORREF kPlainActive = RGB(255, 243, 206);
constexpr COLORREF kActiveUpperLight = RGB(255, 252, 242);
constexpr COLORREF kActiveUpperDark = RGB(255, 243, 207);
constexpr COLORREF kActiveGlyph = RGB(115, 97, 57);
constexpr COLORREF kInactiveGlyph = RGB(206, 215, 222);
// The softened corners: the caption's share at the corner pixel and next to it.
constexpr int kCornerShare = 60;
constexpr int kNextShare = 120;
constexpr int kVisualStudio2010PaneFace = 51;
// The look's longer pin, set a pixel lower.
constexpr TKPinGlyph kLargePin{1, 6, 5, 5};

struct Entry {
  int nIndex;
  COLORREF clr;
};
constexpr Entry kVisualStudio2010Entries[] = {{31, RGB(255, 255, 247)},     {32, RGB(231, 195, 99)},
                                              {33, RGB(255, 235, 165)},     {50, RGB(231, 195, 99)},
                                              {45, kVisualStudio2010Black}, {47, kVisualStudio2010Black}};

// Mixes each channel from nShareOfA parts of a and 255 - nShareOfA parts of b, rounding down. With
// channel values 255 and 0 and a share of 60 the result is 60. The share has to stay within 0 to
// 255, or the cast to BYTE could cut the result off.
COLORREF Mix255(COLORREF a, COLORREF b, int nShareOfA) {
  auto ch = [&](int x, int y) { return static_cast<BYTE>((x * nShareOfA + y * (255 - nShareOfA)) / 255); };
  return RGB(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)), ch(GetBValue(a), GetBValue(b)));
}

}  // namespace

CTKDockingPaneVisualStudio2010Theme::CTKDockingPaneVisualStudio2010Theme() {
  m_nCaptionFontSpacing = 6;
  m_nCaptionButtonSize = 15;
  m_bSelectCurrentAutoHideTab = FALSE;
  m_pTabPaintManager->SetAppearanceSet(std::make_unique<CTKTabAppearanceVisualStudio2010>());
  m_pTabPaintManager->SetColorSet(std::make_unique<CTKTabPaintManager::CColorSetVisualStudio2010>(FALSE));
  m_pTabPaintManager->m_clientFrame = TKTabClientFrame::SingleLine;
  m_pTabPaintManager->m_rcClientMargin.top = 1;
  // The panel gets an appearance object of its own because only its tabs frame every item.
  auto pPanel = std::make_unique<CTKTabAppearanceVisualStudio2010>();
  pPanel->m_bFrameEveryItem = TRUE;
  m_pPanelPaintManager->SetAppearanceSet(std::move(pPanel));
  m_pPanelPaintManager->SetColor(TKTabColorSet::VisualStudio2010);
  m_pTabPaintManager->m_bHotTracking = TRUE;
  m_pPanelPaintManager->m_bHotTracking = TRUE;
  m_captionButtonStyle = TKCaptionButtonStyle::Office;
  // Comes after the appearance sets are installed, because the margins are stored in them.
  SetHeaderMargins();
}

// Works on the appearance sets installed at the time of the call. RefreshMetrics repeats it after
// the base refresh, so the zero margins hold even if that refresh sets others. The panel's right
// margin is left alone.
void CTKDockingPaneVisualStudio2010Theme::SetHeaderMargins() {
  CRect& rcTabs = m_pTabPaintManager->GetAppearanceSet()->m_rcHeaderMargin;
  rcTabs.left = 0;
  rcTabs.right = 0;
  m_pPanelPaintManager->GetAppearanceSet()->m_rcHeaderMargin.left = 0;
}

void CTKDockingPaneVisualStudio2010Theme::RefreshMetrics() {
  // The second Visual Studio 2005 look's metrics: the rebar's tabs of the
  // 2008 look would replace this look's own.
  CTKDockingPaneVisualStudio2005Beta2Theme::RefreshMetrics();
  SetHeaderMargins();
  m_bLunaColors = GetOSVersionInfo()->IsWinVistaOrLater();
  // Taking the colour from the tab colour set keeps the frame, splitters and pane faces in step
  // with the tabs.
  const COLORREF clrFace = m_pTabPaintManager->GetColorSet()->m_clrAutoHideFace.clrDark;
  if (m_bLunaColors) {
    m_clrNormalCaption.SetStandardColors(kInactiveLight, kInactiveDark);
    m_clrActiveCaption.SetStandardColor(kActive);
  } else {
    m_clrNormalCaption.SetStandardColor(kPlainInactive);
    m_clrActiveCaption.SetStandardColor(kPlainActive);
  }
  m_clrFrame = clrFace;
  m_clrSplitterBackground.SetStandardValue(clrFace);
  m_clrSplitterGradient.SetStandardColor(clrFace);
  const int nFace = kVisualStudio2010PaneFace;
  SetColors(1, &nFace, &clrFace);
  m_clrNormalCaptionText.SetStandardValue(kVisualStudio2010White);
  m_clrActiveCaptionText.SetStandardValue(kVisualStudio2010Black);
  // Written after the base refresh so that these values win. The window chooser reads entry 31 for
  // its selected item's fill and entry 32 for its frames.
  for (const Entry& e : kVisualStudio2010Entries) SetColors(1, &e.nIndex, &e.clr);
}

COLORREF CTKDockingPaneVisualStudio2010Theme::FillCaptionBackground(CDC* pDC, CTKDockingPaneBase* /*pOwner*/,
                                                                   CRect rc, BOOL bActive, BOOL bVertical) {
  const CTKPaintManagerColorGradient& gradient = bActive ? m_clrActiveCaption : m_clrNormalCaption;
  // Across the caption: top to bottom, or left to right when vertical.
  FillGradient(pDC, rc, gradient, bVertical);
  // The lighter gradient is laid over the upper half, or the left half when vertical. The division
  // rounds down, so a caption 21 px high gets a lighter part of 10 px.
  if (bActive) {
    CRect rcUpper = rc;
    if (bVertical)
      rcUpper.right = rc.left + rc.Width() / 2;
    else
      rcUpper.bottom = rc.top + rc.Height() / 2;
    CTKPaintManagerColorGradient upper;
    upper.SetStandardColors(kActiveUpperLight, kActiveUpperDark);
    FillGradient(pDC, rcUpper, upper, bVertical);
  }
  // The size test keeps the fixed pixel offsets below inside rc. Vertical captions keep square
  // corners.
  if (!bVertical && rc.Width() > 2 && rc.Height() > 1) {
    const COLORREF clrCaption = gradient.clrDark;
    // The corner pixel keeps 60/255, about 24 %, of the caption colour and its two neighbours
    // 120/255, about 47 %, so the caption fades into the frame colour in steps.
    const COLORREF clrCorner = Mix255(clrCaption, m_clrFrame, kCornerShare);
    const COLORREF clrNext = Mix255(clrCaption, m_clrFrame, kNextShare);
    pDC->FillSolidRect(rc.left, rc.top, 1, 1, clrCorner);
    pDC->FillSolidRect(rc.left + 1, rc.top, 1, 1, clrNext);
    pDC->FillSolidRect(rc.left, rc.top + 1, 1, 1, clrNext);
    pDC->FillSolidRect(rc.right - 1, rc.top, 1, 1, clrCorner);
    pDC->FillSolidRect(rc.right - 2, rc.top, 1, 1, clrNext);
    pDC->FillSolidRect(rc.right - 1, rc.top + 1, 1, 1, clrNext);
  }
  // The base look returns its caption text colour here; this one returns separate glyph colours,
  // while the text colours stay the white and black set in RefreshMetrics.
  return bActive ? kActiveGlyph : kInactiveGlyph;
}

void CTKDockingPaneVisualStudio2010Theme::DrawCaptionButtonGlyph(CDC* pDC, CTKDockingPaneCaptionButton* pButton,
                                                                CPoint pt, COLORREF clrGlyph) {
  // Only the auto-hide button has a glyph of its own here; the others are drawn by the base look.
  if (pButton->GetID() != tkcaption::kAutoHide) {
    CTKDockingPaneVisualStudio2008Theme::DrawCaptionButtonGlyph(pDC, pButton, pt, clrGlyph);
    return;
  }
  CTKPenDC pen(pDC, clrGlyph);
  DrawPinGlyph(pDC, pt, pButton->GetState() & CTKDockingPaneCaptionButton::kStatePinLying, kLargePin);
}

// ---- floating frames ----

void CTKDockingPaneVisualStudio2010Theme::DrawFloatingFrame(CDC* pDC, CTKDockingPaneMiniWnd* pFrame, CRect rc) {
  DrawFloatingFrameBorder(pDC, rc, {m_clrFrame, m_clrFrame, m_clrFrame, m_clrFrame, m_clrFrame});
  DrawFloatingCaption(pDC, pFrame, rc, CRect(0, 2, 0, 0));
}

// The active flag is ignored, so the strip has the same colour in both states.
void CTKDockingPaneVisualStudio2010Theme::FillFloatingCaption(CDC* pDC, CRect rcStrip, BOOL) {
  pDC->FillSolidRect(rcStrip, m_clrFrame);
}

}  // namespace TKDockingPanePaintThemes
