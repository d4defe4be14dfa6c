/*
 * Paints tool bars, menus, docks and edit pieces with the visual styles of Windows. RefreshMetrics
 * closes and reopens six style handles for the main window and stores the colours and the
 * flat-menu flag that the drawing methods read later, so it has to run before a style can be used.
 * The drawing methods ask IsOpen, or one of the two tests built on it, and when the answer is no
 * the call usually goes on to CTKDefaultTheme. Methods that return a size take bDraw; with it off
 * they serve layout and report the space a piece needs.
 */
#include "toolkit/themes/nativexptheme.h"

#include <algorithm>
#include <memory>

#include "platform/framework/afxapp.h"
#include "platform/framework/afxwnd.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/commandbars/dockbar.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/common/visualstyleparts.h"
#include "toolkit/common/winthemewrapper.h"

using namespace tksyscolor;

namespace {

namespace rebar = tkvs::rebar;
namespace toolbar = tkvs::toolbar;
namespace window = tkvs::window;
namespace menu = tkvs::menu;
namespace combo = tkvs::combo;
namespace spin = tkvs::spin;

// A gripper is painted from 2 to 8 pixels along the bar. kGripperTo is also the length reported to
// layout, so the two blank pixels before the gripper are part of the reserved space.
constexpr int kGripperFrom = 2;
constexpr int kGripperTo = 8;
constexpr int kSeparatorSize = 6;
constexpr int kNativeXPFloatingGripperMinHeight = 22;
constexpr int kCaptionMinHeight = 18;
// A popup's themed border; its items' check and bullet rows.
constexpr int kNativeXPPopupBorder = 3;
// Widens the gutter in GetPopupBarGripperWidth, on which both the painted icon column and the
// start of popup separators depend.
constexpr int kPopupGutterExtra = 3;

}  // namespace

// Creates the wrappers but opens no style; the handles come from RefreshMetrics. The flags set
// here are starting values, and m_bFlatMenus is replaced at each refresh.
CTKNativeXPTheme::CTKNativeXPTheme()
    : m_themeRebar(new CTKWinThemeWrapper()),
      m_themeToolbar(new CTKWinThemeWrapper()),
      m_themeCombo(new CTKWinThemeWrapper()),
      m_themeWindow(new CTKWinThemeWrapper()),
      m_themeSpin(new CTKWinThemeWrapper()),
      m_themePopup(new CTKWinThemeWrapper()) {
  m_iconsInfo.bUseFadedIcons = TRUE;
  m_iconsInfo.bIconsWithShadow = FALSE;
  m_nMenuTextColor = kMenuText;
  m_bFlatMenus = TRUE;
  m_bThemedStatusBar = TRUE;
  m_bThemedCheckBox = TRUE;
  m_bSelectImageInPopupBar = TRUE;
  m_bThickCheckMark = TRUE;
}

// The theme owns its wrappers through raw pointers, so each one created in the constructor needs
// its delete here.
CTKNativeXPTheme::~CTKNativeXPTheme() {
  delete m_themeRebar;
  delete m_themeToolbar;
  delete m_themeCombo;
  delete m_themeWindow;
  delete m_themeSpin;
  delete m_themePopup;
}

TKPaintTheme CTKNativeXPTheme::GetBaseTheme() { return TKPaintTheme::NativeXP; }

// Both tests count: the handle tells whether the class could be opened at the last refresh, while
// IsAppThemed is asked anew on each call. The pointer must not be null, which the constructor
// takes care of.
bool CTKNativeXPTheme::IsOpen(CTKWinThemeWrapper* pTheme) {
  return pTheme->GetThemeHandle() != nullptr && pTheme->IsAppThemed();
}
// The combo, window, spin and menu styles are not covered by this test, so a method that draws
// with one of them has to check it as well.
bool CTKNativeXPTheme::IsVisualStylesInUse() const { return IsOpen(m_themeRebar) && IsOpen(m_themeToolbar); }
bool CTKNativeXPTheme::IsMenuStyleInUse() const { return IsOpen(m_themePopup); }

