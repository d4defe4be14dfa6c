/*
 * Implements a toolbar that can be docked, float or act as a popup, together with its chevron, its
 * close button and the lines of its customising list. A change of visibility or content leads to
 * OnRecalcLayout, which sizes a floating bar itself and leaves a docked one to the frame's layout.
 * Both layout routes measure through m_pControls, then place or hide the two special buttons,
 * which live among the ordinary controls. The original controls recorded by LoadToolBar are what
 * Reset, IsChanged and BuildCustomizePopup compare with or copy from. Handlers of the site may
 * remove a bar, so methods that call them hold a reference first.
 */
#include "toolkit/commandbars/toolbar.h"

#include <algorithm>
#include <optional>

#include "platform/framework/afxframe.h"
#include "platform/framework/afxgdi.h"
#include "platform/system/msgbox.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/controlaction.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/dockbar.h"
#include "toolkit/commandbars/dockcontext.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/commandbars/shortcutmanager.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/common/scopeddc.h"

namespace {

// The style bit that makes a bar follow its frame's active state.
constexpr DWORD kSyncActiveStyle = 0x100;
// The sync bit travels in the window style itself: OnNcCreate reads it from the creation data and
// OnFloatStatus reads it back from the live window, so both must go on using the same constant.
constexpr DWORD kBarWindowStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | kSyncActiveStyle;
// The bars' own buttons: kept out of customisation and moving, updated by
// the bar rather than by the frame's command handlers.
constexpr DWORD kExpandButtonFlags = kTKControlFlagNoMovable | kTKControlFlagManualUpdate | 0x04;
constexpr DWORD kHideButtonFlags = kTKControlFlagNoMovable | kTKControlFlagManualUpdate | kTKControlFlagSkipFocus;

// The bar's measuring DC with the look's font for the bar selected: the
// window's own DC, or a memory DC before the window exists.
class MeasureFontDC {
 public:
  // A memory DC compatible with the screen serves for measuring, so a layout can be calculated
  // before the bar has a window. Without a paint manager the font helper is given null.
  explicit MeasureFontDC(CTKCommandBar* pBar) {
    m_dc.Attach(::CreateCompatibleDC(nullptr));
    CTKBarPaintManager* pPaintManager = pBar->GetPaintManager();
    m_font.emplace(&m_dc, pPaintManager ? pPaintManager->GetCommandBarFont(pBar) : nullptr);
  }
  ~MeasureFontDC() {
    // The font helper was built on the address of m_dc, so it has to end while the DC still
    // exists. Detach then takes the handle out of m_dc, which keeps the CDC destructor from
    // deleting it a second time.
    m_font.reset();
    ::DeleteDC(m_dc.Detach());
  }
  MeasureFontDC(const MeasureFontDC&) = delete;
  MeasureFontDC& operator=(const MeasureFontDC&) = delete;
  CDC* Get() { return &m_dc; }

 private:
  CDC m_dc;
  std::optional<CTKFontDC> m_font;
};

// The window at the top of the parent and owner chain.
HWND TopParentOf(HWND hWnd) {
  HWND hTop = nullptr;
  // A bound on the walk keeps a corrupt chain from looping.
  for (int nDepth = 0; hWnd && nDepth < 256; ++nDepth) {
    hTop = hWnd;
    hWnd = ::GetParent(hWnd);
    // GetParent answers null for an overlapped window even when that window has an owner, so the
    // owner is asked for separately before the walk ends.
    if (!hWnd) hWnd = ::GetWindow(hTop, GW_OWNER);
  }
  return hTop;
}

// Each bar's constructor calls this, so a class that is already registered counts as success.
// CS_DBLCLKS is what makes Windows send the double click that toggles docking. No background brush
// is set, which leaves painting the background to the bar.
BOOL RegisterToolBarClass() {
  WNDCLASS wc{};
  HINSTANCE hInstance = AfxGetInstanceHandle();
  if (::GetClassInfo(hInstance, CTKToolBar::kWindowClass, &wc)) return TRUE;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = hInstance;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = CTKToolBar::kWindowClass;
  return AfxRegisterClass(&wc);
}

}  // namespace

