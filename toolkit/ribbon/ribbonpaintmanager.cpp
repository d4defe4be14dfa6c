/*
 * Paints the ribbon, its tabs, groups, pop-up bars and system button from named skin pictures and
 * colours. RefreshMetrics caches heights, spacings and colours that the drawing methods then read,
 * so it has to run again after a change of skin or font. Pictures go through DrawImage, whose
 * FALSE for a name the skin lacks lets a caller choose another one. DrawsOpaque repeats that
 * drawing's rules without painting, and the opaque-rectangle methods use it to tell what a picture
 * will cover. Tabs take a detour: the tab paint manager calls the nested appearance set, which
 * calls back into the owner here.
 */
#include "toolkit/ribbon/ribbonpaintmanager.h"

#include <algorithm>
#include <cstdlib>

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/common/winthemewrapper.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbongroups.h"
#include "toolkit/ribbon/ribbonsystembutton.h"
#include "toolkit/ribbon/ribbonsystemlist.h"
#include "toolkit/ribbon/ribbonsystemtheme.h"
#include "toolkit/ribbon/ribbontab.h"
#include "toolkit/tabmanager/tabpaintmanager.h"
#include "toolkit/themes/framepaintmanager.h"
#include "toolkit/themes/paintmanager.h"

namespace {

// Passed to DrawImageTransparent as the colour key. DrawsOpaque counts a pixel of exactly this
// colour as a hole when the image has no alpha.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
// The skin section that RefreshMetrics reads; only FlatFrame comes from another one, "Window".
constexpr LPCTSTR kRibbon = u"Ribbon";
// The text flags of group captions: centred, one line, no prefix, ellipsis.
constexpr UINT kGroupCaptionFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
// A floor for GetControlHeight, and also the limit up to which RefreshMetrics keeps the tab height
// at 23.
constexpr int kMinControlHeight = 22;
// Caption text: one line, vertically centred, no prefix, end ellipsis.
constexpr UINT kDwmTextFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
// Glass text: composited, with a glow of 8 pixels, in black.
constexpr DWORD kDttGlowSize = 0x0800;
// DrawThemeTextEx reads a DTTOPTS field only when its flag is set: the glow flag goes with
// iGlowSize and DTT_TEXTCOLOR with crText, both filled in DrawDwmCaptionText.
constexpr DWORD kDwmTextFlags = DTT_COMPOSITED | kDttGlowSize | DTT_TEXTCOLOR;
constexpr int kDwmGlowSize = 8;
// The "WINDOW" style's caption parts and states.
constexpr int kCaptionPartActive = 1;
constexpr int kCaptionPartInactive = 2;
constexpr int kCaptionStateNormal = 1;
constexpr int kCaptionStateMaximized = 5;
// A skin's File button margins and group spacing go straight into the
// ribbon's pixel sums, so a damaged one could overflow them or throw the
// ribbon off the window. The shipped skins use margins of 0 or 3 and a
// spacing of 0 or 2: these bounds keep those as they are.
constexpr int kMaxFileButtonMargin = 16;
constexpr int kMaxGroupSpacing = 32;

// The index is a tab's context colour number, so the order is fixed by the tabs' numbers. Entry 0
// stands for a tab that is not contextual. The names become part of picture names and must match
// the skin's spelling.
const char16_t* const kContextColorNames[] = {u"", u"BLUE", u"YELLOW", u"GREEN", u"RED", u"PURPLE", u"CYAN", u"ORANGE"};

// Looked up afresh at each use, so no picture pointer is kept across a change of skin. The result
// can be null, and the callers test for it.
CTKResourceImage* Image(const CString& strImage) { return GetResourceImages()->GetImage(strImage); }

// A key the skin does not define is stored as kNone. Drawing code tests for that value and then
// leaves out the fill or takes a system colour.
void ReadColor(CTKPaintManagerColor& clr, LPCTSTR pszSection, LPCTSTR pszKey) {
  clr.SetStandardValue(GetResourceImages()->GetIniColor(pszSection, pszKey, CTKPaintManagerColor::kNone));
}

// The strip of the tab's contextual set, else the plain name.
CString ContextImage(const CTKRibbonTab* pTab, const char16_t* pszPart) {
  // A null tab or a colour of 0 or less gives an empty string, which HasImage and DrawImage take
  // as no picture; choosing the plain name is left to the caller. Colour 3 with the part "CLIENT"
  // gives "CONTEXTTABGREENCLIENT".
  const int nColor = pTab ? pTab->GetContextColor() : 0;
  if (nColor <= 0) return CString();
  CString strName;
  strName.Format(u"CONTEXTTAB%s%s", CTKRibbonPaintManager::GetContextColorName(nColor).GetString(), pszPart);
  return strName;
}

}  // namespace

// ---- hooking into the looks ----

void CTKRibbonPaintManager::RegisterWithLooks() {
  // The looks reach the ribbon only through these function pointers and see its parts as plain
  // CCmdTarget objects. The lambdas capture nothing, which is what lets them convert to function
  // pointers.
  CTKPaintManager::RibbonPartFactory factory;
  factory.pfnCreate = [](CTKPaintManager* pTheme) -> CCmdTarget* { return new CTKRibbonPaintManager(pTheme); };
  factory.pfnCreateSystem = [](CTKPaintManager* pTheme) -> CCmdTarget* { return new CTKRibbonSystemTheme(pTheme); };
  // The static cast relies on the part being the one pfnCreate returned; a part from
  // pfnCreateSystem has another type and must not be passed here.
  factory.pfnRefresh = [](CCmdTarget* pPart) { static_cast<CTKRibbonPaintManager*>(pPart)->RefreshMetrics(); };
  // A control that stands in no ribbon group has a null group and counts as not grouped.
  factory.pfnIsGroupedControl = [](const CTKControl* pControl) -> BOOL {
    auto* pGroup = static_cast<CTKRibbonGroup*>(pControl->GetRibbonGroup());
    return pGroup && pGroup->IsControlsGrouping();
  };
  // The IsRibbonBar test has to come before the static cast, because a control's parent may be
  // another kind of bar.
  factory.pfnIsQuickAccessControl = [](const CTKControl* pControl) -> BOOL {
    CTKCommandBar* pBar = pControl->GetParent();
    return pBar && pBar->IsRibbonBar() && static_cast<CTKRibbonBar*>(pBar)->IsQuickAccessControl(pControl);
  };
  factory.pfnDrawGroupedControl = [](CCmdTarget* pPart, CDC* pDC, CTKControl* pControl) -> BOOL {
    return static_cast<CTKRibbonPaintManager*>(pPart)->DrawControlsGroupingButton(pDC, pControl);
  };
  CTKPaintManager::SetRibbonPartFactory(factory);
}

// The tab paint manager is created first because RefreshMetrics passes the ribbon's font and text
// colours on to it.
CTKRibbonPaintManager::CTKRibbonPaintManager(CTKPaintManager* pTheme) : m_pTheme(pTheme) {
  CreateTabPaintManager();
  RefreshMetrics();
}

CTKRibbonPaintManager::~CTKRibbonPaintManager() = default;

void CTKRibbonPaintManager::CreateTabPaintManager() {
  m_pTabPaintManager = CTKRefPtr<CTKTabPaintManager>::Adopt(new CTKTabPaintManager());
  // The appearance set keeps a raw pointer to this object, while the tab paint manager that owns
  // the set is reference counted. Nobody may draw tabs through it once this object is gone.
  m_pTabPaintManager->SetAppearanceSet(std::make_unique<CRibbonAppearanceSet>(this));
  m_pTabPaintManager->SetLayout(1);
  m_pTabPaintManager->SetColorSet(std::make_unique<CRibbonColorSet>());
  m_pTabPaintManager->m_bFillBackground = FALSE;
  m_pTabPaintManager->m_bHotTracking = TRUE;
  m_pTabPaintManager->m_clientFrame = TKTabClientFrame::SingleLine;
  m_pTabPaintManager->m_bDrawTextNoPrefix = FALSE;
  // The 2 pixels above and the 2 below are the 4 that CRibbonAppearanceSet::RefreshMetrics takes
  // off the button height, so the two places must change together.
  m_pTabPaintManager->m_rcButtonMargin = CRect(0, 2, 0, 2);
  m_pTabPaintManager->m_rcButtonTextPadding = CRect(4, 0, 4, 0);
  m_pTabPaintManager->m_nItemExtraLength = 21;
  m_pTabPaintManager->m_bDrawTextEndEllipsis = FALSE;
  m_pTabPaintManager->m_bDrawFocusRect = FALSE;
  m_pTabPaintManager->m_toolTipBehaviour = TKTabToolTipMode::Truncated;
  m_pTabPaintManager->m_bClipHeader = FALSE;
}