// The base refresh comes first because the code below reads colours with GetColor and then
// replaces some standard values; run afterwards, it could undo them.
void CTKNativeXPTheme::RefreshMetrics() {
  CTKDefaultTheme::RefreshMetrics();
  CWnd* pMainWnd = AfxGetMainWnd();
  // Without a main window the styles are opened with a null window handle instead of being
  // skipped.
  const HWND hwnd = pMainWnd ? pMainWnd->GetSafeHwnd() : nullptr;
  const struct {
    CTKWinThemeWrapper* pTheme;
    const char16_t* szClass;
  } styles[] = {{m_themeToolbar, u"TOOLBAR"}, {m_themeRebar, u"REBAR"}, {m_themeCombo, u"COMBOBOX"},
                {m_themeWindow, u"WINDOW"},   {m_themeSpin, u"SPIN"},   {m_themePopup, u"MENU"}};
  // Refresh can run many times, so the old handle is closed before a new one is opened; otherwise
  // each style change would leave a handle behind.
  for (const auto& style : styles) {
    style.pTheme->CloseThemeData();
    style.pTheme->OpenThemeData(hwnd, style.szClass);
  }
  int nValue = 0;
  // A probe: the value read is not used, only whether it can be read. If the opened menu class
  // lacks this property, the handle is closed again, which makes IsMenuStyleInUse false and sends
  // popups to their classic drawing.
  if (m_themePopup->GetThemeHandle() &&
      FAILED(m_themePopup->GetThemeInt(menu::kPopupBackground, 0, menu::kPopupThemedProperty, &nValue)))
    m_themePopup->CloseThemeData();

  // If the system cannot be asked, menus count as not flat for now; the rebar style may still
  // change that further down.
  BOOL bFlatMenus = FALSE;
  if (!::SystemParametersInfo(SPI_GETFLATMENU, 0, &bFlatMenus, 0)) bFlatMenus = FALSE;
  m_bFlatMenus = bFlatMenus;

  COLORREF clr = 0;
  // These two edge colours frame docked bars that are not flat, in FillCommandBarEntry. Where the
  // style gives none, the plain shadow and highlight colours stand in.
  m_clrEdgeShadowColor =
      SUCCEEDED(m_themeRebar->GetThemeColor(rebar::kBand, 0, tkvs::kEdgeShadowColor, &clr)) ? clr : GetColor(kShadow);
  m_clrEdgeHighLightColor = SUCCEEDED(m_themeRebar->GetThemeColor(rebar::kBand, 0, tkvs::kEdgeHighlightColor, &clr))
                                ? clr
                                : GetColor(kHilight);
  // Has to come before the next step, which reads kButtonText back as the starting value for the
  // hot and pressed text colours.
  if (SUCCEEDED(m_themeToolbar->GetThemeColor(toolbar::kBackground, 0, tkvs::kTextColor, &clr)))
    m_colors[kButtonText].SetStandardValue(clr);
  // Both colours get a usable value first, so a style that defines just one of them, or neither,
  // still leaves readable text.
  m_clrToolbarTextHot = m_clrToolbarTextPressed = GetColor(kButtonText);
  if (SUCCEEDED(m_themeToolbar->GetThemeColor(toolbar::kButton, tkvs::kHot, tkvs::kTextColor, &clr)))
    m_clrToolbarTextHot = clr;
  if (SUCCEEDED(m_themeToolbar->GetThemeColor(toolbar::kButton, tkvs::kPressed, tkvs::kTextColor, &clr)))
    m_clrToolbarTextPressed = clr;
  // Menus end up flat if either source says so: the rebar style is asked only when the system
  // setting said no.
  if (!m_bFlatMenus && m_themeRebar->GetThemeHandle())
    m_bFlatMenus = m_themeRebar->GetThemeSysBool(rebar::kFlatMenusSysBool);
  // For menus that are not flat the selection's fill takes the colour of its frame, so the
  // kHighlight and kMenuHilight pair used in DrawRectangle gives one even block.
  if (!m_bFlatMenus) m_colors[kMenuHilight].SetStandardValue(GetColor(kHighlight));
}

// ---- backgrounds ----

void CTKNativeXPTheme::FillRebarBackground(CDC* pDC, CWnd* pWnd) {
  // Paints the bar as a window onto a picture that spans the parent. Without the styles or a
  // parent there is nothing to continue, and a solid face colour is used.
  CRect rcClient;
  pWnd->GetClientRect(&rcClient);
  CWnd* pParent = pWnd->GetParent();
  if (!IsVisualStylesInUse() || !pParent) {
    pDC->FillSolidRect(rcClient, GetColor(kFace));
    return;
  }
  // The parent's whole client area, seen from the bar.
  CRect rcParent;
  // Moves the parent's client area into the bar's coordinates. For a bar at (10, 4) in a parent of
  // 800 by 60 the result is (-10, -4, 790, 56). The style lays its picture out over that rectangle
  // and rcClient clips it, so neighbouring bars meet without a seam.
  pParent->GetClientRect(&rcParent);
  pParent->ClientToScreen(&rcParent);
  pWnd->ScreenToClient(&rcParent);
  m_themeRebar->DrawThemeBackground(pDC->GetSafeHdc(), rebar::kBackground, 0, &rcParent, &rcClient);
}

