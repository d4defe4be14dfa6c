/*
 * Measures, draws and handles the input of one status bar pane, and of a pane split into switches.
 * Setters store a value and then either repaint the pane's rectangle or ask the bar for a new
 * layout, depending on whether the change can move other panes. The bar pointer may be null, in
 * which case settings are only stored. A press on a button pane runs a nested message loop and
 * ends in the bar's OnPaneClick; a press on a switch goes straight to OnSwitchClick.
 */
#include "toolkit/commandbars/statusbarpane.h"

#include "platform/base/exceptions.h"
#include "platform/framework/afxgdi.h"
#include "platform/window/captureloop.h"
#include "platform/framework/afxwnd.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/statusbar.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/scopeddc.h"

CTKStatusBarPane::CTKStatusBarPane() = default;

CTKStatusBarPane::~CTKStatusBarPane() {
  DestroyChild();
  delete m_pFont;
}

// The member is cleared before the window is destroyed, so code run by the destruction finds no
// child here. The window is destroyed whatever the auto-delete flag says; the flag only decides
// whether the C++ object is deleted too.
void CTKStatusBarPane::DestroyChild() {
  CWnd* pChild = m_pChild;
  m_pChild = nullptr;
  if (!pChild) return;
  if (pChild->GetSafeHwnd()) pChild->DestroyWindow();
  if (m_bAutoDeleteChild) delete pChild;
}

// ---- measuring ----

CFont* CTKStatusBarPane::GetFont() {
  if (m_pFont && m_pFont->GetSafeHandle()) return m_pFont;
  return m_pStatusBar ? m_pStatusBar->GetFont() : nullptr;
}

// The caller keeps ownership of pFont and pKept owns the copy. A null font, or one without a
// handle, leaves pKept null, which makes GetFont fall back to the bar's font.
void TKKeepFontCopy(CFont*& pKept, CFont* pFont) {
  // Copied before the old copy goes: the caller may hand back the kept font.
  CFont* pCopy = nullptr;
  LOGFONT lf{};
  if (pFont && pFont->GetSafeHandle() && pFont->GetLogFont(&lf)) {
    pCopy = new CFont();
    pCopy->CreateFontIndirect(&lf);
  }
  delete pKept;
  pKept = pCopy;
}

void CTKStatusBarPane::SetFont(CFont* pFont) {
  TKKeepFontCopy(m_pFont, pFont);
  OnContentChanged();
}

CTKImageManagerIcon* CTKStatusBarPane::GetImage() {
  if (m_nIconId < 0 || !m_pStatusBar) return nullptr;
  CTKImageManager* pImageManager = m_pStatusBar->GetImageManager();
  CTKImageManagerIconSet* pSet = pImageManager ? pImageManager->GetIconSet(static_cast<UINT>(m_nIconId)) : nullptr;
  return pSet ? pSet->GetIcon(0) : nullptr;
}

int CTKStatusBarPane::GetWidth() {
  // A positive set width wins over the content. Otherwise, with padding 4 and 4, text 30 wide and
  // an icon of 16, the result is 8 + 30 + 16 + 2 = 56; without the text it is 8 + 16 = 24, as the
  // gap of 2 only separates icon from text.
  if (m_nWidth > 0) return m_nWidth;
  int nWidth = m_rcPadding.left + m_rcPadding.right;
  if (!m_strText.IsEmpty()) {
    // Measured as it will be drawn: the pane's font on the screen.
    CWindowDC dc(nullptr);
    CTKFontDC font(&dc, GetFont());
    nWidth += dc.GetTextExtent(m_strText).cx;
  }
  if (CTKImageManagerIcon* pIcon = GetImage()) nWidth += pIcon->GetWidth() + (m_strText.IsEmpty() ? 0 : 2);
  return nWidth;
}

// ---- drawing ----

void CTKStatusBarPane::Draw(CDC* pDC, CRect rcItem) {
  CTKBarPaintManager* pPaintManager = m_pStatusBar ? m_pStatusBar->GetPaintManager() : nullptr;
  if (pPaintManager) pPaintManager->DrawStatusBarPaneEntry(pDC, rcItem, this);
}

void CTKStatusBarPane::Redraw() {
  if (!IsVisible() || !m_pStatusBar || !m_pStatusBar->GetSafeHwnd()) return;
  m_pStatusBar->InvalidateRect(&m_rcPane, TRUE);
}

// A pane with a set width never needs a new layout here, since its content does not count in
// GetWidth. A hidden pane does nothing.
void CTKStatusBarPane::OnContentChanged() {
  if (!IsVisible() || !m_pStatusBar) return;
  // Only a change of width moves the other panes.
  if (m_nWidth > 0 || GetWidth() == m_nMeasuredWidth) Redraw();
  else m_pStatusBar->RecalcLayout();
}

// ---- settings ----

void CTKStatusBarPane::SetText(const CString& strText) {
  if (strText == m_strText) return;
  m_strText = strText;
  OnContentChanged();
}