// The look's height counts only when it is above the minimum: 18 gives 22, 30 gives 30, and
// without a look the result is 22.
int CTKRibbonPaintManager::GetControlHeight() const {
  return std::max(kMinControlHeight, m_pTheme ? m_pTheme->GetControlHeight() : kMinControlHeight);
}

// The 0 returned without a look is not above 11, so RefreshMetrics then keeps the height of the
// system's menu font.
int CTKRibbonPaintManager::GetFontHeight() const { return m_pTheme ? m_pTheme->GetFontHeight() : 0; }

// The height is stored in the look, not here. This method recalculates nothing itself; the group
// caption height and the tab font follow at the next RefreshMetrics.
void CTKRibbonPaintManager::SetFontHeight(int nHeight) {
  if (m_pTheme) m_pTheme->SetFontHeight(nHeight);
}

// The font belongs to the look, and the result is null without one, so callers test it before
// selecting it into a DC.
CFont* CTKRibbonPaintManager::GetRibbonFont() { return m_pTheme ? m_pTheme->GetRegularFont() : nullptr; }

// Colour 0 and a number outside the table both give an empty name. The range test guards the
// array, since the number comes from tabs and context headers.
CString CTKRibbonPaintManager::GetContextColorName(int nColor) {
  if (nColor < 0 || nColor >= static_cast<int>(std::size(kContextColorNames))) return CString();
  return CString(kContextColorNames[nColor]);
}

// The order inside matters: the tab height and the text colours must be set before the tab paint
// manager is refreshed, because its appearance set and colour set take them from here.
void CTKRibbonPaintManager::RefreshMetrics() {
  NONCLIENTMETRICS metrics{};
  // The size without the structure's last int is the one that systems before the padded border
  // field accept, and later ones accept it too. As the structure starts zeroed, a failed call
  // leaves a font height of 0, and the minimum heights below apply.
  metrics.cbSize = sizeof(NONCLIENTMETRICS) - sizeof(int);
  ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
  // A font height is negative when it means the character height, hence the absolute value. A
  // look's font height above 11 replaces the system's.
  int F = std::abs(metrics.lfMenuFont.lfHeight);
  if (GetFontHeight() > 11) F = GetFontHeight();
  const int h = GetControlHeight();
  // A control height of 22 gives tabs of 23 pixels, one of 30 gives 32.
  m_nTabHeight = h <= kMinControlHeight ? 23 : h + 2;
  // The caption height is one and a half times the font height, at least 17. A font of 12 or less
  // counts as 11: 11 * 144 / 96 is 16, raised to 17. A font of 16 gives 24. Multiplying first
  // keeps the integer division from losing the half.
  const int G = F > 12 ? F : 11;
  m_nGroupCaptionHeight = std::max(17, G * 144 / 96);
  ReadColor(m_clrRibbonFace, kRibbon, u"RibbonFace");
  ReadColor(m_clrRibbonInactiveFace, kRibbon, u"RibbonInactiveFace");
  ReadColor(m_clrTabNormalText, kRibbon, u"TabNormalText");
  ReadColor(m_clrTabHighlightText, kRibbon, u"TabHighlightText");
  ReadColor(m_clrTabSelectedText, kRibbon, u"TabSelectedText");
  if (m_pTabPaintManager) {
    // Runs after m_nTabHeight is set, since the ribbon's appearance set derives its button height
    // from GetTabHeight.
    m_pTabPaintManager->RefreshMetrics();
    LOGFONT lf{};
    // The font is copied by its description and only when it really exists; otherwise the tabs
    // keep the font they have.
    if (CFont* pFont = GetRibbonFont(); pFont && pFont->GetSafeHandle() && pFont->GetLogFont(&lf))
      m_pTabPaintManager->SetFontIndirect(&lf);
    // The colours are set after the refresh above, so that the colour set's own refresh does not
    // follow and replace them.
    if (CTKTabPaintManagerColorSet* pColors = m_pTabPaintManager->GetColorSet()) {
      pColors->m_clrNormalText.SetStandardValue(m_clrTabNormalText.GetColor());
      pColors->m_clrHighlightText.SetStandardValue(m_clrTabHighlightText.GetColor());
      pColors->m_clrSelectedText.SetStandardValue(m_clrTabSelectedText.GetColor());
    }
  }
  ReadColor(m_clrGroupCaptionText, kRibbon, u"GroupCaptionText");
  ReadColor(m_clrMinimizedFrameEdgeHighLight, kRibbon, u"MinimizedFrameEdgeHighLight");
  ReadColor(m_clrMinimizedFrameEdgeShadow, kRibbon, u"MinimizedFrameEdgeShadow");
  // One pixel more than the system's caption and at least 18: a system height of 23 gives 24.
  m_nCaptionHeight = std::max(18, ::GetSystemMetrics(SM_CYCAPTION) + 1);
  CTKResourceImages* pImages = GetResourceImages();
  // A skin without the key gets 2. Clamping turns -5 into 0 and 500 into 32 before the value
  // enters any layout sum.
  m_nGroupSpacing = std::clamp(pImages->GetIniInt(kRibbon, u"GroupSpacing", 2), 0, kMaxGroupSpacing);
  m_bFlatFrame = pImages->GetIniInt(u"Window", u"FlatFrame", 0) != 0;
  const CRect rcMargin = pImages->GetIniRect(kRibbon, u"FileButtonMargin", CRect(0, 0, 0, 0));
  // Each side is limited on its own, so one bad number does not spoil the other three: margins of
  // 3, -1, 40, 0 become 3, 0, 16, 0.
  const auto margin = [](int n) { return std::clamp(n, 0, kMaxFileButtonMargin); };
  m_rcFileButtonMargin =
      CRect(margin(rcMargin.left), margin(rcMargin.top), margin(rcMargin.right), margin(rcMargin.bottom));
  // Stored as read. DrawRibbonFrameSystemButton recognises 7 and treats any other value as 3, so
  // it needs no limits here.
  m_nFileButtonImageCount = pImages->GetIniInt(kRibbon, u"FileButtonImageCount", 3);
  ReadColor(m_clrRecentFileListEdgeShadow, kRibbon, u"RecentFileListEdgeShadow");
  ReadColor(m_clrRecentFileListEdgeHighLight, kRibbon, u"RecentFileListEdgeHighLight");
  ReadColor(m_clrRecentFileListBackground, kRibbon, u"RecentFileListBackground");
  ReadColor(m_clrFileButtonText, kRibbon, u"FileButtonText");
}

// ---- images ----

BOOL CTKRibbonPaintManager::HasImage(const CString& strImage) { return !strImage.IsEmpty() && Image(strImage); }

// This is the extent of the whole picture with all its states, not of one state. An unknown name
// gives 0 by 0, which callers use directly as a width of nothing.
CSize CTKRibbonPaintManager::GetImageSize(const CString& strImage) {
  CTKResourceImage* pImage = strImage.IsEmpty() ? nullptr : Image(strImage);
  return pImage ? pImage->GetExtent() : CSize(0, 0);
}

// The result tells whether the picture exists, not whether pixels were painted. An empty rectangle
// therefore returns TRUE, so that a caller does not go on to draw its substitute. The state picks
// one of nCount equal rows or cells, and the margins mark the edges that are not stretched.
BOOL CTKRibbonPaintManager::DrawImage(CDC* pDC, const CString& strImage, CRect rc, int nState, int nCount,
                                      CRect rcMargins, BOOL bTransparent) {
  CTKResourceImage* pImage = strImage.IsEmpty() ? nullptr : Image(strImage);
  if (!pImage) return FALSE;
  if (rc.IsRectEmpty()) return TRUE;
  const CRect rcSource = pImage->GetStateRect(nState, nCount);
  if (bTransparent) pImage->DrawImageTransparent(pDC, rc, rcSource, rcMargins, kMagenta);
  else pImage->DrawImage(pDC, rc, rcSource, rcMargins);
  return TRUE;
}

