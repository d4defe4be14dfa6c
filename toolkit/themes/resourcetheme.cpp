/*
 * Draws command bars, status bar, message bar, workspace, galleries, sliders and progress bars
 * from the images and ini colours of a package. The package sits in an image store that other
 * looks may share; SetImageHandle points the store at it and sees that RefreshMetrics runs.
 * RefreshMetrics takes the Office 2003 values first, drops what an earlier package left, lays the
 * new package's keys over them and then refreshes the gallery and slider painters. Those painters
 * and the progress painter keep a pointer to the look and ask it for images by name whenever they
 * draw. A missing image leads to a fallback or to nothing drawn.
 */
#include "toolkit/themes/resourcetheme.h"

#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/controlgallery.h"
#include "toolkit/commandbars/messagebar.h"
#include "toolkit/commandbars/statusbar.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/common/scrollbase.h"
#include "toolkit/themes/framepaintmanager.h"
#include "toolkit/common/shadowmanager.h"
#include "toolkit/themes/officetheme.h"

using namespace tkoffice;

namespace {

constexpr int kWindowFrame = 54;
// Shadows under popups and popped-up controls, cut around the control.
constexpr DWORD kShadowOptions = 3;
// The key colour passed with the transparent image draws: pixels of this colour in the package's
// pictures are left out.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kPopupBackColor = RGB(0xF6, 0xF6, 0xF6);
constexpr COLORREF kGreyText = RGB(0x8D, 0x8D, 0x8D);
constexpr COLORREF kGalleryLine = RGB(0xC5, 0xC5, 0xC5);
// Marks a colour as unset. It is not a colour to paint, so the fill and frame helpers below test
// for it first.
constexpr COLORREF kNone = CTKPaintManagerColor::kNone;

// The message bar's close button image and its states.
constexpr LPCTSTR kCloseImage = u"FRAMECAPTIONCLOSE17";
constexpr int kCloseImageStates = 5;

// A package colour over the colour's standard value: a key the package
// lacks keeps what the look had.
void ReadColor(CTKResourceImages* pImages, CTKPaintManagerColor& clr, LPCTSTR section, LPCTSTR key) {
  // The colour's current standard value goes in as the default, so whatever must survive a missing
  // key has to be set before this call.
  clr.SetStandardValue(pImages->GetIniColor(section, key, clr.GetStandardColor()));
}

// A vertical gradient; with one end unset the other fills alone, with
// neither nothing is drawn.
void FillVertical(CDC* pDC, const CRect& rc, COLORREF clrTop, COLORREF clrBottom) {
  if (rc.IsRectEmpty()) return;
  // Each end borrows from the other in turn. With only the bottom set, the top takes it here; with
  // only the top set, the next line copies it down. If both were unset they still are, and the
  // test after that returns.
  if (clrTop == kNone) clrTop = clrBottom;
  if (clrBottom == kNone) clrBottom = clrTop;
  if (clrTop == kNone) return;
  GetDrawHelpers()->GradientFill(pDC, &rc, clrTop, clrBottom, FALSE);
}

// The light end of the gradient goes to the top and the dark end to the bottom.
void FillVertical(CDC* pDC, const CRect& rc, const CTKPaintManagerColorGradient& grc) {
  FillVertical(pDC, rc, grc.clrLight.GetColor(), grc.clrDark.GetColor());
}

void FillSolid(CDC* pDC, const CRect& rc, COLORREF clr) {
  if (clr != kNone && !rc.IsRectEmpty()) pDC->FillSolidRect(rc, clr);
}

void Frame(CDC* pDC, const CRect& rc, COLORREF clr) {
  if (clr != kNone && !rc.IsRectEmpty()) pDC->Draw3dRect(rc, clr, clr);
}

}  // namespace

// ---- the look ----

CTKResourceTheme::CTKResourceTheme() : m_pImages(GetResourceImages()) {
  m_nCurrentColorScheme = 0;
  m_bThemedStatusBar = TRUE;
  m_bCompactDropDownArrow = TRUE;
  GetShadowManager()->m_nOptions = kShadowOptions;
  SetGalleryPaintManager(new CTKControlGalleryResourceTheme(this));
  // This member is replaced directly, so the painter already there must be deleted first or it
  // would leak.
  delete m_pSliderPaintManager;
  m_pSliderPaintManager = new CTKSliderResourceTheme(this);
  SetProgressPaintManager(new CTKProgressResourceTheme(this));
  // Copies of the highlight gradients, taken before this look reads any package.
  // ResetPackageColors goes back to them at each refresh.
  m_grcInheritedChecked = m_grcChecked;
  m_grcInheritedPressed = m_grcPressed;
  m_grcInheritedSelected = m_grcSelected;
}

// Undoes an earlier package before the next one is read. ReadColor keeps the present value when a
// key is missing, so without this a package lacking MenuBarText could go on showing the menu text
// colour of the package before it. Colours without an inherited value become unset; the three
// highlight gradients return to the copies made in the constructor.
void CTKResourceTheme::ResetPackageColors() {
  for (CTKPaintManagerColor* pColor : {&m_clrMenuBarText, &m_clrStatusBarShadow, &m_clrWorkspaceClientTop,
                                       &m_clrWorkspaceClientMiddle, &m_clrWorkspaceClientBottom,
                                       &m_clrMessageBarFrame, &m_clrMessageBarFace})
    pColor->SetStandardValue(kNone);
  for (CTKPaintManagerColorGradient* pGradient : {&m_grcStatusBarTop, &m_grcStatusBarBottom, &m_grcMessageBar})
    pGradient->SetStandardColors(kNone, kNone);
  m_grcChecked = m_grcInheritedChecked;
  m_grcPressed = m_grcInheritedPressed;
  m_grcSelected = m_grcInheritedSelected;
}

// The store's images stay: other looks and painters may still draw from
// it, and it drops them itself when its package changes.
CTKResourceTheme::~CTKResourceTheme() = default;

