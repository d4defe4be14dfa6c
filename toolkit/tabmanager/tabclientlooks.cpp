/*
 * Sets up the tab painter to match a command-bar theme, and draws the client's frame and the
 * splitters between its groups. Each known theme has a row in a table; TKApplyTabClientLook finds
 * the row and copies it into the painter in a fixed order, appearance first. The static-frame flag
 * set there later decides the frame's width, so measuring and drawing the frame agree. The drawing
 * functions keep no state and read colours from the painter's present colour set.
 */
#include "toolkit/tabmanager/tabclientlooks.h"

#include "platform/framework/afxgdi.h"
#include "toolkit/tabmanager/tabclientwnd.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace {

// Unchanged leaves the painter's flag as the look before it set it, so it is not the same as
// Allowed.
enum class Luna { Unchanged, Allowed, Disabled };

// What one command-bar look asks of the tab look. No colour keeps the
// appearance's default set; margins of -1 keep the reset values.
struct TabClientLook {
  TKPaintTheme theme;
  TKTabAppearance appearance;
  std::optional<TKTabColorSet> color;
  BOOL bBoldSelected;
  BOOL bStaticFrame;
  TKTabClientFrame clientFrame;
  Luna luna;
  BOOL bItemColors;
  BOOL bHotTracking;
  RECT rcClientMargin;
  RECT rcButtonMargin;
};

constexpr RECT kResetClientMargin{2, 2, 2, 2};
constexpr RECT kNoMargin{0, 0, 0, 0};
// No value: the row takes the colours that come with its appearance.
constexpr std::optional<TKTabColorSet> kAppearanceColors;

using A = TKTabAppearance;
using C = TKTabColorSet;
using T = TKPaintTheme;
using F = TKTabClientFrame;

// clang-format off
constexpr TabClientLook kLooks[] = {
    {T::Default, A::PropertyPageSelected, C::Default, TRUE, FALSE, F::Border, Luna::Unchanged, FALSE, FALSE,
     kResetClientMargin, kNoMargin},
    {T::Office, A::VisualStudio, kAppearanceColors, FALSE, TRUE, F::SingleLine, Luna::Unchanged, FALSE, FALSE,
     kResetClientMargin, kNoMargin},
    {T::Office2003, A::PropertyPage2003, C::Office2003, TRUE, FALSE, F::Border, Luna::Allowed, TRUE, TRUE,
     kResetClientMargin, kNoMargin},
    {T::NativeXP, A::PropertyPage, C::WinNative, TRUE, FALSE, F::Border, Luna::Unchanged, FALSE, TRUE,
     kResetClientMargin, kNoMargin},
    {T::Whidbey, A::PropertyPage2003, C::VisualStudio2005, FALSE, TRUE, F::SingleLine, Luna::Disabled, FALSE, FALSE,
     kResetClientMargin, kNoMargin},
    {T::Resource, A::PropertyPage2003, C::Office2007, FALSE, FALSE, F::Border, Luna::Allowed, TRUE, TRUE,
     kResetClientMargin, kNoMargin},
    // The ribbon look: the appearance and button margin depend on the menu
    // bar (below).
    {T::Ribbon, A::PropertyPage2007, kAppearanceColors, FALSE, FALSE, F::Border, Luna::Allowed, FALSE, TRUE,
     {3, 2, 3, 4}, {2, 2, 2, 2}},
    {T::VisualStudio2008, A::PropertyPage2003, C::VisualStudio2008, FALSE, FALSE, F::Border, Luna::Disabled, FALSE,
     TRUE, kResetClientMargin, kNoMargin},
    {T::VisualStudio6, A::PropertyPage, C::Default, TRUE, FALSE, F::Border, Luna::Unchanged, FALSE, FALSE,
     kResetClientMargin, kNoMargin},
    {T::VisualStudio2010, A::VisualStudio2010, C::VisualStudio2010, FALSE, FALSE, F::Border, Luna::Disabled, FALSE,
     TRUE, {0, 2, 0, 2}, {0, 2, 0, 1}},
};
// A look installed directly (Custom).
constexpr TabClientLook kOtherLook{T::Custom, A::PropertyPage, C::Default, FALSE, FALSE, F::Border, Luna::Unchanged,
                                   FALSE, FALSE, kResetClientMargin, kNoMargin};