void CTKNativeXPTheme::FillClassicPopup(CDC* pDC, CRect rc) {
  // Flat menus get a one-pixel frame around the menu colour.
  if (m_bFlatMenus) {
    FillRectIndexed(pDC, rc, kShadow, kMenu);
    return;
  }
  // Other menus get two nested bevels, the second one pixel further in. Since rc is passed by
  // value, shrinking it here does not reach the caller.
  pDC->FillSolidRect(rc, GetColor(kMenu));
  DrawBevel(pDC, rc, kFace, kDarkShadow);
  rc.DeflateRect(1, 1);
  DrawBevel(pDC, rc, kHilight, kShadow);
}

void CTKNativeXPTheme::FillCommandBarEntry(CDC* pDC, CTKCommandBar* pBar) {
  // Null arguments go to the base as well, so the code below can use the context, the bar and its
  // window freely.
  if (!pDC || !pBar || !pBar->GetSafeHwnd() || !IsVisualStylesInUse())
    return CTKDefaultTheme::FillCommandBarEntry(pDC, pBar);
  CRect rc;
  pBar->GetClientRect(&rc);
  const HDC hdc = pDC->GetSafeHdc();
  const TKBarPosition position = pBar->GetPosition();
  if (position == TKBarPosition::Popup) {
    CRect rcInner(rc);
    rcInner.DeflateRect(kNativeXPPopupBorder, kNativeXPPopupBorder);
    // The border is drawn first and the background inside it. If either call fails, the classic
    // popup is painted over the whole rectangle and covers whatever was already drawn.
    const bool bThemed =
        IsMenuStyleInUse() && SUCCEEDED(m_themePopup->DrawThemeBackground(hdc, menu::kPopupBorders, 0, &rc, nullptr)) &&
        SUCCEEDED(m_themePopup->DrawThemeBackground(hdc, menu::kPopupBackground, 0, &rcInner, nullptr));
    if (!bThemed) FillClassicPopup(pDC, rc);
    return;
  }
  if (TKIsDocked(position)) {
    // Bars docked at the top continue the dock's rebar picture. On the other sides FillDockBar
    // uses the plain face colour, so bars there must do the same to blend in.
    if (position == TKBarPosition::Top) FillRebarBackground(pDC, pBar);
    else pDC->FillSolidRect(rc, GetColor(kFace));
    m_themeRebar->DrawThemeBackground(hdc, rebar::kBand, 0, &rc, nullptr);
    if (!IsFlatToolBar(pBar)) pDC->Draw3dRect(rc, m_clrEdgeHighLightColor, m_clrEdgeShadowColor);
    return;
  }
  // A floating bar of popup type keeps the menu colour, others get the tool bar background. The
  // window edges come last because the fills before them cover the whole client area.
  if (position == TKBarPosition::Floating) {
    if (pBar->GetType() == TKBarType::Popup) {
      pDC->FillSolidRect(rc, GetColor(kMenu));
    } else {
      pDC->FillSolidRect(rc, GetColor(kFace));
      m_themeToolbar->DrawThemeBackground(hdc, toolbar::kBackground, 0, &rc, nullptr);
    }
    if (IsOpen(m_themeWindow)) TKDrawSmallFrameEdges(*m_themeWindow, hdc, rc, rc.top, window::kActive);
    return;
  }
  CTKDefaultTheme::FillCommandBarEntry(pDC, pBar);
}

// FillRebarBackground has its own solid fallback, so no style test is needed here. The colours
// must stay in step with the docked branch of FillCommandBarEntry.
void CTKNativeXPTheme::FillDockBar(CDC* pDC, CTKDockBar* pBar) {
  if (!pDC || !pBar || !pBar->GetSafeHwnd()) return;
  if (pBar->GetPosition() == TKBarPosition::Top) {
    FillRebarBackground(pDC, pBar);
    return;
  }
  CRect rc;
  pBar->GetClientRect(&rc);
  pDC->FillSolidRect(rc, GetColor(kFace));
}

void CTKNativeXPTheme::FillPopupIconColumn(CDC* pDC, int x, int y, int nWidth, int nHeight, BOOL /*bExpanded*/) {
  // Without the menu style nothing is drawn, and the popup's background stays as it is. An
  // expanded column looks like any other here, as the style part used is the same.
  if (!pDC || !IsMenuStyleInUse()) return;
  const CRect rc(x, y, x + nWidth, y + nHeight);
  m_themePopup->DrawThemeBackground(pDC->GetSafeHdc(), menu::kPopupGutter, 0, &rc, nullptr);
}