// Changes the package and leaves the metrics read from it exactly up to date. Changing the module
// can itself bring about a refresh of this look, and the counter shows whether it did: if it was 4
// before and is 5 afterwards, the work is done; if it is still 4, RefreshMetrics is called here.
void CTKResourceTheme::SetImageHandle(HMODULE hModule, LPCTSTR lpszIniFileName) {
  // Must be taken before SetModule, or a refresh made during that call would go unnoticed.
  const unsigned nRefreshes = m_nRefreshes;
  m_pImages->SetModule(hModule, lpszIniFileName, FALSE);
  // Once is enough: the metrics read the package now in the store either way.
  if (m_nRefreshes == nRefreshes) RefreshMetrics();
}

// Can return null when the package lacks the picture; the drawing code tests for that before it
// uses the result.
CTKResourceImage* CTKResourceTheme::GetImage(LPCTSTR lpszImageFile) { return m_pImages->GetImage(lpszImageFile); }

// The package's menu text colour applies only to an enabled menu-bar control that is neither hot,
// pressed, checked nor popped up, and only if the package has set it. All other cases get the
// Office 2003 colour, so text on a highlight keeps its own colour.
COLORREF CTKResourceTheme::GetRectangleTextColor(const TKControlStates& states, TKBarType barType,
                                                 TKBarPosition barPosition) {
  const BOOL bIdle = !states.nSelected && !states.nPressed && !states.nChecked && !states.nPopuped;
  if (bIdle && states.nEnabled && barType == TKBarType::MenuBar && m_clrMenuBarText.GetColor() != kNone)
    return m_clrMenuBarText.GetColor();
  return CTKOffice2003Theme::GetRectangleTextColor(states, barType, barPosition);
}

void CTKResourceTheme::RefreshMetrics() {
  // Counted for SetImageHandle, which compares the number before and after it changes the package.
  ++m_nRefreshes;
  // The inherited values must be in place before any key is read, because they are what a missing
  // key falls back to. The reset comes after them and before the first read, so that it clears
  // only leftovers and none of the new colours.
  CTKOffice2003Theme::RefreshMetrics();
  ResetPackageColors();
  CTKResourceImages* p = m_pImages;
  auto color = [&](CTKPaintManagerColor& clr, LPCTSTR section, LPCTSTR key) { ReadColor(p, clr, section, key); };
  auto entry = [&](int nIndex, LPCTSTR section, LPCTSTR key) { color(m_colors[nIndex], section, key); };
  auto fixed = [&](int nIndex, COLORREF clr) { m_colors[nIndex].SetStandardValue(clr); };
  auto gradient = [&](CTKPaintManagerColorGradient& grc, LPCTSTR section, LPCTSTR light, LPCTSTR dark,
                      float factor = 0.5f) { p->GetIniGradient(grc, section, light, dark, factor); };

  m_clrStatusTextColor = p->GetIniColor(u"StatusBar", u"StatusBarText", m_clrStatusTextColor);
  m_clrStatusTextGrayColor = p->GetIniColor(u"StatusBar", u"StatusBarTextGray", m_clrStatusTextGrayColor);
  color(m_clrStatusBarShadow, u"StatusBar", u"StatusBarShadow");
  gradient(m_grcStatusBarTop, u"StatusBar", u"StatusBarFaceTopLight", u"StatusBarFaceTopDark");
  gradient(m_grcStatusBarBottom, u"StatusBar", u"StatusBarFaceBottomLight", u"StatusBarFaceBottomDark");

  gradient(m_grcDockBar, u"Toolbar", u"DockBarFace", u"DockBarFace");
  gradient(m_grcToolBarFace, u"Toolbar", u"ToolbarFaceLight", u"ToolbarFaceDark", 0.75f);
  color(m_clrToolBarShadow, u"Toolbar", u"ToolbarFaceShadow");
  gradient(m_grcExpandButton, u"Toolbar", u"ControlToolbarExpandLight", u"ControlToolbarExpandDark", 0.75f);
  gradient(m_grcPoppedUp, u"Toolbar", u"ControlHighlightPopupedLight", u"ControlHighlightPopupedDark");
  gradient(m_grcPopupIconColumn, u"Toolbar", u"MenuPopupGripperLight", u"MenuPopupGripperDark");
  gradient(m_grcExpandedIconColumn, u"Toolbar", u"MenuPopupExpandedGripperLight", u"MenuPopupExpandedGripperDark");
  // The selected control in a popup shares the popped-up gradient, so this copy has to follow the
  // line that reads m_grcPoppedUp.
  m_grcSelectedPopupControl = m_grcPoppedUp;
  GetShadowManager()->RefreshMetrics();
  color(m_clrTearOffGripper, u"Toolbar", u"MenuPopupTearOffGripper");
  color(m_clrMenuBarText, u"Toolbar", u"MenuBarText");

  // Entries set through fixed do not come from a key of their own: the popup background and the
  // text colours are the same for every package.
  fixed(kPopupBack, kPopupBackColor);
  entry(kPopupFrame, u"Toolbar", u"MenuPopupBorder");
  entry(kGripper, u"Toolbar", u"ToolbarGripper");
  for (int nIndex : {kPopupText, kHotText, kBarText}) fixed(nIndex, kBlack);
  for (int nIndex : {kDisabledText, kDisabledChecked, kDisabledMark}) fixed(nIndex, kGreyText);
  entry(kWindowFrame, u"Window", u"WindowFrame");
  color(m_clrFloatingGripper, u"Toolbar", u"FloatingBarGripper");
  color(m_clrFloatingGripperText, u"Toolbar", u"FloatingBarGripperText");
  entry(kFloatingFrame, u"Toolbar", u"FloatingBarBorder");
  entry(kAppWorkspace, u"Workspace", u"AppWorkspace");
  entry(kThirdStateFill, u"Window", u"ButtonFace");
  // The toolbar shadow, read further up, serves twice: as the check box frame and as the bar face
  // of a package that has no ToolbarFace key. It must therefore be taken after m_clrToolBarShadow
  // has been read.
  const COLORREF clrShadow = m_clrToolBarShadow.GetColor();
  fixed(kCheckBoxFrame, clrShadow);
  fixed(kBarFace, p->GetIniColor(u"Toolbar", u"ToolbarFace", clrShadow));
  entry(kSeparator, u"Toolbar", u"ToolbarSeparator");
  entry(kDisabledIcon, u"Toolbar", u"ControlDisabledIcon");
  color(m_clrWorkspaceClientTop, u"Workspace", u"WorkspaceClientTop");
  color(m_clrWorkspaceClientMiddle, u"Workspace", u"WorkspaceClientMiddle");
  color(m_clrWorkspaceClientBottom, u"Workspace", u"WorkspaceClientBottom");
  entry(kHotFill, u"Window", u"HighlightSelected");
  entry(kHotBorder, u"Window", u"HighlightSelectedBorder");
  entry(kPressedFill, u"Window", u"HighlightPressed");
  entry(kPressedBorder, u"Window", u"HighlightPressedBorder");
  entry(kCheckedFill, u"Window", u"HighlightChecked");
  entry(kCheckedBorder, u"Window", u"HighlightCheckedBorder");
  fixed(kPressedText, kBlack);
  // The package's highlights are gradients: draw hot, pressed and checked
  // controls with them.
  m_bSchemeColors = TRUE;
  // A package without these keys keeps the gradients that ResetPackageColors has just put back.
  gradient(m_grcSelected, u"Window", u"HighlightSelectedLight", u"HighlightSelectedDark");
  gradient(m_grcChecked, u"Window", u"HighlightCheckedLight", u"HighlightCheckedDark");
  gradient(m_grcPressed, u"Window", u"HighlightPressedLight", u"HighlightPressedDark");
  entry(kMenuLabel, u"Toolbar", u"ControlLabel");
  entry(kPopupFieldFrame, u"Toolbar", u"ControlEditBorder");
  gradient(m_clrDisabledIcon, u"Toolbar", u"ControlDisabledIconLight", u"ControlDisabledIconDark");
  gradient(m_grcMessageBar, u"MessageBar", u"MessageBarLight", u"MessageBarDark");
  color(m_clrMessageBarFrame, u"MessageBar", u"MessageBarFrame");
  m_clrMessageBarText = p->GetIniColor(u"MessageBar", u"MessageBarText", m_clrMessageBarText);
  color(m_clrMessageBarFace, u"MessageBar", u"MessageBar");

  RebuildExpandBead();
  // The painters read the package's colours and image sizes too.
  GetGalleryPaintManager()->RefreshMetrics();
  if (m_pSliderPaintManager) m_pSliderPaintManager->RefreshMetrics();
}