IMPLEMENT_SERIAL(CTKToolBar, CTKCommandBar, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

BEGIN_MESSAGE_MAP(CTKToolBar, CTKCommandBar)
ON_WM_SETCURSOR()
ON_WM_RBUTTONDOWN()
ON_WM_NCCREATE()
ON_WM_NCACTIVATE()
ON_MESSAGE(WM_FLOATSTATUS, OnFloatStatus)
ON_WM_MOUSEACTIVATE()
ON_WM_LBUTTONDOWN()
ON_WM_NCHITTEST()
ON_WM_NCLBUTTONDOWN()
ON_WM_SETFOCUS()
ON_WM_CLOSE()
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CTKToolBar::CTKToolBar() {
  // The dock context must exist before any window does, because CreateBarWindow takes the starting
  // position from its last floating point. The window class has to be registered before CreateEx
  // names it.
  m_dwFlags = kDefaultFlags;
  m_pDockContext = new CTKDockContext(this);
  RegisterToolBarClass();
}

CTKToolBar::~CTKToolBar() { delete m_pDockContext; }

BOOL CTKToolBar::CreateBarWindow(CWnd* pParent, BOOL bFloating) {
  // A docked bar needs a parent window, while a floating one can be made without any. The window
  // starts with no size, and a later layout gives it one. When creation fails the bar is left
  // without a window and the caller gets FALSE.
  const HWND hwndParent = pParent ? pParent->GetSafeHwnd() : nullptr;
  // The window manager keeps a window a child or a pop-up as it was made:
  // a bar changing between docked and floating gets a new window.
  if (GetSafeHwnd() && ((GetStyle() & WS_CHILD) != 0) == (bFloating != FALSE)) {
    SetTrackingMode(TKTrackingMode::Off);
    // The flag is up only while DestroyWindow runs, so code reached from the destruction can tell
    // a change of window from the end of the bar. A new window is needed when WS_CHILD and
    // bFloating are both true or both false: a child asked to float, or a pop-up asked to dock.
    m_bRecreatingWindow = TRUE;
    DestroyWindow();
    m_bRecreatingWindow = FALSE;
  }
  if (!GetSafeHwnd()) {
    if (!bFloating && !hwndParent) return FALSE;
    CTKCommandBars* pCommandBars = GetCommandBars();
    const DWORD dwExStyle = pCommandBars && pCommandBars->IsLayoutRTL() ? WS_EX_LAYOUTRTL : 0;
    const DWORD dwStyle = (bFloating ? WS_POPUP : WS_CHILD) | kBarWindowStyle;
    if (!CreateEx(dwExStyle, kWindowClass, m_strTitle, dwStyle, m_pDockContext->m_ptMRUFloatPos.x,
                  m_pDockContext->m_ptMRUFloatPos.y, 0, 0, hwndParent, nullptr))
      return FALSE;
    if (m_bVisible) ::ShowWindow(m_hWnd, SW_SHOWNA);
  }
  // A floating bar whose parent is topmost is put into the topmost band too, or the parent could
  // cover it.
  if (bFloating && hwndParent && (::GetWindowLong(hwndParent, GWL_EXSTYLE) & WS_EX_TOPMOST))
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return TRUE;
}

BOOL CTKToolBar::SetPosition(TKBarPosition position) {
  // Docking and floating are both carried out by the command bars, so a bar that belongs to none
  // cannot be moved and answers FALSE, as it does for any position outside the five listed.
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (!pCommandBars) return FALSE;
  switch (position) {
    case TKBarPosition::Top:
    case TKBarPosition::Bottom:
    case TKBarPosition::Left:
    case TKBarPosition::Right:
      return pCommandBars->DockCommandBar(this, position);
    case TKBarPosition::Floating:
      return pCommandBars->FloatCommandBar(this);
    default:
      return FALSE;
  }
}

void CTKToolBar::SetVisible(BOOL bVisible) {
  // The value is reduced to TRUE or FALSE before it is compared, since a caller's 2 would
  // otherwise differ from a stored TRUE and run the whole change again.
  bVisible = bVisible ? TRUE : FALSE;
  if (bVisible == m_bVisible) return;
  if (!bVisible) SetTrackingMode(TKTrackingMode::Off);
  // The new state is stored before the layout is asked for, because OnRecalcLayout returns at once
  // while m_bVisible is FALSE. On hiding, a floating bar managed by command bars needs no layout,
  // since it takes no room in the frame.
  m_bVisible = bVisible;
  // The site's handlers may remove the bar.
  const CTKRefPtr holdSelf(this);
  if (GetSafeHwnd()) ::ShowWindow(m_hWnd, bVisible ? SW_SHOWNA : SW_HIDE);
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (bVisible) {
    OnRecalcLayout();
  } else if (m_pDockBar || !pCommandBars) {
    if (pCommandBars) pCommandBars->RecalcFrameLayout();
    else SendSizeToSite();
  }
  if (pCommandBars) {
    if (CWnd* pSite = pCommandBars->GetSite(); pSite && pSite->GetSafeHwnd())
      ::SendMessage(pSite->GetSafeHwnd(), TK_CBM_TOOLBARVISIBLECHANGED, reinterpret_cast<WPARAM>(this), bVisible);
    pCommandBars->GetCommandBarsOptions()->bDirty = TRUE;
    // A bar torn off a popup lives only while it shows.
    if (!bVisible && m_bTearOff && pCommandBars->IndexOf(this) != -1) pCommandBars->Remove(this);
  }
}

BOOL CTKToolBar::IsVisibleOnScreen() const {
  // The stored flag alone is not enough: IsWindowVisible also fails when a parent is hidden, and a
  // bar that has not been laid out yet can still have an empty rectangle.
  if (!GetSafeHwnd() || !m_bVisible || !::IsWindowVisible(m_hWnd)) return FALSE;
  CRect rc;
  ::GetWindowRect(m_hWnd, &rc);
  return !rc.IsRectEmpty();
}

// The state before the preview is saved once. A second call with TRUE returns early, as it would
// otherwise save the hidden state and the bar would not come back. The window is shown and hidden
// directly rather than through SetVisible, so the site is not notified, the options are not marked
// as changed and a torn-off bar is not removed.
void CTKToolBar::OnSetPreviewMode(BOOL bPreview) {
  if (bPreview) {
    if (m_bPreviewHidden) return;
    m_bPreviewHidden = TRUE;
    m_bPreviewVisible = m_bVisible;
    if (m_bVisible) {
      m_bVisible = FALSE;
      if (GetSafeHwnd()) ::ShowWindow(m_hWnd, SW_HIDE);
    }
    return;
  }
  if (!m_bPreviewHidden) return;
  m_bPreviewHidden = FALSE;
  if (m_bPreviewVisible) {
    m_bVisible = TRUE;
    if (GetSafeHwnd()) ::ShowWindow(m_hWnd, SW_SHOWNA);
    if (m_barType == TKBarType::MenuBar)
      if (CTKCommandBars* pCommandBars = GetCommandBars()) pCommandBars->RecalcFrameLayout();
  }
}

void CTKToolBar::OnRecalcLayout() {
  // The flag stops recursion: resizing the window or laying out the frame sends messages that can
  // lead back here. A hidden bar or one without a window is skipped, and SetVisible asks again
  // once the bar shows.
  if (!GetSafeHwnd() || !m_bVisible || m_bInRecalcLayout) return;
  m_bInRecalcLayout = TRUE;
  if (m_barPosition == TKBarPosition::Floating) {
    // A floating bar sets its own size from a committed layout at its last used width. Its
    // position is left alone, which is why SWP_NOMOVE is given with zero coordinates.
    const CSize sz = CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH | LM_COMMIT);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, sz.cx, sz.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (CTKCommandBars* pCommandBars = GetCommandBars()) {
    pCommandBars->RecalcFrameLayout(TRUE);
  } else {
    SendSizeToSite();
  }
  m_bInRecalcLayout = FALSE;
  Redraw();
}

// ---- layout ----

CRect CTKToolBar::GetBorders() {
  if (m_barPosition == TKBarPosition::Floating)
    return CRect(kFloatingBorder, kFloatingBorder, kFloatingBorder, kFloatingBorder);
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  if (!pPaintManager) return CTKCommandBar::GetBorders();
  // The gripper is measured by a draw call with no DC and the draw flag off. Its size is added to
  // the left and the top border alike, so the look has to answer 0 for the side the gripper does
  // not use.
  CRect rcBorders = pPaintManager->GetCommandBarBorders(this);
  if (GetShowGripper()) {
    const CSize szGripper = pPaintManager->DrawCommandBarGripper(nullptr, this, FALSE);
    rcBorders.left += szGripper.cx;
    rcBorders.top += szGripper.cy;
  }
  return rcBorders;
}

// The type is tested as well as the id, so an ordinary control that carries the same id is not
// mistaken for the bar's own button. Null means the button has not been made yet, or that the id
// is neither of the two.
CTKControl* CTKToolBar::FindSpecialButton(int nId) const {
  for (int i = GetControlCount() - 1; i >= 0; --i) {
    CTKControl* pControl = GetControl(i);
    if (pControl->GetID() != nId) continue;
    if (nId == static_cast<int>(TK_ID_TOOLBAR_EXPAND) && dynamic_cast<CControlButtonExpand*>(pControl)) return pControl;
    if (nId == static_cast<int>(TK_ID_TOOLBAR_HIDE) && dynamic_cast<CControlButtonHide*>(pControl)) return pControl;
  }
  return nullptr;
}

CTKControl* CTKToolBar::FindOrCreateExpandButton() {
  // Layout runs again and again, so an existing chevron is reused. CheckInvariants expects this
  // button to be temporary.
  if (CTKControl* pExpand = FindSpecialButton(TK_ID_TOOLBAR_EXPAND)) return pExpand;
  return m_pControls->Add(new CControlButtonExpand(), TK_ID_TOOLBAR_EXPAND, CString(), -1, TRUE);
}

CTKControl* CTKToolBar::FindOrCreateHideButton() {
  if (CTKControl* pHide = FindSpecialButton(TK_ID_TOOLBAR_HIDE)) return pHide;
  return m_pControls->Add(new CControlButtonHide(), TK_ID_TOOLBAR_HIDE, CString(), -1, TRUE);
}

void CTKToolBar::PlaceExpandButton(CTKControl* pExpand, CSize sz, const CRect& rcBorders, BOOL bHorizontal) {
  // The caller has already added the reserve to the right or bottom border, so the chevron starts
  // where the controls end. For example, with a reserve of 10, a real border of 2 and a width of
  // 200, rcBorders.right is 12 and the chevron spans 188 to 198, leaving the border of 2 free.
  CRect rc = bHorizontal ? CRect(sz.cx - rcBorders.right, rcBorders.top, sz.cx - rcBorders.right + kExpandButtonReserve,
                                 sz.cy - rcBorders.bottom)
                         : CRect(rcBorders.left, sz.cy - rcBorders.bottom, sz.cx - rcBorders.right,
                                 sz.cy - rcBorders.bottom + kExpandButtonReserve);
  pExpand->SetHideFlag(kTKHideGeneric, FALSE);
  pExpand->SetRect(rc);
  // The look may fit the chevron into the room it was given: it is told
  // the bar's size.
  if (CTKBarPaintManager* pPaintManager = GetPaintManager()) {
    CSize szBar = sz;
    pPaintManager->DrawSpecialButton(nullptr, kTKSpecialDockedChevron, pExpand, this, FALSE, &szBar);
  }
}

CSize CTKToolBar::CalcDockingLayout(int nLength, DWORD dwMode, int nMinThickness) {
  // The caption's close button is hidden here, as a docked bar has no caption. The layout then
  // takes one of three ways: no chevron at all, a size query that must leave the chevron's state
  // as it was, or an arrangement with the chevron's room reserved. That reserve is kept when the
  // option asks for it always, or when a committed pass finds that controls did not fit.
  MeasureFontDC dc(this);
  CRect rcBorders = GetBorders();
  const BOOL bCommit = (dwMode & LM_COMMIT) != 0;
  if (CTKControl* pHide = FindSpecialButton(TK_ID_TOOLBAR_HIDE)) pHide->SetHideFlag(kTKHideGeneric, TRUE);

  CSize sz;
  if (!m_bShowExpandButton) {
    // A chevron made before the bar stopped showing it stays hidden.
    if (CTKControl* pExpand = FindSpecialButton(TK_ID_TOOLBAR_EXPAND); pExpand && bCommit)
      pExpand->SetHideFlag(kTKHideGeneric, TRUE);
    sz = m_pControls->CalcDynamicSize(dc.Get(), nLength, dwMode, rcBorders, nMinThickness);
  } else {
    CTKControl* pExpand = FindOrCreateExpandButton();
    const BOOL bWasHidden = (pExpand->GetHideFlags() & kTKHideGeneric) != 0;
    pExpand->SetHideFlag(kTKHideGeneric, TRUE);
    CTKCommandBars* pCommandBars = GetCommandBars();
    const BOOL bAlways = pCommandBars && pCommandBars->GetCommandBarsOptions()->bShowExpandButtonAlways;
    const BOOL bHorizontal = (dwMode & LM_HORZDOCK) != 0;
    if (!bAlways && !bCommit) {
      // A size query keeps room for the chevron the narrowest arrangement
      // would need.
      sz = m_pControls->CalcDynamicSize(dc.Get(), nLength, dwMode, rcBorders, nMinThickness);
      if (m_pControls->GetVisibleCount() > 1) {
        // Measuring with length 1 gives the narrowest arrangement. With a normal width of 30, a
        // narrowest width of 25 and a reserve of 10, the answer is 35; with a normal width of 100
        // it stays 100.
        const CSize szNarrow = m_pControls->CalcDynamicSize(dc.Get(), 1, dwMode, rcBorders, nMinThickness);
        if (bHorizontal) sz.cx = std::max(sz.cx, szNarrow.cx + kExpandButtonReserve);
        else sz.cy = std::max(sz.cy, szNarrow.cy + kExpandButtonReserve);
      }
      pExpand->SetHideFlag(kTKHideGeneric, bWasHidden);
      return sz;
    }
    BOOL bReserve = TRUE;
    if (!bAlways) {
      sz = m_pControls->CalcDynamicSize(dc.Get(), nLength, dwMode, rcBorders, nMinThickness);
      bReserve = FALSE;
      // The flags are compared as a whole, not masked: a control counts only when lack of room is
      // the sole reason it is hidden. One that the user has also removed would not appear in the
      // chevron's popup, so it does not call for a chevron.
      for (int i = 0; i < GetControlCount() && !bReserve; ++i) bReserve = GetControl(i)->GetHideFlags() == kTKHideWrap;
    }
    if (bReserve) {
      (bHorizontal ? rcBorders.right : rcBorders.bottom) += kExpandButtonReserve;
      // The controls are arranged again inside the smaller space, which can push further ones out.
      // The chevron is placed after this pass because its SetRect looks at the final hide flags.
      sz = m_pControls->CalcDynamicSize(dc.Get(), nLength, dwMode, rcBorders, nMinThickness);
      if (bCommit) PlaceExpandButton(pExpand, sz, rcBorders, bHorizontal);
      else pExpand->SetHideFlag(kTKHideGeneric, bWasHidden);
    }
  }
  // Only a committed layout clears the dirty mark. A size query has not placed the controls, so it
  // must leave the mark for the pass that does.
  if (bCommit && IsLayoutDirty()) {
    m_dwLayoutState &= ~kTKBarLayoutDirty;
    Redraw();
  }
  return sz;
}

CSize CTKToolBar::CalcDynamicLayout(int nLength, DWORD dwMode) {
  MeasureFontDC dc(this);
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  const int nCaption = pPaintManager ? pPaintManager->DrawCommandBarGripper(nullptr, this, FALSE).cy : 0;
  CRect rcBorders = GetBorders();
  // The caption's height is taken from the gripper's measure, and the controls start one unit
  // below it. The close button and the chevron are placed inside this strip, outside the space
  // given to the other controls.
  rcBorders.top += nCaption + 1;
  const BOOL bCommit = (dwMode & LM_COMMIT) != 0;
  CTKCommandBars* pCommandBars = GetCommandBars();

  CTKControl* pHide = m_bCloseable ? FindOrCreateHideButton() : FindSpecialButton(TK_ID_TOOLBAR_HIDE);
  CTKControl* pExpand =
      m_bShowExpandButton && pCommandBars ? FindOrCreateExpandButton() : FindSpecialButton(TK_ID_TOOLBAR_EXPAND);
  // All hide flags are saved, not just the generic one, so that a measuring pass can put them back
  // exactly. Both buttons are hidden during the calculation to keep them from being arranged among
  // the bar's controls.
  const DWORD dwHideBefore = pHide ? pHide->GetHideFlags() : 0;
  const DWORD dwExpandBefore = pExpand ? pExpand->GetHideFlags() : 0;
  if (pHide) pHide->SetHideFlag(kTKHideGeneric, TRUE);
  if (pExpand) pExpand->SetHideFlag(kTKHideGeneric, TRUE);

  CSize sz;
  if (m_barType == TKBarType::Popup) sz = m_pControls->CalcPopupSize(dc.Get(), 0, 0, rcBorders);
  else sz = m_pControls->CalcDynamicSize(dc.Get(), nLength, dwMode, rcBorders);

  if (!bCommit) {
    // A measuring pass leaves the caption's buttons as they were.
    if (pHide) pHide->SetHideFlags(dwHideBefore);
    if (pExpand) pExpand->SetHideFlags(dwExpandBefore);
    return sz;
  }
  // The buttons are set from the right edge inwards. With a floating border of 3, a caption of 15
  // and a width of 200, the close button spans 182 to 197 and the chevron 167 to 182, both from 3
  // to 18 in height. Without a close button the chevron moves to the outer place.
  int nRight = sz.cx - kFloatingBorder;
  if (pHide && m_bCloseable) {
    pHide->SetRect(CRect(nRight - nCaption, kFloatingBorder, nRight, nCaption + kFloatingBorder));
    pHide->SetHideFlag(kTKHideGeneric, FALSE);
    nRight -= nCaption;
  }
  const BOOL bAlways = pCommandBars ? pCommandBars->GetCommandBarsOptions()->bShowExpandButtonAlways : TRUE;
  if (pExpand && nRight > 0 && bAlways) {
    pExpand->SetRect(CRect(nRight - nCaption, kFloatingBorder, nRight, nCaption + kFloatingBorder));
    pExpand->SetHideFlag(kTKHideGeneric, FALSE);
  }
  if (IsLayoutDirty()) {
    m_dwLayoutState &= ~kTKBarLayoutDirty;
    Redraw();
  }
  return sz;
}

void CTKToolBar::SendSizeToSite() {
  // Sending the site a WM_SIZE with the client size it already has makes it lay itself out again.
  // This serves bars that have no command bars to do it.
  CWnd* pSite = GetSite();
  if (!pSite || !pSite->GetSafeHwnd()) return;
  CRect rc;
  ::GetClientRect(pSite->GetSafeHwnd(), &rc);
  ::SendMessage(pSite->GetSafeHwnd(), WM_SIZE, 0, MAKELPARAM(rc.Width(), rc.Height()));
}

LRESULT CTKToolBar::OnSizeParent(WPARAM, LPARAM lParam) {
  // The frame passes one structure from bar to bar, and each takes its strip off the top of the
  // remaining rectangle. A bar held by a dock bar is skipped, as the dock bar places it.
  auto* pLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
  if (!pLayout || !m_bVisible || m_pDockBar || !GetSafeHwnd()) return 0;
  DWORD dwMode = LM_HORZ | LM_HORZDOCK | LM_COMMIT;
  if (m_dwFlags & kTKBarFlagStretched) dwMode |= LM_STRETCH;
  if (m_dwFlags & kTKBarFlagHideWrap) dwMode |= kTKLayoutHideWrap;
  // Without deferred positions the frame only measures.
  if (!pLayout->hDWP) dwMode &= ~LM_COMMIT;
  // The rectangle is copied before it is changed, because the bar is placed at the old top. With a
  // top of 0 and a bar 26 high, the window goes to 0 and the next one finds a top of 26. The size
  // is cut to the room left, so the remaining rectangle cannot turn negative.
  const CRect rcLayout(pLayout->rect);
  CSize sz = CalcDockingLayout(rcLayout.Width(), dwMode);
  sz.cx = std::min(sz.cx, static_cast<LONG>(rcLayout.Width()));
  sz.cy = std::min(sz.cy, static_cast<LONG>(rcLayout.Height()));
  pLayout->rect.top += sz.cy;
  pLayout->sizeTotal.cy += sz.cy;
  pLayout->sizeTotal.cx = std::max(pLayout->sizeTotal.cx, sz.cx);
  if (pLayout->hDWP)
    ::SetWindowPos(m_hWnd, nullptr, rcLayout.left, rcLayout.top, sz.cx, sz.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  Redraw();
  return 0;
}

// ---- loading and customising ----

BOOL CTKToolBar::LoadToolBar(UINT nIDResource, BOOL bLoadIcons) {
  // The id is kept even when loading fails, and Reset later uses it to load the resource again.
  // The record of original controls is made only after a successful load, so it holds the bar as
  // the resource defines it.
  m_nBarID = static_cast<int>(nIDResource);
  const BOOL bLoaded = CTKCommandBar::LoadToolBar(nIDResource, bLoadIcons);
  if (bLoaded) m_pControls->CreateOriginalControls();
  return bLoaded;
}

void CTKToolBar::Reset(BOOL bAsk) {
  // Only a built-in, customisable bar with a resource id can be reset, as the others have nothing
  // to go back to. With bAsk, any answer but OK leaves the bar untouched.
  if (!m_bBuiltIn || m_nBarID == 0 || !IsCustomizable()) return;
  CWnd* pSite = GetSite();
  const HWND hwndSite = pSite ? pSite->GetSafeHwnd() : nullptr;
  if (bAsk) {
    CString strFormat;
    GetResourceManager()->LoadString(&strFormat, TK_IDS_CONFIRMRESET);
    CString strQuestion;
    strQuestion.Format(strFormat, static_cast<LPCTSTR>(m_strTitle));
    if (::MessageBox(hwndSite, strQuestion, AfxGetAppName(), MB_OKCANCEL | MB_ICONWARNING) != IDOK) return;
  }
  // The site's handlers below may remove the bar.
  const CTKRefPtr holdSelf(this);
  if (CTKControls* pOriginal = m_pControls->GetOriginalControls()) {
    // The chevron and close button stay: the list that asked for the reset
    // may still be running in the chevron's popup.
    for (int i = GetControlCount() - 1; i >= 0; --i) {
      const int nId = GetControl(i)->GetID();
      if (FindSpecialButton(nId) != GetControl(i)) m_pControls->RemoveAt(i);
    }
    // The clones go in from index 0 upwards, ahead of the buttons that were kept. A bar of A, X
    // and chevron with the originals A, B, C is first cut to the chevron alone and then becomes A,
    // B, C, chevron. Temporary entries are left out, so the special buttons are not doubled.
    int nInsert = 0;
    for (int i = 0; i < pOriginal->GetCount(); ++i)
      if (!pOriginal->GetAt(i)->IsTemporary()) m_pControls->AddClone(pOriginal->GetAt(i), nInsert++);
  } else {
    CTKCommandBar::LoadToolBar(static_cast<UINT>(m_nBarID), FALSE);
  }
  // The handle was read before the question was shown, and the site may have been destroyed since,
  // so it is checked again here.
  if (hwndSite && ::IsWindow(hwndSite))
    ::SendMessage(hwndSite, TK_CBM_BARRESET, 0, reinterpret_cast<LPARAM>(static_cast<CTKCommandBar*>(this)));
  OnIdleUpdate();
  OnRecalcLayout();
}

void CTKToolBar::AddWrappedControlsTo(CTKPopupBar* pPopup) const {
  for (int i = 0; i < GetControlCount(); ++i) {
    CTKControl* pControl = GetControl(i);
    // Only controls hidden purely for lack of room are listed. The clone brings that hide flag
    // along, so it is cleared, or the copy would stay hidden in the popup as well.
    if (pControl->GetHideFlags() != kTKHideWrap) continue;
    CTKControl* pCopy = pPopup->GetControls()->AddClone(pControl);
    pCopy->SetHideFlags(0);
    pCopy->SetBeginGroup(FALSE);
  }
}

BOOL CTKToolBar::IsChanged() {
  if (!IsCustomizable()) return FALSE;
  // Without a record of the original controls there is nothing to compare with, and a customisable
  // bar then counts as changed.
  CTKControls* pOriginal = m_pControls->GetOriginalControls();
  return !pOriginal || m_pControls->IsChanged();
}

void CTKToolBar::BuildCustomizePopup(CTKPopupBar* pPopup) {
  if (!pPopup || !GetCommandBars()) return;
  // The open chevron and the selection keep their controls while the list
  // below inserts and removes controls before them.
  CTKControl* pSelected = GetControl(m_nSelected);
  CTKControl* pPopuped = GetControl(m_nPopuped);
  const int nPopuped = m_nPopuped;
  const int nSelected = m_nSelected;
  CTKControls* pOriginal = m_pControls->GetOriginalControls();
  // The comparison below strikes entries off as it goes, so it works on a duplicate and leaves the
  // bar's own record whole. A bar without a record is compared with an empty list, which makes
  // each of its lines a disabled one.
  const auto pWork = CTKRefPtr<CTKControls>::Adopt(pOriginal ? pOriginal->Duplicate() : new CTKControls());

  // Controls the user has hidden are taken out first and come back through the merge below, in
  // their original places. The loop runs backwards so that a removal does not shift the indices
  // still to be visited.
  for (int i = GetControlCount() - 1; i >= 0; --i)
    if (GetControl(i)->GetHideFlags() & kTKHideCustomize) m_pControls->RemoveAt(i);

  auto same = [](CTKControl* a, CTKControl* b) { return a->GetID() == b->GetID() && a->GetType() == b->GetType(); };
  CTKControl* pExpand = FindSpecialButton(TK_ID_TOOLBAR_EXPAND);
  CTKControl* pHide = FindSpecialButton(TK_ID_TOOLBAR_HIDE);
  int a = 0;
  // Two lists are walked together: j in the bar, a in the originals. For the originals A, B, C and
  // a bar of A, C, the clone of B is inserted hidden at index 1 and C then matches at 2. For a bar
  // of C, A, B, the first original is found further on, so C counts as moved: it is struck from
  // the originals and gets a disabled line, while A and B match as usual.
  for (int j = 0; j < GetControlCount() || a < pWork->GetCount(); ++j) {
    BOOL bOriginal = FALSE;
    if (a < pWork->GetCount()) {
      CTKControl* pEntry = pWork->GetAt(a);
      int nFound = -1;
      for (int k = j; k < GetControlCount() && nFound == -1; ++k)
        if (same(GetControl(k), pEntry)) nFound = k;
      if (nFound == -1) {
        // The user removed it: back in its original place, hidden.
        CTKControl* pCopy = m_pControls->AddClone(pEntry, j);
        pCopy->SetHideFlag(kTKHideCustomize, TRUE);
        bOriginal = TRUE;
        ++a;
      } else if (nFound == j) {
        bOriginal = TRUE;
        ++a;
      } else {
        for (int k = a + 1; k < pWork->GetCount(); ++k)
          if (same(pWork->GetAt(k), GetControl(j))) {
            pWork->RemoveAt(k);
            break;
          }
      }
    }
    if (j >= GetControlCount()) break;
    CTKControl* pControl = GetControl(j);
    // These tests come after the merge step on purpose: a control that gets no line must still use
    // up its entry in the originals, or the later ones would no longer match.
    if (pControl == pExpand || pControl == pHide) continue;
    if (pControl->GetAction() && !pControl->GetAction()->IsVisible()) continue;
    OnCustomizeBuildControl(pControl);
    if (pControl->GetHideFlags() & (kTKHideGeneric | kTKHideDocTemplate | kTKHideRibbonTab)) continue;
    if (!pControl->IsCustomizable()) continue;
    auto* pLine = new CControlButtonCustomize();
    pPopup->GetControls()->Add(pLine, 0);
    pLine->SetCaption(pControl->GetCaption());
    const int nType = static_cast<int>(pControl->GetType());
    // Only types between these two take an icon. The test relies on the order of the enumeration,
    // so a new type added between them would be included.
    if (nType >= static_cast<int>(TKControlType::Button) && nType <= static_cast<int>(TKControlType::SplitButtonPopup))
      pLine->SetIconId(pControl->GetIconId());
    CString strShortcut = pControl->GetShortcutText();
    if (strShortcut.IsEmpty()) {
      if (CTKShortcutManager* pShortcuts = GetCommandBars()->GetShortcutManager())
        pShortcuts->FindDefaultAccelerator(pControl->GetID(), strShortcut);
    }
    pLine->SetShortcutText(strShortcut);
    pLine->SetEnabled(bOriginal);
    pLine->SetChecked((pControl->GetHideFlags() & kTKHideCustomize) == 0);
    pLine->SetLinkedControl(pControl);
  }

  // This line is linked to the bar and not to a control, which is how its OnExecute tells a reset
  // from a show or hide.
  if (pOriginal && !m_bTearOff && m_bBuiltIn) {
    auto* pReset = new CControlButtonCustomize();
    pPopup->GetControls()->Add(pReset, TK_ID_TOOLBAR_RESET);
    pReset->SetFlags(kTKControlFlagManualUpdate);
    pReset->SetBeginGroup(TRUE);
    pReset->SetLinkedBar(this);
  }
  m_nSelected = pSelected && pSelected->GetParent() == this ? pSelected->GetIndex() : (pSelected ? -1 : nSelected);
  m_nPopuped = pPopuped && pPopuped->GetParent() == this ? pPopuped->GetIndex() : (pPopuped ? -1 : nPopuped);
}

// ---- copies ----

void CTKToolBar::Copy(CTKCommandBar* pSource, BOOL bRecursive) {
  CTKCommandBar::Copy(pSource, bRecursive);
  // The base copies what all command bars share, and these three flags follow only when the source
  // is a toolbar. Copying a bar onto itself is passed over.
  if (auto* pToolBar = dynamic_cast<CTKToolBar*>(pSource); pToolBar && pToolBar != this) {
    m_bBuiltIn = pToolBar->m_bBuiltIn;
    m_bTearOff = pToolBar->m_bTearOff;
    m_bCloseable = pToolBar->m_bCloseable;
  }
}

CTKCommandBar* CTKToolBar::Clone(BOOL bRecursive) {
  // The object is made through the runtime class, so a derived class with its own serial
  // declaration gets a clone of its own type. The cast relies on that class being derived from
  // this one.
  auto* pBar = static_cast<CTKToolBar*>(GetRuntimeClass()->CreateObject());
  pBar->Copy(this, bRecursive);
  return pBar;
}

int CTKToolBar::OnHookKeyDown(UINT nChar, LPARAM lParam) { return CTKCommandBar::OnHookKeyDown(nChar, lParam); }

// ---- the window's messages ----

LRESULT CTKToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only mouse, timer and key messages, and the press on the bar's edge, take a reference. Other
  // messages, destruction among them, go straight to the base.
  const bool bMayExecute = (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_TIMER ||
                           message == WM_NCLBUTTONDOWN || message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  if (!bMayExecute) return CTKCommandBar::WindowProc(message, wParam, lParam);
  // A control's command may hide a torn-off bar, which removes it: the bar
  // lives until its handler is done.
  const CTKRefPtr holdSelf(this);
  const LRESULT lResult = CTKCommandBar::WindowProc(message, wParam, lParam);
  return lResult;
}

BOOL CTKToolBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (nHitTest == HTCLIENT && TKIsDocked(m_barPosition) && GetShowGripper() && (m_dwFlags & kDragFlags)) {
    // GetBorders includes the gripper, so the grip area is the top strip of a vertical bar and the
    // left strip of a horizontal one. The move cursor appears only when the bar may actually be
    // dragged.
    const CRect rcBorders = GetBorders();
    CRect rcClient;
    GetClientRect(&rcClient);
    CRect rcGrip;
    if (IsDialogBar()) rcGrip.SetRect(3, 0, rcBorders.left, rcBorders.top);
    else if (CTKCommandBars::IsVerticalBarPositionEx(m_barPosition))
      rcGrip.SetRect(0, 0, rcClient.right, rcBorders.top);
    else rcGrip.SetRect(0, 0, rcBorders.left, rcClient.bottom);
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    if (rcGrip.PtInRect(pt)) {
      ::SetCursor(::LoadCursor(nullptr, IDC_SIZEALL));
      return TRUE;
    }
  }
  return CTKCommandBar::OnSetCursor(pWnd, nHitTest, message);
}

void CTKToolBar::OnRButtonDown(UINT nFlags, CPoint point) {
  CTKControl* pControl = HitTestControl(point);
  // The control under the mouse gets the first chance and can keep the click to itself. In
  // customise mode the base handles it; otherwise tracking and selection are ended before the menu
  // opens, so the bar does not stay highlighted behind it.
  if (pControl && pControl->OnRButtonDown(point)) return;
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (!pCommandBars) return;
  if (pCommandBars->IsCustomizeMode()) {
    CTKCommandBar::OnRButtonDown(nFlags, point);
    return;
  }
  SetTrackingMode(TKTrackingMode::Off);
  SetSelected(-1);
  Redraw();
  CPoint ptScreen(point);
  ClientToScreen(&ptScreen);
  pCommandBars->ShowToolBarsContextMenu(0, ptScreen);
}

BOOL CTKToolBar::OnNcCreate(LPCREATESTRUCT lpCreateStruct) {
  if (!CTKCommandBar::OnNcCreate(lpCreateStruct)) return FALSE;
  if (lpCreateStruct && (lpCreateStruct->style & kSyncActiveStyle)) {
    // A bar that follows its frame starts in the frame's state.
    const HWND hwndTop = TopParentOf(m_hWnd);
    const HWND hwndForeground = ::GetForegroundWindow();
    // The frame counts as active when it is in the foreground, or when its last active pop-up is
    // and that window answers the FS_SYNCACTIVE query with a value other than 0. OnFloatStatus
    // gives this answer for toolbars.
    const BOOL bActive = hwndTop && (hwndForeground == hwndTop ||
                                     (hwndForeground && ::GetLastActivePopup(hwndTop) == hwndForeground &&
                                      ::SendMessage(hwndForeground, WM_FLOATSTATUS, FS_SYNCACTIVE, 0) != 0));
    ::SendMessage(m_hWnd, WM_FLOATSTATUS, bActive ? FS_ACTIVATE : FS_DEACTIVATE, 0);
  }
  return TRUE;
}

BOOL CTKToolBar::OnNcActivate(BOOL bActive) {
  // The bar's frame never shows as active.
  if (bActive) return TRUE;
  return CTKCommandBar::OnNcActivate(bActive);
}

LRESULT CTKToolBar::OnFloatStatus(WPARAM wParam, LPARAM) {
  // The query is answered before the other tests, so a docked or hidden bar replies as well. The
  // other values are bits, and several can be acted on in one message.
  if (wParam & FS_SYNCACTIVE) return (GetStyle() & kSyncActiveStyle) ? 1 : 0;
  if (m_barPosition != TKBarPosition::Floating || !m_bVisible) return 0;
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (pCommandBars && !pCommandBars->GetCommandBarsOptions()->bSyncFloatingBars) return 0;
  const HWND hwndTop = TopParentOf(m_hWnd);
  const BOOL bTopActive = hwndTop && ::GetActiveWindow() == hwndTop;
  constexpr UINT kShowFlags = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  constexpr UINT kHideFlags = SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  // Only the window is hidden here. m_bVisible stays TRUE, so the bar still counts as shown and
  // FS_ACTIVATE can bring it back when the frame is active again.
  if ((wParam & FS_DEACTIVATE) && !bTopActive) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, kHideFlags);
  if (wParam & FS_ACTIVATE) {
    const HWND hwndForeground = ::GetForegroundWindow();
    if (!::IsWindowVisible(m_hWnd) && bTopActive && hwndForeground && ::IsWindowVisible(hwndForeground) &&
        !::IsIconic(hwndForeground))
      ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, kShowFlags);
  }
  if (wParam & FS_SHOW) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, kShowFlags);
  if (wParam & FS_HIDE) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, kHideFlags);
  if (wParam & FS_ENABLE) ::EnableWindow(m_hWnd, TRUE);
  if (wParam & FS_DISABLE) ::EnableWindow(m_hWnd, FALSE);
  return 0;
}