int CTKStatusBarPane::SetStyle(DWORD dwStyle) {
  if (dwStyle == m_dwStyle) return 0;
  // The XOR leaves just the bits that differ, so a layout is asked for only when the stretch or
  // the border bit flips. Other changes, such as the disabled bit from SetEnabled, just repaint.
  const bool bRelayout = ((dwStyle ^ m_dwStyle) & (kTKStatusPaneStretch | kTKStatusPaneNoBorders)) != 0;
  m_dwStyle = dwStyle;
  if (bRelayout && m_pStatusBar) m_pStatusBar->RecalcLayout();
  Redraw();
  return 0;
}

void CTKStatusBarPane::SetWidth(int nWidth) {
  if (nWidth == m_nWidth) return;
  m_nWidth = nWidth;
  if (m_pStatusBar) m_pStatusBar->RecalcLayout();
}

void CTKStatusBarPane::SetEnabled(BOOL bEnabled) {
  SetStyle(bEnabled ? (m_dwStyle & ~kTKStatusPaneDisabled) : (m_dwStyle | kTKStatusPaneDisabled));
}

// The program and the user each have their own hide bit. Showing a pane here clears the program's
// bit alone, so a pane the user has hidden keeps that bit. With bRecalcLayout false the caller
// must have the bar laid out afterwards, which allows several panes to change with one layout.
void CTKStatusBarPane::SetVisible(BOOL bVisible, BOOL bRecalcLayout) {
  const DWORD dwFlags = bVisible ? (m_dwHideFlags & ~kTKStatusPaneHideProgram) : (m_dwHideFlags | kTKStatusPaneHideProgram);
  if (dwFlags == m_dwHideFlags) return;
  m_dwHideFlags = dwFlags;
  if (bRecalcLayout && m_pStatusBar) m_pStatusBar->RecalcLayout();
}

void CTKStatusBarPane::SetCustomVisible(BOOL bVisible) {
  const DWORD dwFlags = bVisible ? (m_dwHideFlags & ~kTKStatusPaneHideUser) : (m_dwHideFlags | kTKStatusPaneHideUser);
  if (dwFlags == m_dwHideFlags) return;
  m_dwHideFlags = dwFlags;
  if (m_pStatusBar) m_pStatusBar->RecalcLayout();
}

void CTKStatusBarPane::SetPadding(const CRect& rc) {
  m_rcPadding = rc;
  if (m_pStatusBar) m_pStatusBar->RecalcLayout();
}

void CTKStatusBarPane::SetMargins(const CRect& rc) {
  m_rcMargins = rc;
  if (m_pStatusBar) m_pStatusBar->RecalcLayout();
}

void CTKStatusBarPane::SetBeginGroup(BOOL bBeginGroup) {
  if (bBeginGroup == m_bBeginGroup) return;
  m_bBeginGroup = bBeginGroup;
  if (m_pStatusBar) m_pStatusBar->RecalcLayout();
}

void CTKStatusBarPane::SetIconIndex(int nIconId) {
  if (nIconId == m_nIconId) return;
  m_nIconId = nIconId;
  OnContentChanged();
}

void CTKStatusBarPane::SetTextAlignment(TKStatusPaneAlign align) {
  m_align = align;
  Redraw();
}

void CTKStatusBarPane::SetTextColor(COLORREF clr) {
  m_clrText = clr;
  Redraw();
}
void CTKStatusBarPane::SetBackgroundColor(COLORREF clr) {
  m_clrBackground = clr;
  Redraw();
}
void CTKStatusBarPane::SetTextGrayColor(COLORREF clr) {
  m_clrTextGray = clr;
  Redraw();
}

void CTKStatusBarPane::SetChildWindow(CWnd* pWnd, BOOL bAutoDelete) {
  // Handing in the current child again only updates the flag; going on would destroy the very
  // window being set.
  if (pWnd == m_pChild) {
    m_bAutoDeleteChild = bAutoDelete;
    return;
  }
  // Must run before the new flag is stored, because it reads the old child's flag to decide on
  // deletion.
  DestroyChild();
  m_pChild = pWnd;
  m_bAutoDeleteChild = bAutoDelete;
  if (m_pStatusBar) m_pStatusBar->RecalcLayout();
}

// ---- the press of a button pane ----