TKPaintTheme CTKResourceTheme::GetBaseTheme() { return TKPaintTheme::Resource; }

// Names CTKPaintManager outright, which passes over any version that CTKOffice2003Theme has.
CTKBarFramePaintManager* CTKResourceTheme::GetFramePaintManager() { return CTKPaintManager::GetFramePaintManager(); }

std::shared_ptr<CTKFramePaintManager> CTKResourceTheme::CreateFramePaintManager() {
  return std::make_shared<CTKFramePaintManager>(this);
}

// The package's look draws the ribbon from the package's images.
CCmdTarget* CTKResourceTheme::GetRibbonPaintManager() { return GetRibbonPart(FALSE); }

// Paints the bar in three parts from the top: one pixel row of shadow, an upper band down to
// kStatusBarUpperHeight, and a lower band over the rest. Each part is skipped if its colours are
// unset.
void CTKResourceTheme::FillStatusBar(CDC* pDC, CTKStatusBar* pBar) {
  if (!pDC || !pBar || !pBar->GetSafeHwnd()) return;
  CRect rc;
  pBar->GetClientRect(&rc);
  // A package without the status-bar colours leaves the face to the
  // gradient look: an unset colour paints nothing, and the bar would keep
  // whatever lay under it.
  const auto isSet = [](const CTKPaintManagerColorGradient& grc) {
    // One set end is enough, because FillVertical then fills the band with that colour alone.
    return grc.clrLight.GetColor() != kNone || grc.clrDark.GetColor() != kNone;
  };
  // If even one of the three parts is missing, the inherited face goes down first over the whole
  // bar, and the parts that are set are painted on top. A package with only the shadow colour thus
  // gets the inherited face with its own line along the top.
  if (m_clrStatusBarShadow.GetColor() == kNone || !isSet(m_grcStatusBarTop) || !isSet(m_grcStatusBarBottom))
    CTKOffice2003Theme::FillStatusBar(pDC, pBar);
  // Held to the bottom edge, so a bar shorter than the upper band has an empty lower band, which
  // FillVertical drops.
  const int yUpper = std::min(static_cast<int>(rc.bottom), static_cast<int>(rc.top) + kStatusBarUpperHeight);
  FillSolid(pDC, CRect(rc.left, rc.top, rc.right, std::min(rc.top + 1, rc.bottom)), m_clrStatusBarShadow.GetColor());
  FillVertical(pDC, CRect(rc.left, std::min(rc.top + 1, rc.bottom), rc.right, yUpper), m_grcStatusBarTop);
  FillVertical(pDC, CRect(rc.left, yUpper, rc.right, rc.bottom), m_grcStatusBarBottom);
}

// Draws an etched line at the pane's right edge, two pixels shorter than the pane. The gripper
// pane gets none.
void CTKResourceTheme::DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CTKStatusBarPane* /*pPane*/, BOOL bGripperPane) {
  if (!pDC || bGripperPane) return;
  const int nHeight = rc.Height() - 2;
  if (nHeight <= 0) return;
  FillSolid(pDC, CRect(rc.right - 1, rc.top, rc.right, rc.top + nHeight), GetColor(kSeparator));
  // This column lies just outside the pane: with rc.right at 100 the separator colour is at x 99
  // and the white at x 100.
  pDC->FillSolidRect(rc.right, rc.top, 1, nHeight, kWhite);
}