// clang-format on

constexpr TKTabAppearance kRibbonMenuBarAppearance = TKTabAppearance::PropertyPageAccess2007;
// Replaces the ribbon row's margin of 2 on each side: 3 at the left and right, none above or
// below.
constexpr RECT kRibbonMenuBarButtonMargin{3, 0, 3, 0};
constexpr DWORD kVisualStudio2010NavigateFlags = 18;

}  // namespace

void TKApplyTabClientLook(CTKTabPaintManager& look, TKPaintTheme barTheme, BOOL bRibbonMenuBar, BOOL bClearType,
                          DWORD* pdwNavigateFlags) {
  // A theme without a row, Custom among them, ends with this look.
  const TabClientLook* pLook = &kOtherLook;
  for (const TabClientLook& entry : kLooks)
    if (entry.theme == barTheme) pLook = &entry;

  TKTabAppearance appearance = pLook->appearance;
  CRect rcButtonMargin(pLook->rcButtonMargin);
  if (barTheme == TKPaintTheme::Ribbon && bRibbonMenuBar) {
    appearance = kRibbonMenuBarAppearance;
    rcButtonMargin = CRect(kRibbonMenuBarButtonMargin);
  }
  // Comes before the colours and the header margin: the colour set chosen next must not be
  // replaced by the appearance's own, and the margin is written to the appearance set that this
  // call puts in place.
  look.SetAppearance(appearance);
  if (pLook->color) look.SetColor(*pLook->color);
  if (barTheme == TKPaintTheme::VisualStudio2010) {
    // The Visual Studio 2010 tabs start one pixel in, flush with the top.
    CTKTabPaintManagerAppearanceSet* pSet = look.GetAppearanceSet();
    pSet->m_rcHeaderMargin.left = 1;
    pSet->m_rcHeaderMargin.top = 0;
    // Only this look changes the flags; under the others the caller's value stays as it was.
    if (pdwNavigateFlags) *pdwNavigateFlags = kVisualStudio2010NavigateFlags;
  }
  look.m_bStaticFrame = pLook->bStaticFrame;
  look.m_clientFrame = pLook->clientFrame;
  look.m_bOneNoteColors = pLook->bItemColors;
  look.m_bHotTracking = pLook->bHotTracking;
  look.m_rcButtonMargin = rcButtonMargin;
  look.m_bClearTypeText = bClearType;
  look.m_bBoldSelected = pLook->bBoldSelected;
  look.m_rcClientMargin = CRect(pLook->rcClientMargin);
  // Two tests and no else, so that Unchanged falls through both.
  if (pLook->luna == Luna::Allowed) look.m_bDisableLunaColors = FALSE;
  if (pLook->luna == Luna::Disabled) look.m_bDisableLunaColors = TRUE;
}

// The client takes these insets off its window in WM_NCCALCSIZE and off the groups' area in its
// layout, so both follow the static-frame flag.
CRect TKTabWorkspaceFrameInsets(const CTKTabPaintManager& look) {
  return look.m_bStaticFrame ? CRect(1, 1, 1, 1) : CRect(0, 0, 0, 0);
}

// The caller passes the rectangle in the coordinates of pDC. Without a colour set nothing is
// drawn.
void TKDrawTabWorkspacePart(CTKTabPaintManager& look, CDC* pDC, CRect rc, TKTabWorkspacePart part) {
  CTKTabPaintManagerColorSet* pColors = look.GetColorSet();
  if (!pColors) return;
  switch (part) {
    case TKTabWorkspacePart::Frame: {
      const CRect rcInsets = TKTabWorkspaceFrameInsets(look);
      // Without the static frame the insets are all 0, and a border drawn then would lie over the
      // tabs.
      if (rcInsets.IsRectNull()) return;
      pDC->Draw3dRect(rc, pColors->m_clrFrameBorder, pColors->m_clrFrameBorder);
      break;
    }
    case TKTabWorkspacePart::FrameInsets:
      break;
    case TKTabWorkspacePart::Splitter:
    // Both directions look the same: a plain fill in the control colour.
    case TKTabWorkspacePart::SplitterStacked:
      pDC->FillSolidRect(rc, pColors->m_clrControlFace);
      break;
  }
}