int CTKToolBar::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  // MA_NOACTIVATE lets the click through while the frame keeps its activation, so a floating bar
  // can be used without the document losing the focus.
  if (m_barPosition == TKBarPosition::Floating || IsCustomizeMode()) return MA_NOACTIVATE;
  const HWND hwndTop = TopParentOf(m_hWnd);
  if (hwndTop && ::GetActiveWindow() == hwndTop) {
    // A focused window in a tool frame keeps the focus.
    for (HWND hWnd = ::GetFocus(); hWnd; hWnd = ::GetParent(hWnd))
      if (dynamic_cast<CMiniFrameWnd*>(CWnd::FromHandlePermanent(hWnd))) return MA_NOACTIVATE;
  }
  return CTKCommandBar::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

void CTKToolBar::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_barPosition == TKBarPosition::Floating)
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // A press on a control belongs to the control. A press on the empty part closes open popups and
  // starts a drag if one of the drag flags allows it; the dock context expects screen coordinates.
  if (HitTestControl(point)) {
    CTKCommandBar::OnLButtonDown(nFlags, point);
    return;
  }
  CTKCommandBars::ClosePopups();
  if (m_dwFlags & kDragFlags) {
    CPoint ptScreen(point);
    ClientToScreen(&ptScreen);
    m_pDockContext->StartDrag(ptScreen);
  }
}