void CTKResourceTheme::DrawStatusBarGripper(CDC* pDC, CRect rcClient) {
  if (!pDC) return;
  // Three rows of 3, 2 and 1 dots from the bottom: a triangle in the corner.
  const COLORREF clrDot = GetColor(kSeparator);
  for (int nRow = 0; nRow < 3; ++nRow) {
    // Dots are 2 pixels wide and 4 apart, counted from the corner. For a client area ending at
    // 100, 20 the bottom row is at y 17 with dots at x 97, 93 and 89, the next at y 13 with two,
    // and the top at y 9 with one.
    const int y = rcClient.bottom - 3 - 4 * nRow;
    for (int nDot = 0; nDot < 3 - nRow; ++nDot) {
      const int x = rcClient.right - 3 - 4 * nDot;
      // The white dot is shifted by one pixel and drawn first, so the coloured dot covers the
      // overlap and only a light edge shows at the lower right.
      pDC->FillSolidRect(x + 1, y + 1, 2, 2, kWhite);
      FillSolid(pDC, CRect(x, y, x + 2, y + 2), clrDot);
    }
  }
}

void CTKResourceTheme::FillMessageBar(CDC* pDC, CTKMessageBar* pBar) {
  if (!pDC || !pBar || !pBar->GetSafeHwnd()) return;
  CRect rc;
  pBar->GetClientRect(&rc);
  FillSolid(pDC, rc, m_clrMessageBarFace.GetColor());
  CRect rcMessage = pBar->GetMessageRect();
  Frame(pDC, rcMessage, m_clrMessageBarFrame.GetColor());
  // Takes the one-pixel frame off the rectangle, so that the gradient does not paint over it.
  rcMessage.DeflateRect(1, 1);
  FillVertical(pDC, rcMessage, m_grcMessageBar);
}

// Draws only a button's background and, for the close button, its image. The pressed colours are
// kept for the close button; any other button looks the same pressed as hot. An idle close button
// gets no background, so the message bar shows through around its image.
void CTKResourceTheme::DrawMessageBarButton(CDC* pDC, CTKMessageBarButton* pButton) {
  if (!pDC || !pButton) return;
  const CRect rc = pButton->rcButton;
  const BOOL bClose = pButton->nId == kTKMessageBarCloseId;
  if (bClose && pButton->bPressed) {
    FillRectIndexed(pDC, rc, kPressedBorder, kPressedFill);
  } else if (pButton->bHot || pButton->bPressed) {
    FillRectIndexed(pDC, rc, kHotBorder, kHotFill);
  } else if (!bClose) {
    pDC->FillSolidRect(rc, kWhite);
    Frame(pDC, rc, m_clrMessageBarFrame.GetColor());
  }
  if (!bClose) return;
  CTKResourceImage* pImage = GetImage(kCloseImage);
  if (!pImage) return;
  // The first state is used whatever the button is doing, since the background drawn above already
  // shows hot and pressed.
  const CRect rcSrc = pImage->GetStateRect(0, kCloseImageStates);
  // Centres the image at its own size: in a button 20 wide, an image 16 wide starts 2 pixels in.
  const CPoint ptTopLeft(rc.left + (rc.Width() - rcSrc.Width()) / 2, rc.top + (rc.Height() - rcSrc.Height()) / 2);
  pImage->DrawImageTransparent(pDC, CRect(ptTopLeft, rcSrc.Size()), rcSrc, CRect(0, 0, 0, 0), kMagenta);
}

// The empty rectangle means that nothing is excluded.
void CTKResourceTheme::FillWorkspace(CDC* pDC, CRect rc) { FillWorkspace(pDC, rc, CRect(0, 0, 0, 0)); }

// Draws the package's picture along the top and two gradients below it, all within rc and outside
// rcExclude. Without the picture nothing is painted, not even the gradients.
void CTKResourceTheme::FillWorkspace(CDC* pDC, CRect rc, CRect rcExclude) {
  if (!pDC) return;
  CTKResourceImage* pImage = GetImage(u"WORKSPACETOPLEFT");
  if (!pImage) return;
  // Saved because the clipping set next must not outlast this method; every path from here on
  // reaches RestoreDC.
  const int nSaved = pDC->SaveDC();
  pDC->IntersectClipRect(&rc);
  if (!rcExclude.IsRectEmpty()) pDC->ExcludeClipRect(&rcExclude);
  const CSize sz = pImage->GetExtent();
  // Never narrower than the picture: in a small workspace it is cut off by the clip region instead
  // of being squeezed. The height is always the picture's own.
  const CRect rcImage(rc.left, rc.top, rc.left + std::max(static_cast<int>(sz.cx), static_cast<int>(rc.Width())),
                      rc.top + sz.cy);
  // Its last column stretches over the rest of the width.
  pImage->DrawImage(pDC, rcImage, pImage->GetStateRect(0, 1), CRect(sz.cx - 1, 0, 0, 0));
  const int y0 = rcImage.bottom;
  if (y0 < rc.bottom) {
    // Top to middle colour covers two thirds of what is left, middle to bottom the last third.
    // With the picture ending at 30 and the workspace at 330, y1 is 30 + 300 * 2 / 3 = 230. Both
    // bands meet in the middle colour, so no edge shows.
    const int y1 = y0 + (rc.bottom - y0) * 2 / 3;
    FillVertical(pDC, CRect(rc.left, y0, rc.right, y1), m_clrWorkspaceClientTop.GetColor(),
                 m_clrWorkspaceClientMiddle.GetColor());
    FillVertical(pDC, CRect(rc.left, y1, rc.right, rc.bottom), m_clrWorkspaceClientMiddle.GetColor(),
                 m_clrWorkspaceClientBottom.GetColor());
  }
  pDC->RestoreDC(nSaved);
}

// ---- gallery ----

CTKControlGalleryResourceTheme::CTKControlGalleryResourceTheme(CTKResourceTheme* pTheme)
    : CTKControlGalleryPaintManager(pTheme), m_pTheme(pTheme) {
  // The two line fields hold a colour value itself, while the label text and fill hold indexes
  // into the look's colour table.
  m_colors.nLabelLine = static_cast<int>(kGalleryLine);
  m_colors.nSeparator = static_cast<int>(kGalleryLine);
  m_colors.nLabelText = kPopupText;
  m_colors.nLabelFill = kMenuLabel;
  m_cxScroller = kResourceScrollerWidth;
}

