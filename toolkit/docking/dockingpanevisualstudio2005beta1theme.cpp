/*
 * Turns the Visual Studio 2003 look into one with gradient captions, splitters and tab headers.
 * Colours come in layers: the base class first, then system colours, then fixed values from two
 * tables if the colour manager's current theme has a row there. Each refresh repeats all the
 * layers, so a change of theme leaves nothing behind from the last one. The nested colour sets do
 * the same for the tabs, with one set for tabbed containers and another for the auto-hide panel.
 */
#include "toolkit/docking/dockingpanevisualstudio2005beta1theme.h"

#include "platform/window/winuser.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

namespace TKDockingPanePaintThemes {

namespace {

constexpr COLORREF kBeta1Black = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kNone = CTKPaintManagerColor::kNone;
// The window's share of the header face's dark end, per mille.
constexpr int kBeta1FacePerMille = 205;
// The selected tab of a tabbed container: a touch of the highlight, per cent.
constexpr int kSelectedHighlightPercent = 2;

// The look's colours under the colour manager's schemes (kNone: keep).
struct LookScheme {
  // One row per scheme. The active pair must be given or left out as a whole, because
  // RefreshMetrics tests only activeLight before using both.
  TKColorScheme nScheme;
  COLORREF splitterLight, splitterDark;
  COLORREF inactiveLight, inactiveDark;
  COLORREF activeLight, activeDark;
  COLORREF inactiveText;
};
constexpr LookScheme kLookSchemes[] = {
    {TKColorScheme::LunaBlue, RGB(229, 229, 215), RGB(244, 241, 231), RGB(216, 215, 198), RGB(238, 239, 229), kNone,
     kNone, kBeta1Black},
    {TKColorScheme::LunaOlive, RGB(229, 229, 215), RGB(244, 241, 231), RGB(216, 215, 198), RGB(238, 239, 229), kNone,
     kNone, kBeta1Black},
    {TKColorScheme::LunaSilver, RGB(215, 215, 229), RGB(243, 243, 247), RGB(224, 224, 235), RGB(242, 242, 246),
     RGB(160, 158, 186), RGB(224, 225, 235), kBeta1Black},
};

// The tab colours under the schemes (kNone: keep).
struct TabScheme {
  // The header pair is used as it stands, so it must hold real colours; the other three may be
  // kNone.
  TKColorScheme nScheme;
  COLORREF headerLight, headerDark;
  COLORREF normalFace, tabBorder, tabHighlight;
};
constexpr TabScheme kTabSchemes[] = {
    {TKColorScheme::LunaBlue, RGB(229, 229, 215), RGB(244, 241, 231), kNone, kNone, kNone},
    {TKColorScheme::LunaOlive, RGB(229, 229, 215), RGB(244, 241, 231), kNone, kNone, kNone},
    {TKColorScheme::LunaSilver, RGB(215, 215, 229), RGB(243, 243, 247), RGB(242, 242, 247), RGB(145, 155, 156),
     RGB(190, 190, 216)},
};
// The muted text of the Visual Studio 2003 tabs under a scheme.
constexpr COLORREF kMutedText = RGB(113, 111, 100);

// Works for both tables, as each row type has an nScheme. Null means that the scheme has no row
// and the system colours stay.
template <typename Row, size_t N>
const Row* FindBeta1Scheme(const Row (&rows)[N], TKColorScheme nScheme) {
  for (const Row& row : rows)
    if (row.nScheme == nScheme) return &row;
  return nullptr;
}

// Setting kNone itself would lose the colour chosen by the earlier steps.
void SetIfGiven(CTKPaintManagerColor& color, COLORREF value) {
  if (value != kNone) color.SetStandardValue(value);
}

}  // namespace

// ---- the nested tab colour sets ----

void CTKDockingPaneVisualStudio2005Beta1Theme::CColorSetVisualStudio2005::RefreshMetrics() {
  // The order carries the result: the base's values come first, system colours replace some of
  // them, and a scheme's row comes last.
  CTKTabPaintManager::CColorSetOffice2003::RefreshMetrics();
  if (m_bTabbedContainer) {
    m_clrButtonSelected.SetStandardValue(
        CTKColorManager::MixColors(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOW), kSelectedHighlightPercent));
    m_clrSelectedText.SetStandardValue(GetSysColor(COLOR_WINDOWTEXT));
  } else {
    m_clrSelectedText.SetStandardValue(GetSysColor(COLOR_3DDKSHADOW));
  }
  m_clrHeaderFace.SetStandardColors(
      GetSysColor(COLOR_BTNFACE),
      CTKColorManager::MixColors(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOW), kBeta1FacePerMille));
  m_clrNormalText.SetStandardValue(GetSysColor(COLOR_3DDKSHADOW));
  // Reset on each refresh, so that leaving a listed scheme also turns its item fill off again.
  m_bOffice2003ItemFill = FALSE;

  if (const TabScheme* pScheme = FindBeta1Scheme(kTabSchemes, GetColorManager()->GetCurrentTheme())) {
    m_clrHeaderFace.SetStandardColors(pScheme->headerLight, pScheme->headerDark);
    SetIfGiven(m_clrButtonNormal, pScheme->normalFace);
    SetIfGiven(m_clrTabBorder, pScheme->tabBorder);
    // One table value serves both borders, of the normal and of the selected tabs.
    SetIfGiven(m_clrTabSelectedBorder, pScheme->tabBorder);
    SetIfGiven(m_clrTabHighlight, pScheme->tabHighlight);
    m_bOffice2003ItemFill = TRUE;
    m_clrTabInnerHighlight.SetStandardValue(kWhite);
  }
  // Taken last, when the header face is final; copied earlier it would miss the scheme's colours.
  m_clrAutoHideFace.SetStandardFrom(m_clrHeaderFace);
}