// ---- control states ----

void CTKNativeXPTheme::DrawRectangle(CDC* pDC, CRect rc, const TKControlStates& states, TKBarType barType,
                                     TKBarPosition barPosition) {
  // Unchecked popup items are finished in the first block. Checked ones leave it early only in a
  // real popup with the menu style; on a torn-off bar, for example, they go on and are drawn as
  // checked tool bar buttons.
  if (!pDC || !IsVisualStylesInUse()) return CTKDefaultTheme::DrawRectangle(pDC, rc, states, barType, barPosition);
  const HDC hdc = pDC->GetSafeHdc();
  const bool bChecked = states.nChecked != 0;
  if (barType == TKBarType::Popup) {
    if (!bChecked) {
      // An idle item paints nothing, which lets the popup's background show.
      if (!states.nSelected && !states.nPressed) return;
      if (IsMenuStyleInUse()) m_themePopup->DrawThemeBackground(hdc, menu::kPopupItem, menu::kItemHot, &rc, nullptr);
      else FillRectIndexed(pDC, rc, kHighlight, kMenuHilight);
      return;
    }
    if (m_bSelectImageInPopupBar && barPosition == TKBarPosition::Popup && IsMenuStyleInUse()) {
      m_themePopup->DrawThemeBackground(hdc, menu::kPopupCheckBackground,
                                        states.nEnabled ? menu::kCheckBackgroundNormal : menu::kCheckBackgroundDisabled,
                                        &rc, nullptr);
      return;
    }
  }
  // The first matching case wins: disabled, then an open popup, then the mouse states. With
  // nChecked 0, selected and pressed both 1 give pressed, selected alone gives hot, and nPressed 2
  // gives pressed even without selection. With nChecked 1 and nothing pressed, selection turns
  // checked into hot checked.
  int nState = tkvs::kNormal;
  if (!states.nEnabled) {
    nState = bChecked ? tkvs::kPressed : tkvs::kDisabled;
  } else if (states.nPopuped) {
    nState = tkvs::kPressed;
  } else if (states.nChecked == 0 || states.nChecked == 2 || states.nPressed) {
    // The third checked state draws as unchecked.
    if ((states.nSelected && states.nPressed) || states.nPressed >= 2) nState = tkvs::kPressed;
    else if (states.nSelected) nState = tkvs::kHot;
  } else {
    nState = states.nSelected ? toolbar::kHotChecked : toolbar::kChecked;
  }
  m_themeToolbar->DrawThemeBackground(hdc, toolbar::kButton, nState, &rc, nullptr);
}

COLORREF CTKNativeXPTheme::GetRectangleTextColor(const TKControlStates& states, TKBarType barType,
                                                 TKBarPosition barPosition) {
  // In a themed popup the text colour does not change with selection, because the hot item is
  // drawn by the style and not as a solid highlight block.
  if (barType == TKBarType::Popup && barPosition == TKBarPosition::Popup && IsMenuStyleInUse())
    return GetColor(states.nEnabled ? m_nMenuTextColor : kGrayText);
  if (IsVisualStylesInUse() && barType != TKBarType::Popup && barPosition != TKBarPosition::Popup) {
    if (!states.nEnabled) return GetColor(kGrayText);
    // The pressed colour needs selection too: a button that is held while the pointer is elsewhere
    // keeps the normal text colour.
    if (states.nSelected) return states.nPressed ? m_clrToolbarTextPressed : m_clrToolbarTextHot;
    return GetColor(kButtonText);
  }
  return CTKDefaultTheme::GetRectangleTextColor(states, barType, barPosition);
}

// A top-level menu on a flat menu bar: the highlight colours, nothing idle.
static bool IsFlatMenuBarPopup(CTKControl* pControl, bool bStylesInUse, BOOL bFlatMenus) {
  // Accepts a null control or one without a bar, so callers need no check of their own before
  // using the result. The flags are passed in because a free function cannot reach the theme's
  // protected members.
  CTKCommandBar* pBar = pControl ? pControl->GetParent() : nullptr;
  return bStylesInUse && bFlatMenus && pBar && pControl->GetType() == TKControlType::Popup &&
         pBar->GetType() == TKBarType::MenuBar && pBar->GetPosition() != TKBarPosition::Popup;
}