LRESULT CTKToolBar::OnNcHitTest(CPoint point) {
  if (m_barPosition == TKBarPosition::Floating && m_barType != TKBarType::Popup) {
    CRect rc;
    GetWindowRect(&rc);
    // Top and bottom are tested first, so a corner counts as one of them and no diagonal resizing
    // is offered. With a top of 100 and a border of 3, the rows 100 to 102 answer HTTOP. The far
    // edges use >= because a window's right and bottom lie just outside it.
    if (point.y < rc.top + kFloatingBorder) return HTTOP;
    if (point.y >= rc.bottom - kFloatingBorder) return HTBOTTOM;
    if (point.x < rc.left + kFloatingBorder) return HTLEFT;
    if (point.x >= rc.right - kFloatingBorder) return HTRIGHT;
  }
  return CTKCommandBar::OnNcHitTest(point);
}

void CTKToolBar::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  // The hit codes from HTLEFT to HTBOTTOMRIGHT are consecutive and cover the sizing edges and
  // corners. These are sized by the dock context and not by the system's own loop, so the base
  // must not see them.
  if (nHitTest < HTLEFT || nHitTest > HTBOTTOMRIGHT) {
    CTKCommandBar::OnNcLButtonDown(nHitTest, point);
    return;
  }
  if (const HWND hwndTop = TopParentOf(m_hWnd)) ::SetActiveWindow(hwndTop);
  ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  CTKCommandBars::ClosePopups();
  m_pDockContext->StartResize(static_cast<int>(nHitTest), point);
}