// Must get the same arguments as the DrawImage call it speaks for, as state, margins and
// transparency all affect the answer. In doubt it says FALSE, which costs at most some extra
// background painting. It scans the pixels of the state on each call until it meets one that is
// not opaque.
BOOL CTKRibbonPaintManager::DrawsOpaque(const CString& strImage, CRect rc, int nState, int nCount, CRect rcMargins,
                                        BOOL bTransparent) {
  CTKResourceImage* pImage = strImage.IsEmpty() || rc.IsRectEmpty() ? nullptr : Image(strImage);
  if (!pImage) return FALSE;
  const CSize szImage = pImage->GetExtent();
  const CRect rcSource = pImage->GetStateRect(nState, nCount);
  const std::vector<BYTE>& bits = pImage->GetBits();
  // Only where DrawImage lays its nine parts edge to edge over the whole
  // rectangle: the source holds its margins and fits the blending buffer.
  if (rcSource.IsRectEmpty() || rcSource.bottom > szImage.cy || rcMargins.top + rcMargins.bottom > rcSource.Height() ||
      rcMargins.left + rcMargins.right > rcSource.Width() || szImage.cx > CTKResourceImages::kBufferSize ||
      szImage.cy > CTKResourceImages::kBufferSize || bits.size() < static_cast<size_t>(szImage.cx) * szImage.cy * 4)
    return FALSE;
  // Every destination pixel is some source pixel of the state: all of them
  // must be opaque (alpha images) or differ from the colour key.
  const BOOL bAlpha = pImage->IsAlpha();
  for (int y = rcSource.top; y < rcSource.bottom; ++y) {
    // The rows are stored bottom up with 4 bytes a pixel: in a picture 60 high, row 0 is the
    // sixtieth in memory. The bytes run blue, green, red, alpha, hence the reversed indexes in RGB
    // below.
    const BYTE* row = bits.data() + static_cast<size_t>(szImage.cy - 1 - y) * szImage.cx * 4;
    for (int x = rcSource.left; x < rcSource.right; ++x) {
      const BYTE* px = row + static_cast<size_t>(x) * 4;
      // With alpha only 255 is opaque. Without it the colour key matters only when drawing
      // transparently; otherwise any pixel covers what lies under it.
      if (bAlpha ? px[3] != 255 : (bTransparent && RGB(px[2], px[1], px[0]) == kMagenta)) return FALSE;
    }
  }
  return TRUE;
}

// ---- the bar ----

void CTKRibbonPaintManager::FillRibbonBar(CDC* pDC, CTKRibbonBar* pBar) {
  CRect rc;
  pBar->GetClientRect(&rc);
  const COLORREF clrFace = m_clrRibbonFace.GetColor();
  // The face goes down first, as the toolbar frame and the closing lines are laid over it. A skin
  // without a face colour leaves the background as it was.
  if (clrFace != CTKPaintManagerColor::kNone) pDC->FillSolidRect(rc, clrFace);
  if (pBar->IsQuickAccessBelow() && pBar->IsQuickAccessVisible())
    DrawImage(pDC, u"RIBBONQUICKACCESSFRAME", pBar->GetQuickAccessRect(), 0, 1, CRect(3, 3, 3, 3));
  // With the quick-access toolbar below, its frame already ends the bar, so the lines are left
  // out. In a client area 50 high, the shadow takes row 48 and the highlight row 49.
  if (!pBar->IsGroupsVisible() && !pBar->IsQuickAccessBelow()) {
    // A minimised ribbon is closed by two lines.
    const COLORREF clrShadow = m_clrMinimizedFrameEdgeShadow.GetColor();
    const COLORREF clrHighlight = m_clrMinimizedFrameEdgeHighLight.GetColor();
    if (clrShadow != CTKPaintManagerColor::kNone) pDC->FillSolidRect(rc.left, rc.bottom - 2, rc.Width(), 1, clrShadow);
    if (clrHighlight != CTKPaintManagerColor::kNone)
      pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, clrHighlight);
  }
}

void CTKRibbonPaintManager::DrawGroupsBackground(CDC* pDC, CTKRibbonTab* pTab, CRect rc) {
  // The tab's colour alone decides between the contextual and the plain picture.
  // GetGroupsBackgroundOpaqueRect repeats this choice and the margins, and has to follow a change
  // made here.
  const CString strContext = ContextImage(pTab, u"CLIENT");
  if (!strContext.IsEmpty()) {
    // A picture of at most 4 pixels across cannot hold side margins of 8 each, so it gets 1 on
    // each side and stretches the columns between them.
    const int nSide = GetImageSize(strContext).cx <= 4 ? 1 : 8;
    DrawImage(pDC, strContext, rc, 0, 1, CRect(nSide, 8, nSide, 8), FALSE);
    return;
  }
  DrawImage(pDC, u"RIBBONGROUPS", rc, 0, 1, CRect(8, 8, 8, 8), FALSE);
}

// All or nothing: the whole rectangle when the picture DrawGroupsBackground would lay there is
// opaque, else an empty one. A wrong yes would let a caller skip painting that shows through.
CRect CTKRibbonPaintManager::GetGroupsBackgroundOpaqueRect(CTKRibbonTab* pTab, CRect rc) {
  const CString strContext = ContextImage(pTab, u"CLIENT");
  if (!strContext.IsEmpty()) {
    const int nSide = GetImageSize(strContext).cx <= 4 ? 1 : 8;
    return DrawsOpaque(strContext, rc, 0, 1, CRect(nSide, 8, nSide, 8), FALSE) ? rc : CRect();
  }
  return DrawsOpaque(u"RIBBONGROUPS", rc, 0, 1, CRect(8, 8, 8, 8), FALSE) ? rc : CRect();
}

void CTKRibbonPaintManager::DrawRibbonCaptionBar(CDC* pDC, CTKRibbonBar* pBar) {
  // The background comes first, because the toolbar's plate and the context headers lie on it.
  // Unlike DrawRibbonFrameCaption, this draws the active state only, with no icon and no title.
  DrawImage(pDC, u"FRAMETOPCENTER", pBar->GetCaptionRect(), 0, 2, CRect(0, 5, 0, 3), FALSE);
  DrawQuickAccessArea(pDC, pBar);
  DrawRibbonFrameContextHeaders(pDC, pBar);
}

// The result tells whether a visible system button in its round form stands in the caption, even
// when no plate was drawn. DrawRibbonFrameCaption uses it to leave out the frame's icon.
BOOL CTKRibbonPaintManager::DrawQuickAccessArea(CDC* pDC, CTKRibbonBar* pBar) {
  CTKRibbonControlSystemButton* pSystemButton = pBar->GetSystemButton();
  const BOOL bIconForm = pSystemButton && pSystemButton->IsVisible() && !pSystemButton->IsCaptionStyle();
  if (bIconForm && pBar->IsQuickAccessVisible() && !pBar->IsQuickAccessBelow()) {
    // The plate starts 15 pixels left of the toolbar, towards the round button, and sits 2 pixels
    // lower at the same height: a toolbar from (60, 4) to (200, 26) gets a plate from (45, 6) to
    // (200, 28).
    const CRect rcQuickAccess = pBar->GetQuickAccessRect();
    DrawImage(pDC, pBar->IsDwmEnabled() ? u"RIBBONQUICKACCESSAREADWM" : u"RIBBONQUICKACCESSAREA",
              CRect(rcQuickAccess.left - 15, rcQuickAccess.top + 2, rcQuickAccess.right,
                    rcQuickAccess.top + 2 + rcQuickAccess.Height()),
              0, 1, CRect(16, 3, 16, 3));
  }
  return bIconForm;
}

void CTKRibbonPaintManager::DrawRibbonFrameBorders(CDC* pDC, CTKRibbonBar* pBar) {
  CTKCommandBarsFrameHook* pHook = pBar ? pBar->GetFrameHook() : nullptr;
  // Only a flat skin frame whose caption the ribbon draws gets these lines. The DC must be that of
  // the frame's window, not of the bar, since the coordinates below start at the window's corner.
  if (!pDC || !pHook || !m_bFlatFrame || !pBar->IsFrameCaptionDrawn() || !pBar->GetSafeHwnd()) return;
  auto* pFrame = dynamic_cast<CTKFramePaintManager*>(pHook->GetFramePaintManager());
  const HWND hwndSite = pHook->GetSite();
  if (!pFrame || !::IsWindow(hwndSite)) return;
  const COLORREF clr = (pHook->IsFrameActive() ? pFrame->m_clrFrameBorderActive : pFrame->m_clrFrameBorderInactive)[3];
  // The frame's look has no border colour for this state, so nothing is painted.
  if (clr == CLR_NONE) return;
  // The ribbon's rows and the side border's width, in the frame's window
  // coordinates.
  CRect rcWindow, rcRibbon, rcClient;
  ::GetWindowRect(hwndSite, &rcWindow);
  ::GetWindowRect(pBar->GetSafeHwnd(), &rcRibbon);
  ::GetClientRect(hwndSite, &rcClient);
  ::ClientToScreen(hwndSite, reinterpret_cast<POINT*>(&rcClient.left));
  // ClientToScreen has moved the client's left edge to screen coordinates, so the difference is
  // the side border's width. For a window 800 wide with a border of 8, the lines fall on columns 7
  // and 792, just outside the client's 8 to 791.
  const int b = static_cast<int>(rcClient.left - rcWindow.left);
  // Without a side border there is no column to paint, and b - 1 would lie outside the window.
  if (b <= 0) return;
  const int nTop = static_cast<int>(rcRibbon.top - rcWindow.top);
  const int nHeight = rcRibbon.Height();
  pDC->FillSolidRect(b - 1, nTop, 1, nHeight, clr);
  pDC->FillSolidRect(rcWindow.Width() - b, nTop, 1, nHeight, clr);
}