void CTKStatusBarPane::OnLButtonDown(CPoint) {
  if (!m_bButton || !IsEnabled() || !m_pStatusBar || !m_pStatusBar->GetSafeHwnd()) return;
  // A handler run by the loop may remove the pane or destroy the bar.
  const CTKRefPtr holdSelf(this);
  const HWND hwndBar = m_pStatusBar->GetSafeHwnd();
  m_bPressed = TRUE;
  Redraw();
  pv::CaptureLoop loop(hwndBar, pv::CaptureRules{.check = pv::CaptureCheck::BeforeEachMessage});

  const pv::CaptureEnd end = loop.Run([&](MSG& msg) {
    if (msg.message == WM_MOUSEMOVE) {
      // The message carries screen coordinates, while m_rcPane is in the bar's client coordinates.
      CPoint pt(msg.pt);
      ::ScreenToClient(hwndBar, &pt);
      const BOOL bInside = m_rcPane.PtInRect(pt);
      if (bInside != m_bPressed) {
        m_bPressed = bInside;
        Redraw();
      }
    } else if (msg.message == WM_CANCELMODE || msg.message == WM_RBUTTONDOWN) {
      return pv::CaptureStep::Stop;
    } else {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    // A handler may have taken the pane off its bar.
    return m_pStatusBar ? pv::CaptureStep::Swallow : pv::CaptureStep::Stop;
  });
  // Read before m_bPressed is reset below. Dragging out clears m_bPressed and dragging back sets
  // it again, so a release counts as a click only while the pointer was last seen inside the pane.
  const BOOL bClick = end == pv::CaptureEnd::ButtonUp && m_bPressed;

  // Capture is given up before OnPaneClick, so the click's handler does not run with the mouse
  // still captured.
  loop.ReleaseCapture();
  m_bPressed = FALSE;
  // The bar may have gone while the loop ran.
  if (m_pStatusBar && ::IsWindow(hwndBar)) {
    Redraw();
    if (bClick) m_pStatusBar->OnPaneClick(this);
  }
}

// ---- the switch pane ----

CTKStatusBarSwitchPane::CTKStatusBarSwitchPane() { m_bButton = TRUE; }

void CTKStatusBarSwitchPane::AddSwitch(UINT nID, int nWidth) {
  SWITCH sw;
  sw.nID = nID;
  sw.nWidth = nWidth;
  m_arrSwitches.push_back(sw);
  if (m_pStatusBar) m_pStatusBar->RecalcLayout();
}

// The pointer refers into the vector, so a later AddSwitch may invalidate it. An index out of
// range throws.
CTKStatusBarSwitchPane::SWITCH* CTKStatusBarSwitchPane::GetSwitch(int nIndex) {
  if (nIndex < 0 || nIndex >= GetSwitchCount()) AfxThrowInvalidArgException();
  return &m_arrSwitches[static_cast<size_t>(nIndex)];
}

int CTKStatusBarSwitchPane::GetWidth() {
  if (m_nWidth > 0) return m_nWidth;
  int nWidth = m_rcPadding.left + m_rcPadding.right;
  for (const SWITCH& sw : m_arrSwitches) nWidth += sw.nWidth;
  return nWidth;
}

// Switches stand side by side from the left padding. With the pane at 100, padding 2 and widths 20
// and 30, switch 1 spans 122 to 152. An index out of range gives an empty rectangle.
CRect CTKStatusBarSwitchPane::GetSwitchRect(int nIndex) const {
  int x = m_rcPane.left + m_rcPadding.left;
  for (int i = 0; i < nIndex && i < GetSwitchCount(); ++i) x += m_arrSwitches[static_cast<size_t>(i)].nWidth;
  const int nWidth = nIndex >= 0 && nIndex < GetSwitchCount() ? m_arrSwitches[static_cast<size_t>(nIndex)].nWidth : 0;
  return CRect(x, m_rcPane.top + m_rcPadding.top, x + nWidth, m_rcPane.bottom - m_rcPadding.bottom);
}

// PtInRect leaves out the right and bottom edges, so a point on the border of two neighbours
// belongs to the right one.
int CTKStatusBarSwitchPane::HitTestSwitch(CPoint point) const {
  for (int i = 0; i < GetSwitchCount(); ++i)
    if (GetSwitchRect(i).PtInRect(point)) return i;
  return -1;
}

// Works like a radio group: the switches with this id become checked and the others unchecked. An
// id that no switch has unchecks them all.
void CTKStatusBarSwitchPane::SetChecked(UINT nID) {
  BOOL bChanged = FALSE;
  for (SWITCH& sw : m_arrSwitches) {
    const BOOL bChecked = sw.nID == nID;
    if (sw.bChecked != bChecked) {
      sw.bChecked = bChecked;
      bChanged = TRUE;
    }
  }
  if (bChanged) Redraw();
}

void CTKStatusBarSwitchPane::OnMouseMove(CPoint point) {
  // A point outside every switch gives -1, which matches no index and so clears the hot state
  // everywhere.
  const int nHot = HitTestSwitch(point);
  BOOL bChanged = FALSE;
  for (int i = 0; i < GetSwitchCount(); ++i) {
    const BOOL bHot = i == nHot;
    if (m_arrSwitches[static_cast<size_t>(i)].bHot != bHot) {
      m_arrSwitches[static_cast<size_t>(i)].bHot = bHot;
      bChanged = TRUE;
    }
  }
  if (bChanged) Redraw();
}

// Acts on the press itself, without the base class's capture loop. Nothing of the pane is touched
// after OnSwitchClick, so its handler may change the switches.
void CTKStatusBarSwitchPane::OnLButtonDown(CPoint point) {
  const int nIndex = HitTestSwitch(point);
  if (nIndex < 0 || !m_arrSwitches[static_cast<size_t>(nIndex)].bEnabled || !IsEnabled() || !m_pStatusBar) return;
  m_pStatusBar->OnSwitchClick(m_arrSwitches[static_cast<size_t>(nIndex)].nID);
}