void CTKToolBar::OnSetFocus(CWnd* pOldWnd) {
  // Only the first window to lose the focus to the bar is remembered; later changes of focus do
  // not replace it while m_hwndCaret is set.
  if (!m_hwndCaret && pOldWnd) m_hwndCaret = pOldWnd->GetSafeHwnd();
}

// The default handling of WM_CLOSE would destroy the window. Leaving this empty keeps it, and the
// bar is hidden through SetVisible instead.
void CTKToolBar::OnClose() {}

void CTKToolBar::OnLButtonDblClk(UINT nFlags, CPoint point) {
  // A double click on a control is the control's own; on the empty part it switches the bar
  // between docked and floating.
  if (HitTestControl(point)) {
    CTKCommandBar::OnLButtonDblClk(nFlags, point);
    return;
  }
  m_pDockContext->ToggleDocking();
}

#ifndef NDEBUG
std::string CTKToolBar::CheckInvariants() const {
  // The answer is the text of the first broken rule, or an empty string when all hold. The base's
  // rules are checked first.
  if (std::string error = CTKCommandBar::CheckInvariants(); !error.empty()) return error;
  if (m_pDockBar && m_pDockBar->FindBar(this) == -1) return "the bar's dock bar does not hold it";
  for (const int nId : {static_cast<int>(TK_ID_TOOLBAR_EXPAND), static_cast<int>(TK_ID_TOOLBAR_HIDE)})
    if (CTKControl* pControl = FindSpecialButton(nId); pControl && !pControl->IsTemporary())
      return "a chevron or close button is not temporary";
  return {};
}
#endif