COLORREF CTKNativeXPTheme::GetControlTextColor(CTKControl* pControl) {
  // The states tested must match those in DrawControlEntry: this text colour is meant for the
  // highlight block painted there, and if one list changes alone, text and background no longer
  // fit together.
  if (IsFlatMenuBarPopup(pControl, IsVisualStylesInUse(), m_bFlatMenus) &&
      (pControl->GetSelected() || pControl->GetPressed() || pControl->GetPopuped()))
    return GetColor(kHighlightText);
  return CTKDefaultTheme::GetControlTextColor(pControl);
}

void CTKNativeXPTheme::DrawControlEntry(CDC* pDC, CTKControl* pControl) {
  // An idle item returns without painting instead of going to the base, so the bar's background
  // stays visible behind its text.
  if (pDC && IsFlatMenuBarPopup(pControl, IsVisualStylesInUse(), m_bFlatMenus)) {
    if (pControl->GetSelected() || pControl->GetPressed() || pControl->GetPopuped())
      pDC->FillSolidRect(pControl->GetRect(), GetColor(kHighlight));
    return;
  }
  CTKDefaultTheme::DrawControlEntry(pDC, pControl);
}

void CTKNativeXPTheme::DrawSplitButtonFrame(CDC* pDC, CTKControl* pControl, CRect rc) {
  if (!pDC || !pControl || !IsVisualStylesInUse()) return CTKDefaultTheme::DrawSplitButtonFrame(pDC, pControl, rc);
  const TKControlStates states = GetControlStates(pControl);
  int nState = tkvs::kNormal;
  // Disabled outranks pressed, pressed outranks checked, and checked outranks hot, so a checked
  // button does not change when the pointer moves over it.
  if (!states.nEnabled) nState = tkvs::kDisabled;
  else if (states.nSelected && states.nPressed) nState = tkvs::kPressed;
  else if (states.nChecked) nState = toolbar::kChecked;
  else if (states.nSelected || states.nPopuped) nState = tkvs::kHot;
  // While the drop-down is open the arrow half looks pressed and the command half does not;
  // otherwise both halves share one state.
  const int nArrowState = !states.nEnabled ? tkvs::kDisabled : (states.nPopuped ? tkvs::kPressed : nState);
  // With a drop-down width of 12 and rc running from 0 to 40, the arrow takes 27 to 40 and the
  // command part 0 to 27. The halves touch but do not overlap.
  const int nArrowWidth = m_nSplitButtonDropDownWidth + 1;
  const CRect rcCommand(rc.left, rc.top, rc.right - nArrowWidth, rc.bottom);
  const CRect rcArrow(rc.right - nArrowWidth, rc.top, rc.right, rc.bottom);
  m_themeToolbar->DrawThemeBackground(pDC->GetSafeHdc(), toolbar::kSplitButton, nState, &rcCommand, nullptr);
  m_themeToolbar->DrawThemeBackground(pDC->GetSafeHdc(), toolbar::kSplitButtonDropDown, nArrowState, &rcArrow, nullptr);
}

// ---- bars ----