CTKControlGalleryResourceTheme::~CTKControlGalleryResourceTheme() = default;

// Paints from back to front: the background over the full length, the two arrow buttons, a pressed
// page area, the thumb and its gripper. A bar of another style, or one whose background picture is
// missing, is left to the base painter; that includes a dark bar, for which the light background
// does not stand in.
void CTKControlGalleryResourceTheme::DrawScrollBar(CDC* pDC, CTKScrollBase* pScrollBar) {
  if (!pDC || !pScrollBar) return;
  const TKScrollBarStyle style = pScrollBar->GetScrollBarStyle();
  const bool bDark = style == TKScrollBarStyle::ImagesDark;
  const BOOL bVertical = pScrollBar->IsVertical();
  CTKResourceImage* pBack = nullptr;
  if (style == TKScrollBarStyle::Images || bDark) {
    pBack = m_pTheme->GetImage(bVertical ? (bDark ? u"CONTROLGALLERYSCROLLVERTICALDARK" : u"CONTROLGALLERYSCROLLVERTICALLIGHT")
                                         : (bDark ? u"CONTROLGALLERYSCROLLHORIZONTALDARK"
                                                  : u"CONTROLGALLERYSCROLLHORIZONTALLIGHT"));
  }
  if (!pBack) {
    CTKControlGalleryPaintManager::DrawScrollBar(pDC, pScrollBar);
    return;
  }
  const TK_SCROLLBAR_POSINFO& spi = pScrollBar->m_spi;
  // With no range to scroll or no width there is nothing to place the parts by.
  if (spi.posMax <= spi.posMin || spi.pxRight - spi.pxLeft <= 0) return;
  // A light picture stands in for a dark one the package lacks.
  auto image = [&](LPCTSTR pszLight, LPCTSTR pszDark) {
    CTKResourceImage* pImage = bDark ? m_pTheme->GetImage(pszDark) : nullptr;
    return pImage ? pImage : m_pTheme->GetImage(pszLight);
  };
  CTKResourceImage* pArrows =
      m_pTheme->GetImage(bVertical ? (bDark ? u"CONTROLGALLERYSCROLLARROWSVERTICALDARK"
                                            : u"CONTROLGALLERYSCROLLARROWSVERTICALLIGHT")
                                   : (bDark ? u"CONTROLGALLERYSCROLLARROWSHORIZONTALDARK"
                                            : u"CONTROLGALLERYSCROLLARROWSHORIZONTALLIGHT"));
  CTKResourceImage* pGlyphs = image(u"CONTROLGALLERYSCROLLARROWGLYPHS", u"CONTROLGALLERYSCROLLARROWGLYPHSDARK");
  CTKResourceImage* pThumb =
      bVertical ? image(u"CONTROLGALLERYSCROLLTHUMBVERTICAL", u"CONTROLGALLERYSCROLLTHUMBVERTICALDARK")
                : image(u"CONTROLGALLERYSCROLLTHUMBHORIZONTAL", u"CONTROLGALLERYSCROLLTHUMBHORIZONTALDARK");
  CTKResourceImage* pGripper = m_pTheme->GetImage(bVertical ? u"CONTROLGALLERYSCROLLTHUMBGRIPPERVERTICAL"
                                                            : u"CONTROLGALLERYSCROLLTHUMBGRIPPERHORIZONTAL");

  const TK_SCROLLBAR_TRACKINFO* track = pScrollBar->GetTrackInfo();
  int nPressed = 0, nHot = 0;
  // m_nPressedHt has two meanings: the part held down while tracking, and the part under the
  // pointer otherwise. A held part is lit only while the pointer is inside it, except that a
  // dragged thumb stays lit wherever the pointer goes.
  if (track) {
    if (track->bDragThumb || track->bInside) nPressed = pScrollBar->m_nPressedHt;
  } else {
    nHot = pScrollBar->m_nPressedHt;
  }
  // A thumb needs something to scroll, an enabled bar and room before the down arrow. For
  // positions 0 to 100, a page of 10 gives 91 and has a thumb; a page of 101 gives 0 and has none.
  const BOOL bThumb = spi.posMax - spi.page - spi.posMin + 1 > 0 && pScrollBar->IsScrollBarEnabled() &&
                      spi.pxThumbBottom <= spi.pxDownArrow;
  // Turns a stretch along the bar into a rectangle for either direction. pxLeft and pxRight always
  // run across the bar, so on a horizontal bar they become top and bottom.
  const auto part = [&](int from, int to) {
    return bVertical ? CRect(spi.pxLeft, from, spi.pxRight, to) : CRect(from, spi.pxLeft, to, spi.pxRight);
  };
  constexpr int kBackStates = 2, kArrowStates = 4, kThumbStates = 3, kGlyphCell = 9;
  pBack->DrawImage(pDC, part(spi.pxTop, spi.pxBottom), pBack->GetStateRect(0, kBackStates),
                   bVertical ? CRect(1, 0, 1, 0) : CRect(0, 1, 0, 1));

  // Glyph cells: up 1, down 5, left 9, right 13; one on for a lit button,
  // three on without a thumb.
  const auto arrow = [&](CRect rc, int nCode, int nFirstCell) {
    if (bVertical) rc.DeflateRect(1, 0);
    else rc.DeflateRect(0, 1);
    if (rc.IsRectEmpty()) return;
    // State 1 is for a button while some other part of the bar is lit; 0 is idle or without a
    // thumb, 2 hot and 3 pressed.
    int nState = 1;
    if (!bThumb || (!nPressed && !nHot)) nState = 0;
    else if (nPressed == nCode) nState = 3;
    else if (nHot == nCode) nState = 2;
    if (pArrows)
      pArrows->DrawImageTransparent(pDC, rc, pArrows->GetStateRect(nState, kArrowStates), CRect(3, 3, 3, 3), kMagenta);
    if (!pGlyphs) return;
    // Cells count from 1 down the picture, 9 pixels each. The down arrow starts at cell 5: lit, it
    // uses cell 6, rows 45 to 54; without a thumb it uses cell 8, rows 63 to 72. State 1 counts as
    // lit too, so both glyphs light up together.
    const int nCell = !bThumb ? nFirstCell + 3 : nState != 0 ? nFirstCell + 1 : nFirstCell;
    const CRect rcCell(0, kGlyphCell * (nCell - 1), kGlyphCell, kGlyphCell * nCell);
    const CPoint c = rc.CenterPoint();
    pGlyphs->DrawImageTransparent(pDC, CRect(CPoint(c.x - kGlyphCell / 2, c.y - kGlyphCell / 2), CSize(kGlyphCell, kGlyphCell)),
                                  rcCell, CRect(0, 0, 0, 0), kMagenta);
  };
  arrow(part(spi.pxTop, spi.pxUpArrow), CTKScrollBase::kHitUpArrow, bVertical ? 1 : 9);
  arrow(part(spi.pxDownArrow, spi.pxBottom), CTKScrollBase::kHitDownArrow, bVertical ? 5 : 13);
  // Without a thumb there are no page areas either, so the bar ends with its arrows.
  if (!bThumb) return;

  const CRect rcPageUp = part(spi.pxUpArrow, spi.pxThumbTop);
  const CRect rcPageDown = part(spi.pxThumbBottom, spi.pxDownArrow);
  const CRect rcBackMargins = bVertical ? CRect(1, 0, 1, 0) : CRect(0, 1, 0, 1);
  // A page area shows only while held down, as the second background state painted over the first.
  // It comes before the thumb, which is drawn later.
  if (nPressed == CTKScrollBase::kHitPageUp && !rcPageUp.IsRectEmpty())
    pBack->DrawImage(pDC, rcPageUp, pBack->GetStateRect(1, kBackStates), rcBackMargins);
  if (nPressed == CTKScrollBase::kHitPageDown && !rcPageDown.IsRectEmpty())
    pBack->DrawImage(pDC, rcPageDown, pBack->GetStateRect(1, kBackStates), rcBackMargins);

  const CRect rcThumb = part(spi.pxThumbTop, spi.pxThumbBottom);
  if (!pThumb || rcThumb.IsRectEmpty()) return;
  const int nState = nPressed == CTKScrollBase::kHitThumb ? 2 : nHot == CTKScrollBase::kHitThumb ? 1 : 0;
  pThumb->DrawImageTransparent(pDC, rcThumb, pThumb->GetStateRect(nState, kThumbStates), CRect(5, 5, 5, 5), kMagenta);
  constexpr int kGripperMinLength = 10;
  const int nLength = bVertical ? rcThumb.Height() : rcThumb.Width();
  // The gripper is 8 pixels square, so a thumb of 10 pixels or less along the bar goes without it.
  if (pGripper && nLength > kGripperMinLength) {
    const CPoint c = rcThumb.CenterPoint();
    pGripper->DrawImageTransparent(pDC, CRect(c.x - 3, c.y - 4, c.x + 5, c.y + 4),
                                   pGripper->GetStateRect(nState, kThumbStates), CRect(0, 0, 0, 0), kMagenta);
  }
}