void CTKRibbonPaintManager::DrawRibbonFrameCaption(CDC* pDC, CTKRibbonBar* pBar, BOOL bActive) {
  const CRect rc = pBar->GetCaptionRect();
  const BOOL bDwm = pBar->IsDwmEnabled();
  if (bDwm) {
    // On a composited frame, black painted by GDI has an alpha of 0 and shows as glass, so this
    // fill clears the caption for what is drawn over it.
    pDC->FillSolidRect(rc, RGB(0, 0, 0));
    if (m_bFlatFrame) DrawImage(pDC, u"RIBBONTABBACKGROUNDDWM", rc, 0, 1, CRect(10, 0, 10, 0), FALSE);
  } else {
    const int nState = bActive ? 0 : 1;
    const CRect rcMargins(0, 5, 0, 3);
    // The centre piece is drawn between the two corners. For a corner the skin does not have, the
    // width is 0 and the centre reaches the edge.
    const int nLeft = GetImageSize(u"FRAMETOPLEFT").cx;
    const int nRight = GetImageSize(u"FRAMETOPRIGHT").cx;
    DrawImage(pDC, u"FRAMETOPCENTER", CRect(rc.left + nLeft, rc.top, rc.right - nRight, rc.bottom), nState, 2, rcMargins,
              FALSE);
    DrawImage(pDC, u"FRAMETOPLEFT", CRect(rc.left, rc.top, rc.left + nLeft, rc.bottom), nState, 2, rcMargins);
    DrawImage(pDC, u"FRAMETOPRIGHT", CRect(rc.right - nRight, rc.top, rc.right, rc.bottom), nState, 2, rcMargins);
  }
  CTKCommandBarsFrameHook* pHook = pBar->GetFrameHook();
  CWnd* pSite = pBar->GetSite();
  const int nBorder = pHook ? pHook->GetFrameBorder() : 0;
  // On a composited frame the caption rectangle includes the top border, so contents are centred
  // below it. With a border of 8, a bottom of 30 and an icon of 16, the icon's top is 8 + (30 - 8
  // - 16) / 2 = 11.
  const int nTop = bDwm ? nBorder : 0;
  // A round system button stands at the left of the caption, with the
  // quick-access toolbar on its plate beside it; without one the frame's
  // icon stands there, and after it the separator from the toolbar.
  const BOOL bIconForm = DrawQuickAccessArea(pDC, pBar);
  HICON hIcon = pSite && !bIconForm ? CTKFramePaintManager::GetFrameSmallIcon(pSite->GetSafeHwnd()) : nullptr;
  if (hIcon) {
    const CSize szIcon(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON));
    const CRect rcIcon(CPoint(nBorder + 1, nTop + (rc.bottom - nTop - szIcon.cy) / 2), szIcon);
    DrawFrameIcon(pDC, pBar, rcIcon, hIcon);
    if (pBar->IsQuickAccessVisible() && !pBar->IsQuickAccessBelow()) {
      // The separator belongs to the icon: it is drawn only beside one, and only when the
      // quick-access toolbar shares the caption.
      const CSize sz = GetImageSize(u"SYSTEMICONSEPARATOR");
      DrawImage(pDC, u"SYSTEMICONSEPARATOR",
                CRect(CPoint(rcIcon.right + 2, nTop + (rc.bottom - nTop - sz.cy) / 2), sz), 0, 1, CRect());
    }
  }
  DrawRibbonFrameContextHeaders(pDC, pBar);

  // The title: centred in its rectangle when it fits.
  CRect rcText = pBar->GetCaptionTextRect();
  const CString& strText = pBar->GetCaptionText();
  if (rcText.IsRectEmpty() || strText.IsEmpty() || !pSite) return;
  // The title is measured in the frame's caption font, selected just for that and put back at
  // once. Measuring in another font would put the title off centre.
  auto* pFrame = pHook ? dynamic_cast<CTKFramePaintManager*>(pHook->GetFramePaintManager()) : nullptr;
  CFont* pFont = pFrame && pFrame->GetCaptionFont()->GetSafeHandle() ? pFrame->GetCaptionFont() : nullptr;
  CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
  const int nFree = rcText.Width() - static_cast<int>(pDC->GetTextExtent(strText).cx);
  if (pOld) pDC->SelectObject(pOld);
  // In 300 pixels a title of 200 leaves 100 free and starts 50 further right. One that does not
  // fit keeps the full rectangle and starts at its left edge.
  if (nFree > 0) rcText.left += nFree / 2;
  // A maximised window reaches past the screen's edge by its border, so the title moves down half
  // a border to look centred in the part that shows.
  if (::IsZoomed(pSite->GetSafeHwnd())) rcText.OffsetRect(0, nBorder / 2);
  if (bDwm) DrawDwmCaptionText(pDC, rcText, strText, pSite, bActive);
  else if (pHook && pHook->GetFramePaintManager()) pHook->GetFramePaintManager()->DrawCaptionText(pDC, rcText, pSite, bActive);
}

void CTKRibbonPaintManager::DrawFrameIcon(CDC* pDC, CTKRibbonBar*, CRect rc, HICON hIcon) {
  ::DrawIconEx(pDC->GetSafeHdc(), rc.left, rc.top, hIcon, rc.Width(), rc.Height(), 0, nullptr, DI_NORMAL);
}

// Tries the window style's glowing text first and falls back to plain DrawText when there is no
// style or no paint buffer. Context headers use it as well as the title, so the text comes as a
// parameter and is not read from the window.
void CTKRibbonPaintManager::DrawDwmCaptionText(CDC* pDC, CRect rc, const CString& strText, CWnd* pSite,
                                               BOOL bActive) {
  const BOOL bMaximized = pSite && ::IsZoomed(pSite->GetSafeHwnd());
  // The look's caption font, as the frame's title is measured in it.
  auto* pFrame = m_pTheme ? dynamic_cast<CTKFramePaintManager*>(m_pTheme->GetFramePaintManager()) : nullptr;
  CFont* pFont = pFrame ? pFrame->GetCaptionFont() : nullptr;
  // A font object without a handle cannot be selected, so it counts as none and the DC keeps its
  // current font.
  if (pFont && !pFont->GetSafeHandle()) pFont = nullptr;
  CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
  CTKWinThemeWrapper theme;
  theme.OpenThemeData(pSite ? pSite->GetSafeHwnd() : nullptr, u"WINDOW");
  BOOL bDrawn = FALSE;
  if (theme.IsAppThemed()) {
    // Text on glass needs the style's glow, drawn through a buffer that
    // holds the pixels it lies on.
    CRect rcBuffer = rc;
    // The buffer is 5 pixels wider on each side, so the glow is not cut off at the ends of the
    // text. The text rectangle itself stays as it is, because the buffer's DC uses the target's
    // coordinates.
    rcBuffer.InflateRect(5, 0);
    const HDC hDC = pDC->GetSafeHdc();
    HDC hPaintDC = nullptr;
    HPAINTBUFFER hBuffer = theme.BeginBufferedPaint(hDC, &rcBuffer, BPBF_TOPDOWNDIB, nullptr, &hPaintDC);
    if (hBuffer && hPaintDC) {
      ::BitBlt(hPaintDC, rcBuffer.left, rcBuffer.top, rcBuffer.Width(), rcBuffer.Height(), hDC, rcBuffer.left,
               rcBuffer.top, SRCCOPY);
      // The buffer's DC does not inherit the font selected into the target, so it is carried over
      // by hand. It is taken out again before the buffer ends, because its DC is gone after that.
      const HGDIOBJ hOldFont = ::SelectObject(hPaintDC, ::GetCurrentObject(hDC, OBJ_FONT));
      DTTOPTS options{};
      options.dwSize = sizeof(DTTOPTS);
      options.dwFlags = kDwmTextFlags;
      options.crText = RGB(0, 0, 0);
      options.iGlowSize = kDwmGlowSize;
      const int nPart = bActive ? kCaptionPartActive : kCaptionPartInactive;
      const int nState = bMaximized ? kCaptionStateMaximized : kCaptionStateNormal;
      theme.DrawThemeTextEx(hPaintDC, nPart, nState, strText, strText.GetLength(), kDwmTextFormat, &rc, &options);
      ::SelectObject(hPaintDC, hOldFont);
      // TRUE copies the buffer to the target; until then nothing is visible.
      theme.EndBufferedPaint(hBuffer, TRUE);
      bDrawn = TRUE;
    } else if (hBuffer) {
      // A buffer that came without a DC still has to be ended to release it; FALSE discards its
      // contents.
      theme.EndBufferedPaint(hBuffer, FALSE);
    }
  }
  if (!bDrawn) {
    // Without the style: black, white on a maximised composited frame.
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(bMaximized ? RGB(255, 255, 255) : RGB(0, 0, 0));
    pDC->DrawText(strText, &rc, kDwmTextFormat);
  }
  if (pOld) pDC->SelectObject(pOld);
}