CSize CTKNativeXPTheme::DrawCommandBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) {
  // Returns the room the gripper takes. Each branch below gives the same size rule whether it
  // paints or not, so layout and painting agree.
  if (!pBar || !IsVisualStylesInUse()) return CTKDefaultTheme::DrawCommandBarGripper(pDC, pBar, bDraw);
  const TKBarPosition position = pBar->GetPosition();
  const bool bCanDraw = bDraw && pDC && pBar->GetSafeHwnd();
  CRect rc;
  if (pBar->GetSafeHwnd()) pBar->GetClientRect(&rc);
  // A popup's gutter lies beneath its items, hence the zero size. With a client height of 200 the
  // column runs from 3 to 197, inside the border.
  if (pBar->GetType() == TKBarType::Popup && position == TKBarPosition::Popup) {
    if (!IsMenuStyleInUse()) return CTKDefaultTheme::DrawCommandBarGripper(pDC, pBar, bDraw);
    if (bCanDraw)
      FillPopupIconColumn(pDC, rc.left + kNativeXPPopupBorder, rc.top + kNativeXPPopupBorder,
                          GetPopupBarGripperWidth(pBar), rc.Height() - 2 * kNativeXPPopupBorder, FALSE);
    return CSize(0, 0);
  }
  if (TKIsDocked(position)) {
    const bool bVertical = TKIsVertical(position);
    if (bCanDraw) {
      const CRect rcGripper = bVertical ? CRect(rc.left, kGripperFrom, rc.right, kGripperTo)
                                        : CRect(kGripperFrom, rc.top, kGripperTo, rc.bottom);
      m_themeRebar->DrawThemeBackground(pDC->GetSafeHdc(), bVertical ? rebar::kGripperVert : rebar::kGripper,
                                        tkvs::kNormal, &rcGripper, nullptr);
    }
    return bVertical ? CSize(0, kGripperTo) : CSize(kGripperTo, 0);
  }
  if (position == TKBarPosition::Floating && IsOpen(m_themeWindow)) {
    // A caption in the small-caption font.
    CClientDC dcScreen(nullptr);
    // Measuring may come without a context, and then the screen's is used. The font is declared
    // after dcScreen, so it is destroyed first, while that context still exists.
    CDC* pMeasure = pDC ? pDC : &dcScreen;
    CTKFontDC font(pMeasure, GetSmCaptionFont());
    const int nBlank = pMeasure->GetTextExtent(CString(u" ")).cy;
    // A blank 13 pixels high gives a strip of 18, one 20 high gives 23.
    const int nCaption = nBlank < 15 ? kCaptionMinHeight : std::max(kCaptionMinHeight, nBlank + 3);
    if (bCanDraw) {
      const CRect rcCaption(rc.left, rc.top, rc.right, rc.top + nCaption);
      m_themeWindow->DrawThemeBackground(pDC->GetSafeHdc(), window::kSmallCaption, window::kActive, &rcCaption,
                                         nullptr);
      // The title stops nearly two strip heights before the right edge. With a width of 200 and a
      // strip of 18 it ends at 167, leaving 33 pixels free.
      CRect rcTitle(5, 3, rc.Width() - 2 * nCaption + 3, rc.top + nCaption);
      const COLORREF clrOld = pDC->SetTextColor(m_clrFloatingGripperText.GetColor());
      const int nOldMode = pDC->SetBkMode(TRANSPARENT);
      pDC->DrawText(pBar->GetTitle(), &rcTitle, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
      pDC->SetBkMode(nOldMode);
      pDC->SetTextColor(clrOld);
    }
    // The height reported is three less than the strip painted above: 15 for a strip of 18, 20 for
    // one of 23.
    return CSize(rc.Width(), std::max(15, nBlank));
  }
  return CTKDefaultTheme::DrawCommandBarGripper(pDC, pBar, bDraw);
}

CSize CTKNativeXPTheme::DrawFloatingBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) {
  if (!IsVisualStylesInUse()) return CTKDefaultTheme::DrawFloatingBarGripper(pDC, pBar, bDraw);
  // A control height of 18 gives 22 and one of 24 gives 28. The size is returned even when nothing
  // is painted.
  const int nHeight = std::max(kNativeXPFloatingGripperMinHeight, m_nControlHeight + 4);
  if (bDraw && pDC) {
    const CRect rc(kGripperFrom, 3, kGripperTo, nHeight);
    m_themeRebar->DrawThemeBackground(pDC->GetSafeHdc(), rebar::kGripper, tkvs::kNormal, &rc, nullptr);
  }
  return CSize(kGripperTo, nHeight);
}

CSize CTKNativeXPTheme::DrawCommandBarSeparator(CDC* pDC, CTKCommandBar* pBar, CTKControl* pControl, BOOL bDraw) {
  // Measuring calls go to the base, so the gap reserved for a separator is the base's; below, the
  // separator is just painted into that gap.
  if (!bDraw || !pDC || !pBar || !pControl || !IsVisualStylesInUse())
    return CTKDefaultTheme::DrawCommandBarSeparator(pDC, pBar, pControl, bDraw);
  const HDC hdc = pDC->GetSafeHdc();
  const CRect rcControl = pControl->GetRect();
  const CRect rcRow = pControl->GetRowRect();
  const bool bNewLine = pControl->GetWrap() != 0;
  const TKBarPosition position = pBar->GetPosition();
  if (pBar->GetType() == TKBarType::Popup) {
    if (position != TKBarPosition::Popup || !IsMenuStyleInUse())
      return CTKDefaultTheme::DrawCommandBarSeparator(pDC, pBar, pControl, bDraw);
    if (!bNewLine) {
      // A strip six pixels high that ends two above the item: for an item at 50 it covers 42 to
      // 48. It starts right of the gutter.
      const CRect rc(rcControl.left + GetPopupBarGripperWidth(pBar), rcControl.top - 8, rcControl.right,
                     rcControl.top - 2);
      m_themePopup->DrawThemeBackground(hdc, menu::kPopupSeparator, 0, &rc, nullptr);
    }
    return CSize(0, 0);
  }
  if (!TKIsDocked(position) && position != TKBarPosition::Floating)
    return CTKDefaultTheme::DrawCommandBarSeparator(pDC, pBar, pControl, bDraw);
  CRect rc;
  int nPart = toolbar::kSeparator;
  // On a vertical bar a wrap begins a new column, so the separator stands at the row's right edge;
  // otherwise it lies across the bar above the control.
  if (TKIsVertical(position)) {
    if (bNewLine) {
      rc = CRect(rcRow.right, rcRow.top + 4, rcRow.right + kSeparatorSize, rcRow.bottom);
    } else {
      rc = CRect(rcRow.left, rcControl.top - kSeparatorSize, rcRow.right, rcControl.top);
      nPart = toolbar::kSeparatorVert;
    }
  } else if (bNewLine) {
    // The strip reaches one pixel into the new row: with a row top of 30 it covers 25 to 31.
    rc = CRect(rcRow.left + 4, rcRow.top - 5, rcRow.right, rcRow.top - 5 + kSeparatorSize);
    nPart = toolbar::kSeparatorVert;
  } else {
    rc = CRect(rcControl.left - kSeparatorSize, rcRow.top, rcControl.left, rcRow.bottom);
  }
  m_themeToolbar->DrawThemeBackground(hdc, nPart, 0, &rc, nullptr);
  return CSize(0, 0);
}