// The package sizes are set after the base refresh so that they are the ones that stay.
void CTKControlGalleryResourceTheme::RefreshMetrics() {
  CTKControlGalleryPaintManager::RefreshMetrics();
  m_cyUpButton = kResourceUpButtonHeight;
  m_cyDownButton = kResourceDownButtonHeight;
  m_cxScroller = kResourceScrollerWidth;
  CTKResourceImages* p = m_pTheme->GetImages();
  // Cleared first because ReadColor would otherwise keep the colour of an earlier package for a
  // key the new one lacks.
  for (CTKPaintManagerColor* pColor :
       {&m_clrControlGallerySelected, &m_clrControlGalleryNormal, &m_clrControlGalleryBorder})
    pColor->SetStandardValue(kNone);
  ReadColor(p, m_clrControlGallerySelected, u"Toolbar", u"ControlGallerySelected");
  ReadColor(p, m_clrControlGalleryNormal, u"Toolbar", u"ControlGalleryNormal");
  ReadColor(p, m_clrControlGalleryBorder, u"Toolbar", u"ControlGalleryBorder");
}

void CTKControlGalleryResourceTheme::DrawLabel(CDC* pDC, CRect rc, const CString& strCaption) {
  CTKControlGalleryPaintManager::DrawLabel(pDC, rc, strCaption);
}

// Chooses the background by place before state: a gallery in a popup always takes the popup
// background, even when selected. Elsewhere an enabled, selected gallery takes the selected colour
// and any other the normal one. A colour the package lacks leaves the background as it was.
void CTKControlGalleryResourceTheme::FillControl(CDC* pDC, CTKControlGallery* pGallery, CRect rc) {
  if (!pDC || !pGallery) return;
  CTKCommandBar* pBar = pGallery->GetParent();
  if (pBar && pBar->GetType() == TKBarType::Popup && pBar->GetPosition() == TKBarPosition::Popup)
    FillSolid(pDC, rc, m_pTheme->GetColor(kPopupBack));
  else if (pGallery->GetSelected() && pGallery->GetEnabled())
    FillSolid(pDC, rc, m_clrControlGallerySelected.GetColor());
  else
    FillSolid(pDC, rc, m_clrControlGalleryNormal.GetColor());
  if (pGallery->GetShowBorders()) Frame(pDC, rc, m_clrControlGalleryBorder.GetColor());
  // A line one pixel high that sets the gallery off from the next control; with the bottom at 100
  // it lies at y 98.
  if (pGallery->IsFollowedByControl()) pDC->FillSolidRect(rc.left, rc.bottom - 2, rc.Width(), 1, kGalleryLine);
}