// ---- the chevron ----

CTKToolBar::CControlButtonExpand::CControlButtonExpand() {
  m_controlType = TKControlType::ButtonPopup;
  m_dwFlags = kExpandButtonFlags;
  // An empty popup is attached from the start, so the control has one before its first opening.
  // SetPopuped replaces it with a filled one.
  const auto pPopup = CTKRefPtr<CTKPopupBar>::Adopt(CTKPopupBar::CreatePopupBar(nullptr));
  SetCommandBar(pPopup.Get());
}

void CTKToolBar::CControlButtonExpand::SetRect(CRect rcControl) {
  CTKControlPopup::SetRect(rcControl);
  // Whether controls are hidden is worked out here and kept for Draw. This is sound because both
  // layouts place the chevron only after the controls have been arranged.
  m_bHiddenExists = FALSE;
  if (!m_pParent) return;
  for (int i = 0; i < m_pParent->GetControlCount() && !m_bHiddenExists; ++i)
    m_bHiddenExists = m_pParent->GetControl(i)->GetHideFlags() == kTKHideWrap;
}

void CTKToolBar::CControlButtonExpand::Draw(CDC* pDC) {
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  if (!pPaintManager || !m_pParent) return;
  const int nKind =
      m_pParent->GetPosition() == TKBarPosition::Floating ? kTKSpecialFloatingChevron : kTKSpecialDockedChevron;
  // The docked chevron shows ">>" while controls are hidden.
  BOOL bHidden = m_bHiddenExists;
  // The meaning of the last argument depends on the call: here it points to a BOOL, in
  // PlaceExpandButton to the bar's size, and for the close button it is null. A change in one
  // place must match what the look reads for that kind.
  pPaintManager->DrawSpecialButton(pDC, nKind, this, m_pParent, TRUE, &bHidden);
}

