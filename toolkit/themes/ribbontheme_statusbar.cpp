// The ribbon look's status bar: a light face up to the divider, a dark one
// after it, image separators between panes, image switches and gripper.
#include <algorithm>

#include "platform/framework/afxwnd.h"
#include "toolkit/commandbars/statusbar.h"
#include "toolkit/commandbars/statusbarpane.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/themes/ribbontheme.h"

namespace {

// Switches: the first and the last are a pixel wider than those between.
constexpr int kSwitchEndWidth = 19;
constexpr int kSwitchMiddleWidth = 18;
// Must equal the number of SwitchState entries: GetStateRect divides the picture into this many
// rows, and the state's number picks the row.
constexpr int kSwitchStates = 6;
constexpr int kSwitchColumns = 4;
// The numbers are column positions in the switch picture, multiplied by the column width when the
// source rectangle is cut, so their order must follow the picture.
enum class SwitchColumn : int { First = 0, Middle = 1, Last = 2, Single = 3 };
enum class SwitchState : int { Idle = 0, Hot = 1, Pressed = 2, Checked = 3, CheckedHot = 4, Disabled = 5 };
constexpr int kSwitchIconSize = 16;

// Separators rise this far above their pane, and are this wide.
constexpr int kSeparatorRise = 2;
constexpr int kSeparatorWidth = 2;
constexpr int kGripperLift = 4;

// The order of the tests ranks the states. Disabled hides everything else, and pressed wins over
// checked and hot, so a checked switch held down shows the Pressed row.
SwitchState StateOf(const CTKStatusBarSwitchPane::SWITCH& sw, BOOL bEnabled) {
  if (!bEnabled) return SwitchState::Disabled;
  if (sw.bPressed) return SwitchState::Pressed;
  if (sw.bChecked) return sw.bHot ? SwitchState::CheckedHot : SwitchState::Checked;
  return sw.bHot ? SwitchState::Hot : SwitchState::Idle;
}

// A lone switch is both first and last, so it is tested before either end. On a right-to-left bar
// the two ends trade columns: of three switches, index 0 takes Last and index 2 takes First, while
// index 1 stays Middle.
SwitchColumn ColumnOf(int nIndex, int nCount, bool bRightToLeft) {
  if (nCount == 1) return SwitchColumn::Single;
  const bool bFirst = nIndex == 0;
  const bool bLast = nIndex == nCount - 1;
  if (bFirst) return bRightToLeft ? SwitchColumn::Last : SwitchColumn::First;
  if (bLast) return bRightToLeft ? SwitchColumn::First : SwitchColumn::Last;
  return SwitchColumn::Middle;
}

}  // namespace

// Only the light picture decides whether the base paints the bar instead. The divider and the dark
// face are each drawn if the package has them.
void CTKRibbonTheme::FillStatusBar(CDC* pDC, CTKStatusBar* pBar) {
  if (!pDC || !pBar || !pBar->GetSafeHwnd()) return;
  if (!GetImage(u"STATUSBARLIGHT")) {
    CTKResourceTheme::FillStatusBar(pDC, pBar);
    return;
  }
  CRect rc;
  pBar->GetClientRect(&rc);
  // The light part reaches the first visible pane after the divider.
  const int nCount = pBar->GetPaneCount();
  // Used when the search below finds no visible pane: the light part then stops short of the right
  // edge by two borders and a scroll bar's width.
  int w = rc.Width() - 2 * ::GetSystemMetrics(SM_CXBORDER) - ::GetSystemMetrics(SM_CXVSCROLL);
  // The start is clamped to the last pane: with four panes and the divider at index 3, pane 3
  // itself is examined. Without panes the start is -1 and the loop never runs.
  for (int i = std::min(pBar->GetDividerIndex() + 1, nCount - 1); i >= 0 && i < nCount; ++i) {
    CTKStatusBarPane* pPane = pBar->GetPane(i);
    if (pPane && pPane->IsVisible()) {
      // Three pixels come off here and three more in rcLight, so a pane starting at 200 ends the
      // light part at 194.
      w = pPane->GetRect().left - 3;
      break;
    }
  }
  const CRect rcLight(rc.left, rc.top, rc.left + w - 3, rc.bottom);
  DrawImageState(pDC, u"STATUSBARLIGHT", rcLight, 0, 1);
  // Without a divider picture the dark face begins right where the light one ends.
  int xDark = rcLight.right;
  if (CTKResourceImage* pDivider = GetImage(u"STATUSBARDEVIDER")) {
    xDark += pDivider->GetExtent().cx;
    DrawImageState(pDC, u"STATUSBARDEVIDER", CRect(rcLight.right, rc.top, xDark, rc.bottom), 0, 1);
  }
  DrawImageState(pDC, u"STATUSBARDARK", CRect(xDark, rc.top, rc.right, rc.bottom), 0, 1);
}