void CTKNativeXPTheme::AdjustExcludeRect(CRect& rc, CTKControl* pControl, BOOL bVertical) {
  if (!IsVisualStylesInUse()) return CTKDefaultTheme::AdjustExcludeRect(rc, pControl, bVertical);
  // Combo boxes keep their rectangle. On popup-type bars (0, 20, 100, 40) becomes (3, 17, 97, 43),
  // narrower but taller.
  if (!pControl || pControl->GetType() == TKControlType::ComboBox) return;
  CTKCommandBar* pBar = pControl->GetParent();
  if (pBar && pBar->GetType() == TKBarType::Popup) {
    rc.DeflateRect(3, 0);
    rc.InflateRect(0, 3);
  }
}

CSize CTKNativeXPTheme::DrawSpecialControl(CDC* pDC, int nKind, CTKControl* pControl, CTKCommandBar* pBar, BOOL bDraw,
                                           void* pParam) {
  // Names CTKPaintManager directly to bypass the default theme's version for these two kinds while
  // the tool bar style is open.
  if ((nKind == kTKSpecialCloseButton || nKind == kTKSpecialFloatingChevron) && IsOpen(m_themeToolbar))
    return CTKPaintManager::DrawSpecialControl(pDC, nKind, pControl, pBar, bDraw, pParam);
  return CTKDefaultTheme::DrawSpecialControl(pDC, nKind, pControl, pBar, bDraw, pParam);
}

// ---- popup pieces ----

int CTKNativeXPTheme::GetPopupBarGripperWidth(CTKCommandBar* pBar) {
  // The gutter painting and the popup separators both take their width from here, so they move
  // together when the menu style comes or goes.
  const int nWidth = CTKDefaultTheme::GetPopupBarGripperWidth(pBar);
  return IsMenuStyleInUse() ? nWidth + kPopupGutterExtra : nWidth;
}

// Whether the item is disabled is read from the text colour alone, as no state is passed. The
// background colour goes unused in the themed case.
void CTKNativeXPTheme::DrawCheckMark(CDC* pDC, CRect rc, COLORREF clrBack, COLORREF clr) {
  if (!pDC || !IsMenuStyleInUse()) return CTKDefaultTheme::DrawCheckMark(pDC, rc, clrBack, clr);
  // The menus pass the grey text colour for a disabled item.
  const bool bDisabled = clr == GetColor(kGrayText);
  m_themePopup->DrawThemeBackground(pDC->GetSafeHdc(), menu::kPopupCheck,
                                    bDisabled ? menu::kCheckMarkDisabled : menu::kCheckMarkNormal, &rc, nullptr);
}

// Uses the same style part as the check mark and differs in the state passed, with disabled told
// by the colour again.
void CTKNativeXPTheme::DrawRadioBullet(CDC* pDC, CRect rc, COLORREF clrBack, COLORREF clr) {
  if (!pDC || !IsMenuStyleInUse()) return CTKDefaultTheme::DrawRadioBullet(pDC, rc, clrBack, clr);
  const bool bDisabled = clr == GetColor(kGrayText);
  m_themePopup->DrawThemeBackground(pDC->GetSafeHdc(), menu::kPopupCheck,
                                    bDisabled ? menu::kBulletDisabled : menu::kBulletNormal, &rc, nullptr);
}