CTKPopupBar* CTKToolBar::CControlButtonExpand::CreateExpandPopup(CTKToolBar* pBar) {
  // The site is asked for a popup first, and a standard one is made if it gives none that fits.
  // The popup is returned with a reference that the caller must adopt, as SetPopuped does.
  CTKCommandBars* pCommandBars = pBar->GetCommandBars();
  CTKPopupBar* pPopup = nullptr;
  if (CWnd* pSite = pBar->GetSite(); pSite && pSite->GetSafeHwnd()) {
    TK_CREATEBAR_REQUEST request;
    request.bPopupBar = TRUE;
    request.bExpandBar = TRUE;
    if (::SendMessage(pSite->GetSafeHwnd(), TK_CBM_CREATECOMMANDBAR, 0, reinterpret_cast<LPARAM>(&request)) != 0 &&
        request.pCommandBar) {
      // The site handed over its reference; a bar of another kind is not used.
      auto pHanded = CTKRefPtr<CTKCommandBar>::Adopt(request.pCommandBar);
      pPopup = dynamic_cast<CTKPopupBar*>(pHanded.Get());
      // Detaching passes the site's reference on to the result. If the bar was of another kind the
      // cast gives null, and pHanded releases it on leaving the block.
      if (pPopup) (void)pHanded.Detach();
    }
  }
  if (!pPopup) pPopup = CTKPopupToolBar::CreatePopupToolBar(pCommandBars);
  if (!pBar->IsDialogBar()) pPopup->SetCustomizable(FALSE);

  if (!pCommandBars) {
    pBar->AddWrappedControlsTo(pPopup);
    return pPopup;
  }
  pCommandBars->FillExpandPopup(pBar, pPopup);
  if (pCommandBars->GetCommandBarsOptions()->bShowExpandButtonAlways || pCommandBars->IsCustomizable()) {
    CTKControl* pAdd = pPopup->GetControls()->Add(CTKControlPopup::CreateControlPopup(TKControlType::Popup),
                                                  TK_ID_TOOLBAR_ADDORREMOVE);
    pAdd->SetFlags(kTKControlFlagManualUpdate);
    // The count already includes the entry just added, so more than 1 means something stands
    // before it and a separator makes sense.
    if (pPopup->GetControlCount() > 1) pAdd->SetBeginGroup(TRUE);
    const auto pList = CTKRefPtr<CTKPopupBar>::Adopt(CTKPopupBar::CreatePopupBar(pCommandBars));
    pCommandBars->FillCustomizePopup(pBar, pList.Get());
    static_cast<CTKControlPopup*>(pAdd)->SetCommandBar(pList.Get());
  }
  return pPopup;
}