void CTKRibbonPaintManager::DrawContextTabsBackground(CDC* pDC, CTKRibbonBar* pBar) {
  for (CTKRibbonTabContextHeader* pHeader : pBar->GetContextHeaders()) {
    // The strip runs from the left of the set's first tab to the right of its last one, over the
    // full height of the tab row. It is painted before the tabs, which then lie on it.
    CRect rc(pHeader->m_pFirstTab->GetRect().left, pBar->GetTabControlRect().top, pHeader->m_pLastTab->GetRect().right,
             pBar->GetTabControlRect().bottom);
    CString strImage;
    strImage.Format(u"CONTEXTTAB%sBACKGROUND", GetContextColorName(pHeader->m_nColor).GetString());
    DrawImage(pDC, strImage, rc, 0, 1, CRect(2, 2, 2, 2), FALSE);
  }
}

void CTKRibbonPaintManager::DrawRibbonFrameContextHeaders(CDC* pDC, CTKRibbonBar* pBar) {
  // Headers use the tabs' font, or the ribbon's when there is no tab paint manager. On a
  // composited frame, DrawDwmCaptionText selects the look's caption font over it when there is
  // one.
  CFont* pFont = m_pTabPaintManager ? m_pTabPaintManager->GetFont() : GetRibbonFont();
  CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
  const COLORREF clrText = m_clrTabNormalText.GetColor();
  // The colour and the background mode are set once for all headers. They serve the plain DrawText
  // branch, as the composited one sets its own.
  pDC->SetTextColor(clrText == CTKPaintManagerColor::kNone ? ::GetSysColor(COLOR_BTNTEXT) : clrText);
  pDC->SetBkMode(TRANSPARENT);
  for (CTKRibbonTabContextHeader* pHeader : pBar->GetContextHeaders()) {
    CString strImage;
    strImage.Format(u"CONTEXTTAB%sHEADER", GetContextColorName(pHeader->m_nColor).GetString());
    DrawImage(pDC, strImage, pHeader->m_rcRect, 0, 1, CRect(2, 4, 2, 2), FALSE);
    CRect rcText = pHeader->m_rcRect;
    rcText.left += 6;
    if (pBar->IsDwmEnabled()) DrawDwmCaptionText(pDC, rcText, pHeader->m_strCaption, pBar->GetSite(), TRUE);
    else pDC->DrawText(pHeader->m_strCaption, &rcText, kDwmTextFormat);
  }
  if (pOld) pDC->SelectObject(pOld);
}

// ---- tabs ----

CTKRibbonPaintManager::TabLook CTKRibbonPaintManager::GetTabLook(CTKTabManagerItem* pItem) {
  // An item whose strip is not the ribbon's gets the default look.
  TabLook look;
  auto* pStrip = dynamic_cast<CTKRibbonControlTab*>(pItem->GetTabManager());
  if (!pStrip) return look;
  look.bSelected = pStrip->GetSelectedItem() == pItem;
  look.bHot = pStrip->GetHighlighted() == pItem;
  look.bPressed = static_cast<CTKTabManager*>(pStrip)->GetPressed() == pItem;
  // Focus belongs to the strip as a whole, so only its selected tab can show it.
  look.bFocused = look.bSelected && pStrip->IsFocused();
  CTKRibbonBar* pRibbon = pStrip->GetRibbonBar();
  if (pRibbon && pRibbon->IsMinimized()) {
    // With the groups of a minimised ribbon popped up, the tab stays selected but loses its hot
    // and focused look. With them closed no tab looks selected, since no groups are showing.
    if (pStrip->GetPopuped()) {
      look.bHot = look.bFocused = FALSE;
    } else {
      // The focus is turned into the hot look before it is cleared in the next line, so the
      // keyboard's place stays visible. In the other order, a focused tab would lose its mark.
      look.bHot = (look.bHot || look.bFocused);
      look.bSelected = look.bFocused = FALSE;
    }
  }
  return look;
}

void CTKRibbonPaintManager::DrawRibbonTab(CDC* pDC, CTKTabManagerItem* pItem) {
  const TabLook look = GetTabLook(pItem);
  const CRect rc = pItem->GetRect();
  auto* pTab = static_cast<CTKRibbonTab*>(pItem);
  // A tab that is neither selected nor hot gets no picture of its own and shows what lies behind
  // it.
  if (look.bSelected || look.bHot) {
    const CString strContext = ContextImage(pTab, u"");
    BOOL bDrawn = FALSE;
    if (!strContext.IsEmpty() && HasImage(strContext)) {
      // The height tells which kind of strip the skin has. Below 70 pixels it has 3 states: hot,
      // selected, selected and focused. A taller one has 5, of which 1 is used for hot and 3 for
      // selected.
      const BOOL bShort = GetImageSize(strContext).cy < 70;
      if (bShort) {
        const int nState = !look.bSelected ? 0 : look.bFocused ? 2 : 1;
        bDrawn = DrawImage(pDC, strContext, rc, nState, 3, CRect(5, 5, 5, 5));
      } else if (!(look.bSelected && (look.bHot || look.bFocused))) {
        bDrawn = DrawImage(pDC, strContext, rc, look.bSelected ? 3 : 1, 5, CRect(5, 5, 5, 5));
      } else {
        // A selected contextual tab that is hot or focused takes the plain
        // tab's selected-and-focused row.
        bDrawn = DrawImage(pDC, u"RIBBONTAB", rc, 5, 6, CRect(5, 5, 5, 5));
      }
    }
    // Reached by plain tabs and by contextual ones whose picture is not in the skin. In the plain
    // strip, 1 is hot, 2 pressed, 3 selected, 4 selected and hot, 5 selected and focused; focus
    // wins over hot.
    if (!bDrawn) {
      int nState = 1;
      if (look.bSelected) nState = look.bFocused ? 5 : look.bHot ? 4 : 3;
      else if (look.bPressed) nState = 2;
      DrawImage(pDC, u"RIBBONTAB", rc, nState, 6, CRect(5, 5, 5, 5));
    }
  }
  // Separators appear only on tabs squeezed below their natural length, where the captions would
  // otherwise run close together.
  if (pItem->GetLength() < pItem->GetNaturalLength()) {
    const CSize sz = GetImageSize(u"RIBBONTABSEPARATOR");
    DrawImage(pDC, u"RIBBONTABSEPARATOR", CRect(rc.right - sz.cx, rc.top, rc.right, rc.bottom - 1), 0, 1, CRect());
  }
  if (CTKRibbonTabContextHeader* pHeader = pTab->GetContextHeader()) {
    // The outer edges of a contextual set are marked, so its inner tabs get no line and a set of
    // one tab gets both.
    if (pHeader->m_pFirstTab == pTab)
      DrawImage(pDC, u"CONTEXTTABSEPARATOR", CRect(rc.left, rc.top, rc.left + 1, rc.bottom), 0, 1, CRect(), FALSE);
    if (pHeader->m_pLastTab == pTab)
      DrawImage(pDC, u"CONTEXTTABSEPARATOR", CRect(rc.right - 1, rc.top, rc.right, rc.bottom), 0, 1, CRect(), FALSE);
  }
}