void CTKNativeXPTheme::DrawMarlettControl(CDC* pDC, CTKControl* pControl) {
  if (pDC && pControl && IsOpen(m_themeWindow)) {
    const int nId = pControl->GetID();
    // An ID that is neither restore nor minimize gets the close button.
    const int nPart = nId == static_cast<int>(TK_ID_MENUBAR_RESTORE)    ? window::kRestoreButton
                      : nId == static_cast<int>(TK_ID_MENUBAR_MINIMIZE) ? window::kMinimizeButton
                                                                        : window::kCloseButton;
    const int nState = !pControl->GetEnabled()   ? tkvs::kDisabled
                       : pControl->GetPressed()  ? tkvs::kPressed
                       : pControl->GetSelected() ? tkvs::kHot
                                                 : tkvs::kNormal;
    const CRect rc = pControl->GetRect();
    // A failed draw falls through to the default theme, so the button does not stay blank.
    if (SUCCEEDED(m_themeWindow->DrawThemeBackground(pDC->GetSafeHdc(), nPart, nState, &rc, nullptr))) return;
  }
  CTKDefaultTheme::DrawMarlettControl(pDC, pControl);
}

// ---- edits and combo boxes ----

void CTKNativeXPTheme::DrawEditFrame(CDC* pDC, CRect rc, BOOL bEnabled, BOOL bSelected) {
  if (!pDC || !IsOpen(m_themeCombo)) return CTKDefaultTheme::DrawEditFrame(pDC, rc, bEnabled, bSelected);
  COLORREF clr = 0;
  // The combo button's border colour frames edits too, so both kinds of field match. Selection
  // makes no difference to the themed frame.
  if (FAILED(m_themeCombo->GetThemeColor(combo::kDropDownButton, bEnabled ? tkvs::kNormal : tkvs::kDisabled,
                                         TMT_BORDERCOLOR, &clr)))
    clr = GetColor(kShadow);
  pDC->Draw3dRect(rc, clr, clr);
}

void CTKNativeXPTheme::DrawComboDropButton(CDC* pDC, CRect rc, BOOL bEnabled, BOOL bSelected, BOOL bDropped) {
  if (!pDC || !IsOpen(m_themeCombo))
    return CTKDefaultTheme::DrawComboDropButton(pDC, rc, bEnabled, bSelected, bDropped);
  // Moves the button two pixels left and trims the top, right and bottom by one: (80, 0, 100, 22)
  // becomes (78, 1, 97, 21), which keeps it inside the frame.
  rc.OffsetRect(-2, 0);
  rc.DeflateRect(0, 1, 1, 1);
  const int nState = !bEnabled ? tkvs::kDisabled : bDropped ? tkvs::kPressed : bSelected ? tkvs::kHot : tkvs::kNormal;
  m_themeCombo->DrawThemeBackground(pDC->GetSafeHdc(), combo::kDropDownButton, nState, &rc, nullptr);
}

void CTKNativeXPTheme::DrawEditSpinButtons(CDC* pDC, CTKControlEdit* pEdit) {
  if (!pDC || !pEdit || !IsVisualStylesInUse() || !IsOpen(m_themeSpin))
    return CTKDefaultTheme::DrawEditSpinButtons(pDC, pEdit);
  const CRect rc = pEdit->GetSpinButtonsRect();
  if (rc.IsRectEmpty()) return;
  // An odd height leaves the extra row to the lower button: 21 splits into 10 and 11. The second
  // half starts where the first ends, so no gap opens.
  const CRect rcUp(rc.left, rc.top, rc.right, rc.top + rc.Height() / 2);
  const CRect rcDown(rc.left, rcUp.bottom, rc.right, rc.bottom);
  // GetSelected and GetPressed hold the number of a half, not just a flag. Pressed needs some
  // selection plus this half's number in GetPressed; hot needs this half's number in GetSelected.
  auto state = [&](int nHalf) {
    if (!pEdit->GetEnabled()) return tkvs::kDisabled;
    if (pEdit->GetSelected() && pEdit->GetPressed() == nHalf) return tkvs::kPressed;
    if (pEdit->GetSelected() == nHalf) return tkvs::kHot;
    return tkvs::kNormal;
  };
  m_themeSpin->DrawThemeBackground(pDC->GetSafeHdc(), spin::kUp, state(CTKControlEdit::kStateSpinUp), &rcUp, nullptr);
  m_themeSpin->DrawThemeBackground(pDC->GetSafeHdc(), spin::kDown, state(CTKControlEdit::kStateSpinDown), &rcDown,
                                   nullptr);
}