// Once the package has the separator picture, a pane's border is reduced to a separator on its
// right edge. bGripperPane matters only to the base's drawing.
void CTKRibbonTheme::DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CTKStatusBarPane* pPane, BOOL bGripperPane) {
  if (!pDC || !pPane) return;
  CTKStatusBar* pBar = pPane->GetStatusBar();
  // Asked without decoding the picture: most panes draw no separator.
  if (!m_pImages->HasImage(u"STATUSBARSEPARATOR")) {
    CTKResourceTheme::DrawStatusBarPaneBorder(pDC, rc, pPane, bGripperPane);
    return;
  }
  // Strictly before the divider, while DrawStatusBarPaneSeparator includes the divider's own pane.
  // With the divider at 2, panes 0 and 1 get a separator on the right here, and panes 0 to 2 get
  // one on the left there.
  if (pBar && pPane->GetIndex() < pBar->GetDividerIndex())
    DrawImageState(pDC, u"STATUSBARSEPARATOR",
                   CRect(rc.right - 1, rc.top - kSeparatorRise, rc.right - 1 + kSeparatorWidth, rc.bottom), 0, 1,
                   CRect(0, 2, 0, 2));
}

// The counterpart of DrawStatusBarPaneBorder: this separator ends at the pane's left edge instead
// of straddling its right one.
void CTKRibbonTheme::DrawStatusBarPaneSeparator(CDC* pDC, CRect rc, CTKStatusBarPane* pPane) {
  if (!pDC || !pPane) return;
  CTKStatusBar* pBar = pPane->GetStatusBar();
  if (!m_pImages->HasImage(u"STATUSBARSEPARATOR")) {
    CTKResourceTheme::DrawStatusBarPaneSeparator(pDC, rc, pPane);
    return;
  }
  if (pBar && pPane->GetIndex() <= pBar->GetDividerIndex())
    DrawImageState(pDC, u"STATUSBARSEPARATOR",
                   CRect(rc.left - kSeparatorWidth, rc.top - kSeparatorRise, rc.left, rc.bottom), 0, 1,
                   CRect(0, 2, 0, 2));
}

void CTKRibbonTheme::DrawStatusBarGripper(CDC* pDC, CRect rcClient) {
  if (!pDC) return;
  CTKResourceImage* pImage = GetImage(u"STATUSBARGRIPPER");
  if (!pImage) {
    CTKResourceTheme::DrawStatusBarGripper(pDC, rcClient);
    return;
  }
  const CSize sz = pImage->GetExtent();
  // For a client area of 500 by 24 and a 12 by 12 picture this gives left 488, top 8, right 500,
  // bottom 20.
  const CRect rc(CPoint(rcClient.right - sz.cx, rcClient.bottom - kGripperLift - sz.cy), sz);
  DrawImageState(pDC, u"STATUSBARGRIPPER", rc, 0, 1, CRect(0, 0, 0, 0), kMagenta);
}