CTKRibbonPaintManager::CRibbonAppearanceSet::CRibbonAppearanceSet(CTKRibbonPaintManager* pOwner)
    : CTKTabPaintManagerAppearanceSet(TKTabAppearance::PropertyPageFlat), m_pOwner(pOwner) {
  m_rcHeaderMargin = CRect(0, 1, 0, 0);
}

void CTKRibbonPaintManager::CRibbonAppearanceSet::RefreshMetrics() {
  // The base class goes first, because it may set the same fields; the ribbon's margin and height
  // then replace its values.
  CTKTabPaintManagerAppearanceSet::RefreshMetrics();
  m_rcHeaderMargin = CRect(0, 1, 0, 0);
  // The header is one pixel taller than a tab; the button margins take 4.
  m_nButtonHeight = m_pOwner->GetTabHeight() + 1 - 4;
}

BOOL CTKRibbonPaintManager::CRibbonAppearanceSet::DrawTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect) {
  auto* pStrip = dynamic_cast<CTKRibbonControlTab*>(pTabManager);
  // The context strips go under the tabs, so they are drawn before the loop. A tab control that is
  // not the ribbon's simply has none.
  if (pStrip && pStrip->GetRibbonBar()) m_pOwner->DrawContextTabsBackground(pDC, pStrip->GetRibbonBar());
  pDC->SetBkMode(TRANSPARENT);
  for (int i = 0; i < pTabManager->GetItemCount(); ++i) {
    CTKTabManagerItem* pItem = pTabManager->GetItem(i);
    // Hidden tabs and those the layout gave no room are passed over.
    if (!pItem->IsVisible() || pItem->GetRect().IsRectEmpty()) continue;
    m_pOwner->DrawRibbonTab(pDC, pItem);
    // The content comes after the tab's picture, which would otherwise cover the caption.
    m_pPaintManager->DrawItemContent(pDC, pItem, pItem->GetRect(), TRUE);
  }
  return TRUE;
}

void CTKRibbonPaintManager::CRibbonColorSet::RefreshMetrics() { CTKTabColorSetOffice2003::RefreshMetrics(); }

// ---- groups ----

// Where a group's pictures go: its client part above its caption.
struct CTKRibbonPaintManager::GroupParts {
  CRect rc, rcClient, rcCaption;
  int nState = 0;
  CRect rcMargins{5, 5, 5, 5};
};

// DrawGroup and GetGroupOpaqueRect both take their rectangles from here, which keeps them in
// agreement. A group from 0 to 90 with a caption height of 17 has its client part from 0 to 73 and
// its caption from 73 to 90.
CTKRibbonPaintManager::GroupParts CTKRibbonPaintManager::PartsOf(CTKRibbonGroup* pGroup) const {
  GroupParts parts;
  parts.rc = pGroup->GetRect();
  parts.rcClient = parts.rc;
  parts.rcClient.bottom -= m_nGroupCaptionHeight;
  parts.rcCaption = CRect(parts.rc.left, parts.rcClient.bottom, parts.rc.right, parts.rc.bottom);
  parts.nState = pGroup->IsHighlighted() ? 1 : 0;
  return parts;
}

void CTKRibbonPaintManager::DrawGroup(CDC* pDC, CTKRibbonGroup* pGroup) {
  // A reduced group is shown by its pop-up button, which DrawControlGroupPopup paints.
  if (pGroup->IsReduced()) return;
  const auto [rc, rcClient, rcCaption, nState, rcMargins] = PartsOf(pGroup);
  CTKRibbonTab* pTab = pGroup->GetParentTab();
  if (pTab && pTab->GetContextColor() > 0) {
    const CString strClient = ContextImage(pTab, u"GROUPCLIENT");
    // First the picture of the tab's own colour over the whole group. Failing that, the shared
    // contextual pictures: if there is a caption picture, the client picture covers only the part
    // above it, else the whole group.
    if (!DrawImage(pDC, strClient, rc, nState, 2, rcMargins)) {
      if (!DrawImage(pDC, u"CONTEXTTABGROUPCAPTION", rcCaption, nState, 2, rcMargins))
        DrawImage(pDC, u"CONTEXTTABGROUPCLIENT", rc, nState, 2, rcMargins);
      else DrawImage(pDC, u"CONTEXTTABGROUPCLIENT", rcClient, nState, 2, rcMargins);
    }
  } else if (HasImage(u"RIBBONGROUPCAPTION")) {
    // A skin with a caption picture has the group in two pieces; one without it has a client
    // picture that includes the caption's area.
    DrawImage(pDC, u"RIBBONGROUPCLIENT", rcClient, nState, 2, rcMargins);
    DrawImage(pDC, u"RIBBONGROUPCAPTION", rcCaption, nState, 2, rcMargins);
  } else {
    DrawImage(pDC, u"RIBBONGROUPCLIENT", rc, nState, 2, rcMargins);
  }
  // The separator is 3 pixels wide and reaches 2 past the group's right edge, into the gap between
  // groups.
  DrawImage(pDC, u"RIBBONGROUPSEPARATOR", CRect(rc.right - 1, rc.top + 2, rc.right + 2, rc.bottom - 5), 0, 1, CRect());

  CString strCaption = pGroup->GetCaption();
  // The caption is drawn with DT_NOPREFIX, which would print the ampersands of mnemonics, so they
  // are removed first.
  strCaption.Replace(u"&", u"");
  CRect rcText = rcCaption;
  rcText.OffsetRect(0, -1);
  // The option button stands at the right of the caption. With a caption height of 17 the text
  // gives up 18 pixels, so it is centred in what remains.
  if (pGroup->IsOptionButtonVisible()) rcText.right -= m_nGroupCaptionHeight + 1;
  rcText.DeflateRect(2, 2);
  CFont* pOld = GetRibbonFont() ? pDC->SelectObject(GetRibbonFont()) : nullptr;
  const COLORREF clrText = m_clrGroupCaptionText.GetColor();
  pDC->SetTextColor(clrText == CTKPaintManagerColor::kNone ? ::GetSysColor(COLOR_BTNTEXT) : clrText);
  pDC->SetBkMode(TRANSPARENT);
  pDC->DrawText(strCaption, &rcText, kGroupCaptionFormat);
  if (pOld) pDC->SelectObject(pOld);
}

CRect CTKRibbonPaintManager::GetGroupOpaqueRect(CTKRibbonGroup* pGroup) {
  // The same pictures DrawGroup chooses; the contextual ones are left out.
  if (pGroup->IsReduced()) return CRect();
  CTKRibbonTab* pTab = pGroup->GetParentTab();
  // Contextual groups are reported as not opaque without looking at their pictures, which only
  // means that the background behind them gets painted.
  if (pTab && pTab->GetContextColor() > 0) return CRect();
  const auto [rc, rcClient, rcCaption, nState, rcMargins] = PartsOf(pGroup);
  if (HasImage(u"RIBBONGROUPCAPTION")) {
    // The two pictures together cover the group, so both must be opaque before the whole rectangle
    // can be claimed.
    const BOOL bOpaque = DrawsOpaque(u"RIBBONGROUPCLIENT", rcClient, nState, 2, rcMargins) &&
                         DrawsOpaque(u"RIBBONGROUPCAPTION", rcCaption, nState, 2, rcMargins);
    return bOpaque ? rc : CRect();
  }
  return DrawsOpaque(u"RIBBONGROUPCLIENT", rc, nState, 2, rcMargins) ? rc : CRect();
}

CSize CTKRibbonPaintManager::DrawControlGroupOption(CDC* pDC, CTKControl* pControl, BOOL bDraw) {
  // Measuring returns before the DC or the control is touched. The size is fixed and does not
  // depend on the skin.
  if (!bDraw) return CSize(15, 14);
  const int nState = pControl->GetPressed() ? 2 : pControl->GetSelected() ? 1 : 0;
  DrawImage(pDC, u"RIBBONOPTIONBUTTON", pControl->GetRect(), nState, 4, CRect(3, 2, 2, 2));
  return CSize(15, 14);
}