// Draws three buttons in the gallery's scroll column: up, down and one that opens the popup. The
// up picture is tested first, and without it none of them is drawn.
void CTKControlGalleryResourceTheme::DrawPopupScrollButtons(CDC* pDC, CTKControlGallery* pGallery) {
  if (!pDC || !pGallery) return;
  if (!m_pTheme->GetImage(u"CONTROLGALLERYUP")) return;
  const CRect rcColumn = pGallery->GetScrollBarRect();
  if (rcColumn.IsRectEmpty()) return;
  const int nTop = rcColumn.top;
  // Up and down have fixed heights and the popup button takes what remains. The three arrays go by
  // the same index, so their order must match.
  const CRect rcParts[] = {
      CRect(rcColumn.left, nTop, rcColumn.right, nTop + m_cyUpButton),
      CRect(rcColumn.left, nTop + m_cyUpButton, rcColumn.right, nTop + m_cyUpButton + m_cyDownButton),
      CRect(rcColumn.left, nTop + m_cyUpButton + m_cyDownButton, rcColumn.right, rcColumn.bottom)};
  const int nCodes[] = {CTKScrollBase::kHitUpArrow, CTKScrollBase::kHitDownArrow, CTKScrollBase::kHitStop};
  const LPCTSTR pszImages[] = {u"CONTROLGALLERYUP", u"CONTROLGALLERYDOWN", u"CONTROLGALLERYPOPUP"};
  const BOOL bTracking = pGallery->GetTrackInfo() != nullptr;
  const BOOL bEnabled = pGallery->GetEnabled() != 0;
  // As in DrawScrollBar, the same field is the pressed part while tracking and the hot part
  // otherwise.
  int nPressed = bTracking ? pGallery->m_nPressedHt : 0;
  int nHot = bTracking ? 0 : pGallery->m_nPressedHt;
  // A gallery that is itself hot with nothing chosen invites the popup.
  if (!nHot && !nPressed && bEnabled && (pGallery->GetSelected() == 2 || pGallery->GetSelected() == 3) &&
      pGallery->GetSelectedItem() == -1)
    nHot = CTKScrollBase::kHitStop;
  constexpr int kStates = 5;
  for (int i = 0; i < 3; ++i) {
    if (rcParts[i].IsRectEmpty()) continue;
    const BOOL bButtonEnabled = i == 2 || pGallery->IsScrollButtonEnabled(nCodes[i]);
    // Disabled wins over everything else. State 1 is again a button beside a lit one, and 0
    // applies only when no part is hot or pressed.
    int nState = 1;
    if (!bEnabled || !bButtonEnabled) nState = 4;
    else if (nPressed == nCodes[i]) nState = 3;
    else if (nHot == nCodes[i]) nState = 2;
    else if (!nHot && !nPressed) nState = 0;
    CTKResourceImage* pImage = m_pTheme->GetImage(pszImages[i]);
    if (!pImage) continue;
    pImage->DrawImageTransparent(pDC, rcParts[i], pImage->GetStateRect(nState, kStates), CRect(3, 3, 3, 3), kMagenta);
  }
}

// ---- slider ----

CTKSliderResourceTheme::CTKSliderResourceTheme(CTKResourceTheme* pTheme)
    : CTKSliderPaintManager(pTheme), m_pTheme(pTheme) {}

CTKSliderResourceTheme::~CTKSliderResourceTheme() = default;

// The buttons take the size of one state of the SLIDERUP picture; without it the base sizes stay.
void CTKSliderResourceTheme::ReadMetrics() {
  CTKSliderPaintManager::ReadMetrics();
  constexpr int kButtonStates = 3;
  if (CTKResourceImage* pImage = m_pTheme->GetImage(u"SLIDERUP")) {
    const CRect rc = pImage->GetStateRect(0, kButtonStates);
    m_cxHScroll = rc.Width();
    m_cyHScroll = rc.Height();
  }
  m_nThumbSize = kTrackSize;
}

// Draws horizontal sliders only: the track first, then ticks, both buttons and the thumb, so that
// the thumb covers ticks beneath it. Without the track picture nothing is drawn.
void CTKSliderResourceTheme::DrawScrollBar(CDC* pDC, CTKScrollBase* pScrollBar) {
  if (!pDC || !pScrollBar || pScrollBar->IsVertical()) return;
  const TK_SCROLLBAR_POSINFO& spi = pScrollBar->m_spi;
  if (spi.posMax <= spi.posMin) return;
  CTKResourceImage* pTrack = m_pTheme->GetImage(u"SLIDERTRACK");
  if (!pTrack) return;
  const TK_SCROLLBAR_TRACKINFO* track = pScrollBar->GetTrackInfo();
  const int nPressed = track ? pScrollBar->m_nPressedHt : 0;
  const int nHot = track ? 0 : pScrollBar->m_nPressedHt;
  const int yCentre = (spi.rc.top + spi.rc.bottom) / 2;
  constexpr int kButtonStates = 3;

  const CSize szTrack = pTrack->GetExtent();
  // The track runs between the buttons at the picture's own height: with the centre at 11 and a
  // picture 5 high it covers 9 to 14.
  const CRect rcTrack(spi.pxUpArrow, yCentre - szTrack.cy / 2, spi.pxDownArrow, yCentre - szTrack.cy / 2 + szTrack.cy);
  pTrack->DrawImage(pDC, rcTrack, pTrack->GetStateRect(0, 1));

  if (CTKResourceImage* pTick = m_pTheme->GetImage(u"SLIDERTICK")) {
    const CSize szTick = pTick->GetExtent();
    const auto tick = [&](int x) {
      pTick->DrawImage(pDC, CRect(CPoint(x - szTick.cx / 2, yCentre - szTick.cy / 2), szTick),
                       pTick->GetStateRect(0, 1));
    };
    // A slider without ticks of its own gets one in the middle of the track.
    if (pScrollBar->m_arrTicks.empty()) {
      tick((rcTrack.left + rcTrack.right) / 2);
    } else {
      // Ticks are spread over the track less 6 pixels at each end. The division is sound because
      // an empty range has returned above.
      const int nLeft = rcTrack.left + 6;
      const int nWidth = rcTrack.right - 6 - nLeft;
      for (double value : pScrollBar->m_arrTicks) {
        const int x = static_cast<int>((value - spi.posMin) * nWidth / (spi.posMax - spi.posMin));
        // Ticks that fall on or beyond either end are left out. With positions 0 to 100 and a
        // width of 88, the value 50 lands at 44 and is drawn, while 0 and 100 land at 0 and 88 and
        // are not.
        if (x > 0 && x < nWidth) tick(nLeft + x);
      }
    }
  }

  const auto button = [&](LPCTSTR pszImage, CRect rc, int nCode) {
    CTKResourceImage* pImage = m_pTheme->GetImage(pszImage);
    if (!pImage) return;
    // The pictures have three states: idle, hot and pressed.
    const int nState = nPressed == nCode ? 2 : nHot == nCode ? 1 : 0;
    const CRect rcSrc = pImage->GetStateRect(nState, kButtonStates);
    const CPoint pt(rc.left + (rc.Width() - rcSrc.Width()) / 2, yCentre - rcSrc.Height() / 2);
    pImage->DrawImage(pDC, CRect(pt, rcSrc.Size()), rcSrc);
  };
  button(u"SLIDERUP", CRect(spi.pxTop, spi.rc.top, spi.pxUpArrow, spi.rc.bottom), CTKScrollBase::kHitUpArrow);
  button(u"SLIDERDOWN", CRect(spi.pxDownArrow, spi.rc.top, spi.pxBottom, spi.rc.bottom),
         CTKScrollBase::kHitDownArrow);

  const BOOL bThumb = spi.posMax - spi.page - spi.posMin + 1 > 0 && pScrollBar->IsScrollBarEnabled();
  CTKResourceImage* pThumb = m_pTheme->GetImage(u"SLIDERTHUMB");
  if (!bThumb || !pThumb) return;
  // Pointing at or pressing the track beside the thumb shows the thumb as hot; only holding the
  // thumb itself shows it pressed.
  int nState = 0;
  if (nPressed == CTKScrollBase::kHitThumb) nState = 2;
  else if (nPressed == CTKScrollBase::kHitPageUp || nPressed == CTKScrollBase::kHitPageDown ||
           nHot == CTKScrollBase::kHitPageUp || nHot == CTKScrollBase::kHitPageDown || nHot == CTKScrollBase::kHitThumb)
    nState = 1;
  const CRect rcSrc = pThumb->GetStateRect(nState, kButtonStates);
  // The hit area only gives the centre; the thumb is drawn at its picture's size, which may differ
  // from that area.
  const int xCentre = (spi.pxThumbTop + spi.pxThumbBottom) / 2;
  pThumb->DrawImage(pDC, CRect(CPoint(xCentre - rcSrc.Width() / 2, yCentre - rcSrc.Height() / 2), rcSrc.Size()),
                    rcSrc);
}