void CTKRibbonTheme::DrawStatusBarPaneEntry(CDC* pDC, CRect rc, CTKStatusBarPane* pPane) {
  // The cast of a null pane gives null, so that case goes to the base as well.
  if (dynamic_cast<CTKStatusBarSwitchPane*>(pPane)) {
    DrawStatusBarSwitchPane(pDC, rc, pPane);
    return;
  }
  CTKResourceTheme::DrawStatusBarPaneEntry(pDC, rc, pPane);
}

// Measuring and painting are separate modes, and painting answers 0. When painting, each switch's
// place comes from GetSwitchRect, and rc is not used.
int CTKRibbonTheme::DrawStatusBarSwitchPane(CDC* pDC, CRect rc, CTKStatusBarPane* pPane) {
  auto* pSwitchPane = dynamic_cast<CTKStatusBarSwitchPane*>(pPane);
  if (!pSwitchPane) return 0;
  const int nCount = pSwitchPane->GetSwitchCount();
  if (!pDC) {
    int nTotal = 0;
    for (int i = 0; i < nCount; ++i) {
      // Three switches come to 19 + 18 + 19 = 56; a single switch is 19.
      const int nWidth = i == 0 || i == nCount - 1 ? kSwitchEndWidth : kSwitchMiddleWidth;
      pSwitchPane->GetSwitch(i)->nWidth = nWidth;
      nTotal += nWidth;
    }
    return nTotal;
  }
  CTKStatusBar* pBar = pPane->GetStatusBar();
  CTKImageManager* pIcons = pBar ? pBar->GetImageManager() : nullptr;
  CTKResourceImage* pImage = GetImage(u"STATUSBARSWITCHES");
  const bool bRightToLeft = pBar && (pBar->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
  for (int i = 0; i < nCount; ++i) {
    const CTKStatusBarSwitchPane::SWITCH& sw = *pSwitchPane->GetSwitch(i);
    const CRect rcSwitch = pSwitchPane->GetSwitchRect(i);
    // A disabled pane disables all its switches, whatever their own flags say.
    const BOOL bEnabled = pPane->IsEnabled() && sw.bEnabled;
    const SwitchState state = StateOf(sw, bEnabled);
    if (pImage) {
      // Each state's row holds four columns: first, middle, last, single.
      CRect rcSource = pImage->GetStateRect(static_cast<int>(state), kSwitchStates);
      // A picture 76 pixels wide has columns of 19, so Last starts 38 pixels in. The width must
      // divide by four, or the remainder at the right is never drawn.
      const int nColumn = pImage->GetExtent().cx / kSwitchColumns;
      rcSource.left += nColumn * static_cast<int>(ColumnOf(i, nCount, bRightToLeft));
      rcSource.right = rcSource.left + nColumn;
      pImage->DrawImage(pDC, rcSwitch, rcSource, CRect(2, 2, 2, 2));
    } else if (bEnabled && state != SwitchState::Idle) {
      TKControlStates states;
      states.nSelected = sw.bHot;
      states.nPressed = sw.bPressed;
      states.nChecked = sw.bChecked;
      DrawRectangle(pDC, rcSwitch, states, TKBarType::Normal, TKBarPosition::Top);
    }
    // The icon goes on after the back, and a switch without one keeps just its back.
    CTKImageManagerIcon* pIcon = pIcons ? pIcons->LookupIcon(sw.nID, kSwitchIconSize) : nullptr;
    if (!pIcon) continue;
    const CSize sz(pIcon->GetWidth(), pIcon->GetHeight());
    const CPoint pt(rcSwitch.CenterPoint().x - sz.cx / 2, rcSwitch.CenterPoint().y - sz.cy / 2);
    // Disabled is tested before checked, so a checked switch in a disabled pane shows the disabled
    // picture.
    pIcon->Draw(pDC, pt,
                !bEnabled    ? pIcon->GetDisabledImage()
                : sw.bChecked ? pIcon->GetCheckedImage()
                              : pIcon->GetNormalImage(),
                sz);
  }
  return 0;
}