CSize CTKRibbonPaintManager::DrawControlGroupPopup(CDC* pDC, CTKControl* pControl, BOOL bDraw) {
  auto* pButton = static_cast<CTKRibbonGroupControlPopup*>(pControl);
  CTKRibbonGroup* pGroup = pButton->GetGroup();
  // A control outside the ribbon's groups is a copy, for instance on the quick-access toolbar, and
  // is drawn as a small button instead.
  if (!pControl->GetRibbonGroup()) return DrawGroupPopupCopy(pDC, pControl, bDraw);
  CString strCaption = pControl->GetCaption();
  const int nSmall = m_pTheme ? m_pTheme->GetIconSize(FALSE).cx : 16;
  // With small icons of 16 the formula gives 29 and the minimum of 42 holds; icons of 24 give 45.
  int nWidth = std::max(42, 2 * nSmall - 3);
  // The caption can widen the button only when there is a DC to measure with. The mnemonic marks
  // are removed first, as they take no room on screen.
  if (pDC) {
    CFont* pOld = GetRibbonFont() ? pDC->SelectObject(GetRibbonFont()) : nullptr;
    CString strPlain = strCaption;
    strPlain.Replace(u"&", u"");
    nWidth = std::max(nWidth, static_cast<int>(pDC->GetTextExtent(strPlain).cx) + 5);
    if (pOld) pDC->SelectObject(pOld);
  }
  // The button is as tall as three rows of controls, 66 pixels at the minimum height of 22.
  const CSize sz(nWidth, 3 * GetControlHeight());
  if (!bDraw) return sz;
  const CRect rc = pControl->GetRect();
  const int nState = pControl->GetPopuped() ? 2 : pControl->GetSelected() ? 1 : 0;
  CString strImage = u"RIBBONGROUPBUTTON";
  if (pGroup && pGroup->GetParentTab() && pGroup->GetParentTab()->GetContextColor() > 0)
    strImage = ContextImage(pGroup->GetParentTab(), u"GROUPBUTTON");
  DrawImage(pDC, strImage, rc, nState, 3, CRect(5, 5, 5, 5));
  // The group's icon in the upper part, then the caption below it.
  const int nIconId = pGroup ? pGroup->GetIconId() : pControl->GetIconId();
  CTKImageManager* pImages = pControl->GetImageManager();
  // Its own 32-pixel icon only: a small one is not blown up.
  CTKImageManagerIcon* pIcon = pImages && nIconId > 0 && pImages->HasIcon(static_cast<UINT>(nIconId), 32)
                                   ? pImages->LookupIcon(static_cast<UINT>(nIconId), 32)
                                   : nullptr;
  const CPoint ptIcon(rc.CenterPoint().x - 16, rc.top + 4);
  if (pIcon) {
    pIcon->DrawNormal(pDC, ptIcon, CSize(32, 32));
  } else if (CTKImageManagerIcon* pSmall =
                 pImages && nIconId > 0 ? pImages->LookupIcon(static_cast<UINT>(nIconId), 16) : nullptr) {
    // Only a small icon: it stands on the plate the look keeps for it.
    DrawImage(pDC, u"RIBBONGROUPBUTTONICON", CRect(ptIcon, CSize(32, 32)), 0, 1, CRect());
    // A 16-pixel icon in a 32-pixel plate leaves 8 pixels on each side.
    pSmall->DrawNormal(pDC, ptIcon + CSize(8, 8), CSize(16, 16));
  }
  // The caption in two lines, the drop-down glyph after the second, as a
  // large button's: the button opens the group as a pop-up.
  CRect rcText(rc.left + 2, rc.top + 40, rc.right - 2, rc.bottom - 2);
  CFont* pOld = GetRibbonFont() ? pDC->SelectObject(GetRibbonFont()) : nullptr;
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
  if (m_pTheme)
    m_pTheme->DrawControlCaptionTwoLines(pDC, pControl, rcText, TRUE, FALSE, TRUE);
  else
    pDC->DrawText(strCaption, &rcText, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  if (pOld) pDC->SelectObject(pOld);
  return sz;
}

CSize CTKRibbonPaintManager::DrawGroupPopupCopy(CDC* pDC, CTKControl* pControl, BOOL bDraw) {
  // A copy outside the groups (on the quick-access toolbar): a plain button
  // of the command-bar look on the group's own small picture.
  if (!m_pTheme) return CSize(GetControlHeight(), GetControlHeight());
  // Measuring goes straight to the look. When drawing, the group's picture comes first, then the
  // look's entry, then the icon and text on top.
  if (!bDraw) return m_pTheme->DrawControlToolBarParent(pDC, pControl, FALSE);
  const int nState = pControl->GetPopuped() || pControl->GetPressed() ? 2 : pControl->GetSelected() ? 1 : 0;
  DrawImage(pDC, u"RIBBONGROUPQUICKACCESS", pControl->GetRect(), nState, 3, CRect(2, 2, 2, 2));
  m_pTheme->DrawControlEntry(pDC, pControl);
  return m_pTheme->DrawControlToolBarParent(pDC, pControl, TRUE);
}

void CTKRibbonPaintManager::FillGroupPopupToolBar(CDC* pDC, CTKRibbonGroup* pGroup, CTKCommandBar* pBar) {
  CRect rc;
  pBar->GetClientRect(&rc);
  const COLORREF clrFace = m_clrRibbonFace.GetColor();
  if (clrFace != CTKPaintManagerColor::kNone) pDC->FillSolidRect(rc, clrFace);
  CTKRibbonTab* pTab = pGroup ? pGroup->GetParentTab() : nullptr;
  const BOOL bContext = pTab && pTab->GetContextColor() > 0;
  CString strImage = bContext ? ContextImage(pTab, u"GROUPPOPUPBACKGROUND") : CString(u"RIBBONGROUPPOPUPBACKGROUND");
  CRect rcImage = rc;
  // A skin without a pop-up background lends the one of the ribbon's groups. It is drawn 3 pixels
  // larger on each side, which pushes its outer edge outside the client area where it is clipped.
  if (!HasImage(strImage)) {
    strImage = bContext ? ContextImage(pTab, u"CLIENT") : CString(u"RIBBONGROUPS");
    rcImage.InflateRect(3, 3);
  }
  // As in DrawGroupsBackground, a narrow picture gets narrow side margins: 7 pixels across could
  // not hold 8 on each side.
  const int nSide = GetImageSize(strImage).cx <= 7 ? 2 : 8;
  DrawImage(pDC, strImage, rcImage, 0, 1, CRect(nSide, 8, nSide, 8), FALSE);
}

void CTKRibbonPaintManager::DrawRibbonScrollButton(CDC* pDC, CTKControl* pControl, BOOL bLeft) {
  const int nState = pControl->GetPressed() ? 2 : pControl->GetSelected() ? 1 : 0;
  const CRect rc = pControl->GetRect();
  DrawImage(pDC, bLeft ? u"RIBBONGROUPSSCROLLLEFT" : u"RIBBONGROUPSSCROLLRIGHT", rc, nState, 3, CRect(3, 3, 3, 3));
  const CString strGlyph = bLeft ? u"RIBBONGROUPSSCROLLLEFTGLYPH" : u"RIBBONGROUPSSCROLLRIGHTGLYPH";
  // The glyph is looked up here for the size of one state, so that it can be centred at its own
  // size and not stretched. Without a glyph, the button keeps just its background.
  CTKResourceImage* pGlyph = Image(strGlyph);
  if (!pGlyph) return;
  const CSize sz = pGlyph->GetStateRect(nState, 3).Size();
  const CPoint c = rc.CenterPoint();
  DrawImage(pDC, strGlyph, CRect(CPoint(c.x - sz.cx / 2, c.y - sz.cy / 2), sz), nState, 3, CRect());
}

void CTKRibbonPaintManager::DrawRibbonQuickAccessButton(CDC* pDC, CTKControl* pControl) {
  int nState = 0;
  // Disabled is tested first, so a disabled button shows neither pressed nor hot. An open pop-up
  // looks the same as a pressed button.
  if (!pControl->GetEnabled()) nState = 4;
  else if (pControl->GetPressed() || pControl->GetPopuped()) nState = 2;
  else if (pControl->GetSelected()) nState = 1;
  const CRect rc = pControl->GetRect();
  DrawImage(pDC, u"RIBBONQUICKACCESSBUTTON", rc, nState, 5, CRect(2, 2, 2, 2));
  // The glyph: a bar above a down-pointing triangle, first in the light
  // colour one pixel lower, then in the text colour.
  const CPoint c = rc.CenterPoint();
  for (int nPass = 0; nPass < 2; ++nPass) {
    const COLORREF clr = ::GetSysColor(nPass == 0 ? COLOR_BTNHIGHLIGHT : COLOR_BTNTEXT);
    const int y = c.y - 3 + (nPass == 0 ? 1 : 0);
    pDC->FillSolidRect(c.x - 2, y, 5, 1, clr);
    // The triangle's rows are 5, 3 and 1 pixels wide, each starting one further right. In the
    // second pass the bar lies at c.y - 3 and the triangle from c.y - 1 to c.y + 1.
    for (int i = 0; i < 3; ++i) pDC->FillSolidRect(c.x - 2 + i, y + 2 + i, 5 - 2 * i, 1, clr);
  }
}

void CTKRibbonPaintManager::DrawRibbonQuickAccessMoreButton(CDC* pDC, CTKControl* pControl) {
  int nState = 0;
  if (!pControl->GetEnabled()) nState = 4;
  else if (pControl->GetPressed() || pControl->GetPopuped()) nState = 2;
  else if (pControl->GetSelected()) nState = 1;
  const CRect rc = pControl->GetRect();
  DrawImage(pDC, u"RIBBONQUICKACCESSMORE", rc, nState, 5, CRect(2, 2, 2, 2));
  // The glyph: two small chevrons pointing right over a down-pointing
  // triangle, in the text colour.
  const COLORREF clr = ::GetSysColor(COLOR_BTNTEXT);
  const CPoint c = rc.CenterPoint();
  for (int nChevron = 0; nChevron < 2; ++nChevron)
    for (int i = 0; i < 3; ++i) {
      // The middle row of each chevron is set one pixel to the right, which makes the point. The
      // first uses columns c.x - 3 and c.x - 2, the second c.x and c.x + 1.
      const int x = c.x - 3 + nChevron * 3 + (i == 1 ? 1 : 0);
      pDC->FillSolidRect(x, c.y - 5 + i, 1, 1, clr);
    }
  for (int i = 0; i < 3; ++i) pDC->FillSolidRect(c.x - 2 + i, c.y + 1 + i, 5 - 2 * i, 1, clr);
}

void CTKRibbonPaintManager::FillMorePopupToolBar(CDC* pDC, CTKCommandBar* pBar) {
  CRect rc;
  pBar->GetClientRect(&rc);
  // The face is filled before the frame picture; a skin without that picture gets a plain
  // one-pixel border in the system's shadow colour.
  pDC->FillSolidRect(rc, GetRibbonFace());
  if (!DrawImage(pDC, u"RIBBONQUICKACCESSFRAME", rc, 0, 1, CRect(3, 3, 3, 3)))
    pDC->Draw3dRect(rc, ::GetSysColor(COLOR_3DSHADOW), ::GetSysColor(COLOR_3DSHADOW));
}

// The image set's grouped strips are the look's own split-button pictures.
BOOL CTKRibbonPaintManager::DrawControlsGroupingButton(CDC*, CTKControl*) { return FALSE; }

// ---- the system button and the application menu ----

void CTKRibbonPaintManager::DrawRibbonFrameSystemButton(CDC* pDC, CTKControl* pControl, CRect rc) {
  auto* pButton = dynamic_cast<CTKRibbonControlSystemButton*>(pControl);
  auto* pRibbon = dynamic_cast<CTKRibbonBar*>(pControl->GetParent());
  const BOOL bPopuped = pControl->GetPopuped() || pControl->GetPressed();
  if (pButton && pButton->IsCaptionStyle()) {
    // States 0 to 2 mean the same in both kinds of strip. The count only tells how the picture is
    // divided, so a wrong one would cut out the wrong part.
    const int nCount = m_nFileButtonImageCount == 7 ? 7 : 3;
    const int nState = bPopuped ? 2 : pControl->GetSelected() ? 1 : 0;
    DrawImage(pDC, u"FILEBUTTON", rc, nState, nCount, CRect(3, 3, 3, 3));
    COLORREF clrText = m_clrFileButtonText.GetColor();
    // A skin without a colour for the File button leaves the choice to the look.
    if (clrText == CTKPaintManagerColor::kNone && m_pTheme) clrText = m_pTheme->GetControlTextColor(pControl);
    pDC->SetTextColor(clrText);
    pDC->SetBkMode(TRANSPARENT);
    // The mnemonic shows only while the keyboard cues do.
    const BOOL bCues = pRibbon && pRibbon->IsKeyboardCuesVisible();
    pDC->DrawText(pControl->GetCaption(), rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | (bCues ? 0 : DT_HIDEPREFIX));
    return;
  }
  // The round button needs both the caption and the tab row to stand in. When either is hidden,
  // the look draws it as an ordinary toolbar control.
  if (!pRibbon || !pRibbon->IsCaptionBarVisible() || !pRibbon->IsTabsVisible()) {
    if (m_pTheme) m_pTheme->DrawControlToolBarParent(pDC, pControl, TRUE);
    return;
  }
  const int nState = bPopuped ? 2 : pControl->GetSelected() ? 1 : 0;
  // A rectangle that begins above the bar is moved down with its height kept: from -4 to 40 it
  // becomes 0 to 44. The plate and the icon are then centred in the moved one.
  if (rc.top < 0) rc.OffsetRect(0, -rc.top);
  // The large plate needs room in both directions and a skin that has it; otherwise the normal
  // plate is used.
  const BOOL bLarge = rc.Width() >= 55 && rc.Height() >= 55 && HasImage(u"FRAMESYSTEMBUTTON52");
  const CString strPlate = bLarge ? u"FRAMESYSTEMBUTTON52" : u"FRAMESYSTEMBUTTON";
  if (CTKResourceImage* pPlate = Image(strPlate)) {
    // The plate is drawn at the size of one of its states, centred in the rectangle, so a larger
    // button does not stretch it.
    const CSize sz = pPlate->GetStateRect(nState, 3).Size();
    const CPoint c = rc.CenterPoint();
    DrawImage(pDC, strPlate, CRect(CPoint(c.x - sz.cx / 2, c.y - sz.cy / 2), sz), nState, 3, CRect());
  }
  CWnd* pSite = pRibbon->GetSite();
  if (HICON hIcon = pSite ? CTKFramePaintManager::GetFrameLargeIcon(pSite->GetSafeHwnd()) : nullptr) {
    const CPoint c = rc.CenterPoint();
    ::DrawIconEx(pDC->GetSafeHdc(), c.x - 16, c.y - 16, hIcon, 32, 32, 0, nullptr, DI_NORMAL);
  }
}

void CTKRibbonPaintManager::FillSystemPopupBar(CDC* pDC, CTKCommandBar* pBar) {
  CRect rc;
  pBar->GetClientRect(&rc);
  // The menu's own face first: the frame picture is open in its middle.
  if (m_pTheme) m_pTheme->FillCommandBarEntry(pDC, pBar);
  DrawImage(pDC, u"RIBBONSYSTEMMENU", rc, 0, 2, CRect(8, 8, 8, 8));
  // The recent files' column: from their heading to the inner right edge.
  const COLORREF clrBack = m_clrRecentFileListBackground.GetColor();
  // Without a colour for the recent files, their column keeps the menu's face and frame drawn
  // above.
  if (clrBack == CTKPaintManagerColor::kNone) return;
  const CRect rcBorders = pBar->GetBorders();
  // Only the first visible recent-file list gets the column. It runs from the list's left edge to
  // the inside of the right border and over the full inner height, even when the list itself is
  // shorter.
  for (int i = 0; i < pBar->GetControlCount(); ++i) {
    auto* pList = dynamic_cast<CTKRibbonControlSystemRecentFileList*>(pBar->GetControl(i));
    if (!pList || !pList->IsVisible()) continue;
    pDC->FillSolidRect(
        CRect(pList->GetRect().left, rcBorders.top, rc.right - rcBorders.right, rc.bottom - rcBorders.bottom), clrBack);
    break;
  }
}

CSize CTKRibbonPaintManager::DrawSystemPopupBarButton(CDC* pDC, CTKControl* pControl, BOOL bDraw) {
  // Only drawing puts the picture down, and it must be there before the look adds icon and text.
  // The size comes from the look in both cases, or is 0 by 0 without one.
  if (bDraw)
    DrawImage(pDC, u"RIBBONSYSTEMMENUBUTTON", pControl->GetRect(), pControl->GetSelected() ? 1 : 0, 2,
              CRect(2, 2, 2, 2));
  return m_pTheme ? m_pTheme->DrawControlToolBarParent(pDC, pControl, bDraw) : CSize(0, 0);
}