// ---- progress ----

CTKProgressResourceTheme::CTKProgressResourceTheme(CTKResourceTheme* pTheme)
    : CTKProgressPaintManager(pTheme), m_pTheme(pTheme) {
  m_nDefaultHeight = kResourceDefaultHeight;
}

CTKProgressResourceTheme::~CTKProgressResourceTheme() = default;

// Draws the track, then the filled part inside its 2-pixel border, and last a short end piece
// beyond the fill. Without the track picture nothing is drawn, and without the chunk picture the
// track stays empty.
void CTKProgressResourceTheme::DrawProgress(CDC* pDC, CTKProgressBase* pProgress) {
  if (!pDC || !pProgress) return;
  CTKResourceImage* pTrack = m_pTheme->GetImage(u"PROGRESSTRACK");
  if (!pTrack) return;
  const CRect rc = pProgress->GetProgressRect();
  pTrack->DrawImageTransparent(pDC, rc, pTrack->GetStateRect(0, 1), CRect(2, 2, 2, 2), kMagenta);

  int nLower = 0, nUpper = 0;
  pProgress->GetRange(nLower, nUpper);
  // An empty or reversed range has nothing to fill; a position outside the
  // range fills to its nearer end.
  if (nUpper <= nLower) return;
  const int nPos = std::clamp(pProgress->GetPos(), nLower, nUpper);
  CRect rcInner(rc);
  rcInner.DeflateRect(2, 2);
  if (rcInner.IsRectEmpty()) return;
  // MulDiv multiplies in 64 bits, so a large range does not overflow, and rounds to the nearest
  // pixel. An inner width of 96 at position 50 of 0 to 100 gives 48.
  const int w = MulDiv(rcInner.Width(), nPos - nLower, nUpper - nLower);
  if (w <= 0) return;
  CTKResourceImage* pChunk = m_pTheme->GetImage(u"PROGRESSCHUNK");
  if (!pChunk) return;
  constexpr int kEndWidth = 4;
  const CRect rcImage = pChunk->GetStateRect(0, 1);
  // The last 4 columns of the chunk picture are the end piece and the rest is the body; the limit
  // keeps a narrower picture from giving a negative width.
  const int nBodyWidth = std::max(0, static_cast<int>(rcImage.Width()) - kEndWidth);
  CRect rcBody(rcImage.left, rcImage.top, rcImage.left + nBodyWidth, rcImage.bottom);
  // A fill shorter than the body uses the body's right-hand columns instead of squeezing it. For a
  // picture 20 wide the body is 16, and a fill of 10 takes columns 6 to 16.
  if (w < nBodyWidth) rcBody.left = rcBody.right - w;
  pChunk->DrawImage(pDC, CRect(rcInner.left, rcInner.top, rcInner.left + w, rcInner.bottom), rcBody, CRect(2, 2, 2, 2));
  const int xEnd = rcInner.left + w;
  // The end piece needs at least 2 free pixels after the fill and is cut to the room there is.
  // With the inner edge at 100, a fill ending at 97 gets 3 of its 4 columns, and one ending at 99
  // gets none.
  if (xEnd < rcInner.right - 1) {
    const int nEnd = std::min(kEndWidth, static_cast<int>(rcInner.right) - xEnd);
    const CRect rcEnd(rcImage.right - kEndWidth, rcImage.top, rcImage.right - kEndWidth + nEnd, rcImage.bottom);
    pChunk->DrawImage(pDC, CRect(xEnd, rcInner.top, xEnd + nEnd, rcInner.bottom), rcEnd, CRect(0, 2, 0, 2));
  }
}