BOOL CTKToolBar::CControlButtonExpand::SetPopuped(BOOL bPopuped) {
  auto* pBar = dynamic_cast<CTKToolBar*>(m_pParent);
  if (!pBar) return FALSE;
  // The popup is built only on opening; closing leaves the present one attached. The control must
  // stand in a CTKToolBar, otherwise nothing opens and the answer is FALSE.
  if (bPopuped) {
    // Every opening lists what is hidden now.
    const auto pPopup = CTKRefPtr<CTKPopupBar>::Adopt(CreateExpandPopup(pBar));
    SetCommandBar(pPopup.Get());
  }
  // Showing the popup runs the site's handlers, which may empty the bar.
  const CTKRefPtr holdSelf(this);
  const BOOL bResult = CTKControlPopup::SetPopuped(bPopuped);
  RedrawParent(FALSE);
  return bResult;
}

// ---- the close button ----

CTKToolBar::CControlButtonHide::CControlButtonHide() { m_dwFlags = kHideButtonFlags; }

void CTKToolBar::CControlButtonHide::Draw(CDC* pDC) {
  if (CTKBarPaintManager* pPaintManager = GetPaintManager())
    pPaintManager->DrawSpecialButton(pDC, kTKSpecialCloseButton, this, m_pParent, TRUE, nullptr);
}

void CTKToolBar::CControlButtonHide::OnExecute() {
  auto* pBar = dynamic_cast<CTKToolBar*>(m_pParent);
  if (!pBar) return;
  // The button's state is cleared before the bar is hidden: hiding can remove a torn-off bar, and
  // a bar shown again later must not come up with its close button pressed.
  m_nPressed = kTKPressedNone;
  m_nSelected = kTKSelectedNone;
  pBar->SetVisible(FALSE);
}

// ---- the lines of "Add or Remove Buttons" ----

CTKToolBar::CControlButtonCustomize::CControlButtonCustomize() { m_bCloseSubMenuOnClick = FALSE; }

CTKToolBar::CControlButtonCustomize::~CControlButtonCustomize() { SetLinkedControl(nullptr); }

void CTKToolBar::CControlButtonCustomize::SetLinkedControl(CTKControl* pControl) {
  // The line holds a counted reference, so its control stays alive even if the bar drops it while
  // the list is open. The linked bar is a plain pointer, and OnExecute looks it up among the
  // command bars before using it.
  m_pLinkedControl = CTKRefPtr<CTKControl>(pControl);
}

void CTKToolBar::CControlButtonCustomize::SetLinkedBar(CTKToolBar* pBar) { m_pLinkedBar = pBar; }

void CTKToolBar::CControlButtonCustomize::OnExecute() {
  if (GetEnabled() == 0) return;
  // Resetting closes the popup this line lives in.
  const CTKRefPtr holdSelf(this);
  if (CTKCommandBars* pCommandBars = GetCommandBars()) pCommandBars->GetCommandBarsOptions()->bDirty = TRUE;
  if (m_pLinkedControl) {
    // The flag is turned over and the tick shows the opposite of it: a control now visible gives
    // bHide TRUE, becomes hidden and loses its tick. The control stays in the bar, so a second
    // click can bring it back.
    const BOOL bHide = (m_pLinkedControl->GetHideFlags() & kTKHideCustomize) == 0;
    m_pLinkedControl->SetHideFlag(kTKHideCustomize, bHide);
    SetChecked(!bHide);
    if (auto* pBar = dynamic_cast<CTKToolBar*>(m_pLinkedControl->GetParent())) {
      pBar->DelayLayout();
      CTKCommandBars* pCommandBars = pBar->GetCommandBars();
      // The bar shows the change at once, while the list stays open.
      if (pBar->GetPosition() != TKBarPosition::Floating && pCommandBars) pCommandBars->RecalcFrameLayout();
      else pBar->OnRecalcLayout();
    }
    // The list may be nested in other popups, so the whole chain up to the outermost bar is
    // redrawn.
    for (CTKCommandBar* pPopup = m_pParent; pPopup; pPopup = pPopup->GetParentCommandBar()) pPopup->Redraw();
  } else if (CTKCommandBars* pCommandBars = GetCommandBars();
             m_pLinkedBar && pCommandBars && pCommandBars->IndexOf(m_pLinkedBar) != -1) {
    // The pointer is copied and the bar held before the popups close, because closing them can
    // take this line away and the reset itself can lead the site to remove the bar.
    CTKToolBar* pBar = m_pLinkedBar;
    const CTKRefPtr holdBar(pBar);
    CTKCommandBars::ClosePopups();
    pBar->Reset(TRUE);
  }
}

// ---- the command bars' "Add or Remove Buttons" ----

void CTKCommandBars::FillCustomizePopup(CTKToolBar* pBar, CTKPopupBar* pPopup) {
  if (!pBar || !pPopup) return;
  CArray<CTKToolBar*, CTKToolBar*> arrBars;
  // A docked bar lists all the bars of its row, each in a submenu of its own. A floating bar, or
  // one for which no row is found, lists only itself.
  CTKDockBar* pDockBar = pBar->GetPosition() == TKBarPosition::Floating ? nullptr : pBar->GetDockBar();
  if (pDockBar) pDockBar->GetRowBars(pDockBar->FindBar(pBar), arrBars);
  if (arrBars.GetSize() == 0) arrBars.Add(pBar);
  for (INT_PTR i = 0; i < arrBars.GetSize(); ++i) {
    CTKToolBar* pRowBar = arrBars[i];
    auto* pEntry = static_cast<CTKControlPopup*>(
        pPopup->GetControls()->Add(CTKControlPopup::CreateControlPopup(TKControlType::Popup), 0));
    pEntry->SetCaption(pRowBar->GetTitle());
    pEntry->SetFlags(kTKControlFlagManualUpdate);
    const auto pList = CTKRefPtr<CTKPopupBar>::Adopt(CTKPopupBar::CreatePopupBar(this));
    // Filling the list also changes the bar: controls the user had hidden are put back in their
    // original places, still hidden, so that the lines have something to link to.
    pRowBar->BuildCustomizePopup(pList.Get());
    pEntry->SetCommandBar(pList.Get());
  }
  if (m_bCustomizable) {
    CTKControl* pCustomize = pPopup->GetControls()->AddByType(TKControlType::Button, TK_ID_CUSTOMIZE);
    pCustomize->SetBeginGroup(TRUE);
  }
}
