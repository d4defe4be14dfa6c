#include "toolkit/tabmanager/tabclientlooks.h"

#include "platform/framework/afxgdi.h"
#include "toolkit/tabmanager/tabclientwnd.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace {

enum class Luna { Unchanged, Allowed, Disabled };

// What one command-bar theme asks of the tab look. A colour of 0 keeps the
// appearance's default set; margins of -1 keep the reset values.
struct TabClientLook {
  int nTheme;
  int nAppearance;
  int nColor;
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

// The appearance and colour numbers are those of the tab looks'
// factories (TKTabAppearance, TKTabColorSet).
constexpr TabClientLook kLooks[] = {
    {0, 1, 1, TRUE, FALSE, TKTabClientFrame::Border, Luna::Unchanged, FALSE, FALSE, kResetClientMargin, kNoMargin},
    {1, 5, 0, FALSE, TRUE, TKTabClientFrame::SingleLine, Luna::Unchanged, FALSE, FALSE, kResetClientMargin, kNoMargin},
    {2, 3, 4, TRUE, FALSE, TKTabClientFrame::Border, Luna::Allowed, TRUE, TRUE, kResetClientMargin, kNoMargin},
    {3, 0, 8, TRUE, FALSE, TKTabClientFrame::Border, Luna::Unchanged, FALSE, TRUE, kResetClientMargin, kNoMargin},
    {4, 3, 16, FALSE, TRUE, TKTabClientFrame::SingleLine, Luna::Disabled, FALSE, FALSE, kResetClientMargin, kNoMargin},
    {5, 3, 32, FALSE, FALSE, TKTabClientFrame::Border, Luna::Allowed, TRUE, TRUE, kResetClientMargin, kNoMargin},
    // 6: the appearance and button margin depend on the menu bar (below).
    {6, 10, 0, FALSE, FALSE, TKTabClientFrame::Border, Luna::Allowed, FALSE, TRUE, {3, 2, 3, 4}, {2, 2, 2, 2}},
    {7, 3, 64, FALSE, FALSE, TKTabClientFrame::Border, Luna::Disabled, FALSE, TRUE, kResetClientMargin, kNoMargin},
    {8, 0, 1, TRUE, FALSE, TKTabClientFrame::Border, Luna::Unchanged, FALSE, FALSE, kResetClientMargin, kNoMargin},
    {9, 12, 256, FALSE, FALSE, TKTabClientFrame::Border, Luna::Disabled, FALSE, TRUE, {0, 2, 0, 2}, {0, 2, 0, 1}},
};
constexpr TabClientLook kOtherLook{-1,    0,     1, FALSE, FALSE, TKTabClientFrame::Border, Luna::Unchanged, FALSE,
                                   FALSE, kResetClientMargin, kNoMargin};

constexpr int kRibbonMenuBarAppearance = 11;
constexpr RECT kRibbonMenuBarButtonMargin{3, 0, 3, 0};
constexpr DWORD kVisualStudio2010NavigateFlags = 18;

}  // namespace

void TKApplyTabClientLook(CTKTabPaintManager& look, int nBarTheme, BOOL bRibbonMenuBar, BOOL bClearType,
                          DWORD* pdwNavigateFlags) {
  const TabClientLook* pLook = &kOtherLook;
  for (const TabClientLook& entry : kLooks)
    if (entry.nTheme == nBarTheme) pLook = &entry;

  int nAppearance = pLook->nAppearance;
  CRect rcButtonMargin(pLook->rcButtonMargin);
  if (nBarTheme == 6 && bRibbonMenuBar) {
    nAppearance = kRibbonMenuBarAppearance;
    rcButtonMargin = CRect(kRibbonMenuBarButtonMargin);
  }
  look.SetAppearance(nAppearance);
  if (pLook->nColor) look.SetColor(pLook->nColor);
  if (nBarTheme == 9) {
    // The Visual Studio 2010 tabs start one pixel in, flush with the top.
    CTKTabPaintManagerAppearanceSet* pSet = look.GetAppearanceSet();
    pSet->m_rcHeaderMargin.left = 1;
    pSet->m_rcHeaderMargin.top = 0;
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
  if (pLook->luna == Luna::Allowed) look.m_bDisableLunaColors = FALSE;
  if (pLook->luna == Luna::Disabled) look.m_bDisableLunaColors = TRUE;
}

CRect TKTabWorkspaceFrameInsets(const CTKTabPaintManager& look) {
  return look.m_bStaticFrame ? CRect(1, 1, 1, 1) : CRect(0, 0, 0, 0);
}

void TKDrawTabWorkspacePart(CTKTabPaintManager& look, CDC* pDC, CRect rc, TKTabWorkspacePart part) {
  CTKTabPaintManagerColorSet* pColors = look.GetColorSet();
  if (!pColors) return;
  switch (part) {
    case TKTabWorkspacePart::Frame: {
      const CRect rcInsets = TKTabWorkspaceFrameInsets(look);
      if (rcInsets.IsRectNull()) return;
      pDC->Draw3dRect(rc, pColors->m_clrFrameBorder, pColors->m_clrFrameBorder);
      break;
    }
    case TKTabWorkspacePart::FrameInsets:
      break;
    case TKTabWorkspacePart::Splitter:
    case TKTabWorkspacePart::SplitterStacked:
      pDC->FillSolidRect(rc, pColors->m_clrControlFace);
      break;
  }
}