COLORREF CTKDockingPaneVisualStudio2005Beta1Theme::CColorSetVisualStudio2005::FillItem(CDC* pDC, CRect rc,
                                                                                       const TKTabItemLook& look) {
  // With m_bSelectedOnly, just the selected tab of a tabbed container is painted. The others only
  // have their colour answered, and the header shows through.
  if (m_bSelectedOnly && (!m_bTabbedContainer || !look.bSelected)) return GetItemColor(look);
  if (m_bOffice2003ItemFill) return CTKTabPaintManager::CColorSetOffice2003::FillItem(pDC, rc, look);
  return CTKTabPaintManagerColorSet::FillItem(pDC, rc, look);
}

void CTKDockingPaneVisualStudio2005Beta1Theme::CColorSetVisualStudio2005::FillHeader(CDC* pDC, CRect rc,
                                                                                     CTKTabManager* pTabManager) {
  // The same color set also serves tab managers that are not tabbed containers, such as the
  // auto-hide panel's. For those, or without a parent window, the header is filled by the base on
  // its own.
  auto* pContainer = dynamic_cast<CTKDockingPaneTabbedContainer*>(pTabManager);
  HWND hWnd = pContainer ? pContainer->GetSafeHwnd() : nullptr;
  HWND hParent = hWnd ? ::GetParent(hWnd) : nullptr;
  if (!hParent) {
    CTKTabPaintManager::CColorSetOffice2003::FillHeader(pDC, rc, pTabManager);
    return;
  }
  // The parent's client rectangle in this window's coordinates.
  CRect rcParent;
  ::GetClientRect(hParent, &rcParent);
  ::MapWindowPoints(hParent, hWnd, reinterpret_cast<POINT*>(&rcParent), 2);
  // The gradient is laid over the parent's whole width and only the part in rc is painted, so
  // neighbouring panes join without a seam. In a parent 800 wide, a container at x = 200 sees the
  // parent as -200 to 600 and starts a quarter of the way into the gradient.
  CTKDockingPanePaintManager::FillContinuedGradient(pDC, rc, m_clrHeaderFace.clrLight, m_clrHeaderFace.clrDark,
                                                    rcParent, TRUE);
}

// Keeps the colours of CColorSetVisualStudio2005 but drops the Office 2003 item fill, which that
// refresh may just have turned on. Under a listed scheme the text is muted, except on a
// container's selected tab, which keeps the window text colour.
void CTKDockingPaneVisualStudio2005Beta1Theme::CColorSetVisualStudio2003::RefreshMetrics() {
  CColorSetVisualStudio2005::RefreshMetrics();
  m_bOffice2003ItemFill = FALSE;
  if (FindBeta1Scheme(kTabSchemes, GetColorManager()->GetCurrentTheme())) {
    m_clrNormalText.SetStandardValue(kMutedText);
    if (!m_bTabbedContainer) m_clrSelectedText.SetStandardValue(kMutedText);
  }
}

// ---- the look ----

CTKDockingPaneVisualStudio2005Beta1Theme::CTKDockingPaneVisualStudio2005Beta1Theme() {
  // Both tab managers are set up alike. The flag given to the color set tells it which of the two
  // it serves, and that decides the selected tab's colour and fill.
  for (CTKTabPaintManager* pTabs : {m_pTabPaintManager.get(), m_pPanelPaintManager.get()}) {
    pTabs->SetAppearance(TKTabAppearance::PropertyPageFlat);
    pTabs->SetColorSet(std::make_unique<CColorSetVisualStudio2005>(pTabs == m_pTabPaintManager.get()));
    pTabs->m_bDisableLunaColors = TRUE;
    // Set after SetAppearance, so that it applies to the appearance chosen there.
    pTabs->GetAppearanceSet()->m_bBlendCorners = FALSE;
    pTabs->m_bHotTracking = FALSE;
  }
  m_pTabPaintManager->m_clientFrame = TKTabClientFrame::None;
  m_pPanelPaintManager->SetLayout(static_cast<int>(TKTabLayout::Automatic));
  m_rcCaptionMargin.SetRect(0, 0, 0, 0);
  // Sends the inherited FillCaptionBackground down its gradient branch, so inactive captions are
  // filled and not outlined.
  m_bGradientCaption = TRUE;
  m_bBoldCaptionFont = FALSE;
  m_nSplitterStyle = tksplitter::kHorizontalGradient;
  m_nColorScheme = 0;
}

// The inherited refresh has to come first, since it sets the same caption colours. Without a row
// for the scheme, only the inactive text differs from it.
void CTKDockingPaneVisualStudio2005Beta1Theme::RefreshMetrics() {
  CTKDockingPaneVisualStudio2003Theme::RefreshMetrics();
  m_clrNormalCaptionText.SetStandardValue(GetColor(COLOR_INACTIVECAPTIONTEXT));
  const LookScheme* pScheme = FindBeta1Scheme(kLookSchemes, GetColorManager()->GetCurrentTheme());
  if (!pScheme) return;
  m_clrSplitterGradient.SetStandardColors(pScheme->splitterLight, pScheme->splitterDark);
  m_clrNormalCaption.SetStandardColors(pScheme->inactiveLight, pScheme->inactiveDark);
  // The two rows with kNone keep the system's active caption colours; the silver one replaces
  // them.
  if (pScheme->activeLight != kNone) m_clrActiveCaption.SetStandardColors(pScheme->activeLight, pScheme->activeDark);
  m_clrNormalCaptionText.SetStandardValue(pScheme->inactiveText);
}

}  // namespace TKDockingPanePaintThemes
