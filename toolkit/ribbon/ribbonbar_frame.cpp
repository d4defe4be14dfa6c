// The ribbon drawing the frame's caption: the frame hook, the caption
// buttons the frame's styles ask for, the caption text's room, and the
// caption row's hit test.
#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barframepaintmanager.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbonpaintmanager.h"
#include "toolkit/ribbon/ribbontab.h"
#include "toolkit/themes/framepaintmanager.h"

namespace {

constexpr DWORD kCaptionButtonFlags = 26;
// Room kept free at the right of a composited caption for the system's
// own buttons.
constexpr int kDwmButtonsRoom = 100;

}  // namespace

// ---- caption buttons ----

CTKRibbonBarControlCaptionButton::CTKRibbonBarControlCaptionButton() {
  m_dwFlags = kCaptionButtonFlags;
  m_bTemporary = TRUE;
}

void CTKRibbonBarControlCaptionButton::Draw(CDC* pDC) {
  auto* pRibbon = dynamic_cast<CTKRibbonBar*>(m_pParent);
  CTKCommandBarsFrameHook* pHook = pRibbon ? pRibbon->GetFrameHook() : nullptr;
  CTKBarFramePaintManager* pFrame = pHook ? pHook->GetFramePaintManager() : nullptr;
  if (!pFrame) return;
  pFrame->DrawFrameCaptionButton(pDC, m_rcControl, m_nId, GetSelected() != 0, GetPressed() != 0,
                                 pHook->IsFrameActive());
}

void CTKRibbonBarControlCaptionButton::OnExecute() {
  CWnd* pSite = m_pParent ? m_pParent->GetSite() : nullptr;
  if (pSite && pSite->GetSafeHwnd()) ::PostMessage(pSite->GetSafeHwnd(), WM_SYSCOMMAND, static_cast<WPARAM>(m_nId), 0);
}

// ---- the frame ----

void CTKRibbonBar::EnableFrameTheme(BOOL bEnable) {
  if (bEnable) {
    if (m_pFrameHook) return;
    m_pFrameHook = new CTKCommandBarsFrameHook();
    m_pFrameHook->EnableFrameTheme(GetCommandBars());
  } else {
    // The hook gives the frame its own caption back, which lays the frame
    // out at once: the ribbon no longer counts as drawing it by then.
    CTKCommandBarsFrameHook* pHook = m_pFrameHook;
    m_pFrameHook = nullptr;
    delete pHook;
    for (int nId : {SC_CLOSE, SC_RESTORE, SC_MAXIMIZE, SC_MINIMIZE})
      if (CTKControl* pButton = m_pControls->FindControl(nId)) m_pControls->Remove(pButton);
  }
  DelayLayout();
  OnRecalcLayout();
}

void CTKRibbonBar::DrawFrameBorders(CDC* pDC) {
  if (CTKRibbonPaintManager* pPaintManager = GetRibbonPaintManager()) pPaintManager->DrawRibbonFrameBorders(pDC, this);
}

BOOL CTKRibbonBar::IsDwmEnabled() const { return m_pFrameHook && m_pFrameHook->IsDwmEnabled(); }

BOOL CTKRibbonBar::IsRectOnGlass(const CRect& rc) const {
  if (!IsDwmEnabled()) return FALSE;
  CRect rcGlass = m_rcCaption;
  CTKBarFramePaintManager* pFrame = m_pFrameHook->GetFramePaintManager();
  if (pFrame && pFrame->IsRibbonTabsOnGlass()) rcGlass.bottom += GetTabsHeight();
  CRect rcCommon;
  return rcCommon.IntersectRect(rcGlass, rc);
}

void CTKRibbonBar::RepositionCaptionButtons(CDC* pDC) {
  CWnd* pSite = GetSite();
  const HWND hwndSite = pSite ? pSite->GetSafeHwnd() : nullptr;
  if (!hwndSite) return;
  const BOOL bDwm = IsDwmEnabled();
  // The free caption area: after the quick-access toolbar (or a fixed
  // room where it is not), up to the caption buttons.
  CRect rcFree = m_rcHeader;
  if (m_bShowQuickAccessBelow || !m_bShowQuickAccess) rcFree.left += 30;
  else
    rcFree.left = m_rcQuickAccess.right +
                  (m_pControlQuickAccess->IsVisible() ? m_pControlQuickAccess->GetRect().Width() + 2 : 12);
  rcFree.top += bDwm ? m_pFrameHook->GetFrameBorder() : 0;
  rcFree.bottom -= 3;

  const DWORD dwStyle = static_cast<DWORD>(::GetWindowLong(hwndSite, GWL_STYLE));
  const DWORD dwExStyle = static_cast<DWORD>(::GetWindowLong(hwndSite, GWL_EXSTYLE));
  const BOOL bMaximized = (dwStyle & WS_MAXIMIZE) != 0;
  const BOOL bSysMenu = (dwStyle & WS_SYSMENU) != 0;
  const BOOL bMaxBox = (dwStyle & WS_MAXIMIZEBOX) != 0;
  const BOOL bMinBox = (dwStyle & WS_MINIMIZEBOX) != 0;
  const BOOL bToolWindow = (dwExStyle & WS_EX_TOOLWINDOW) != 0;
  const BOOL bMinMax = !bToolWindow && bSysMenu && (bMaxBox || bMinBox);
  BOOL bCloseEnabled = TRUE;
  if (HMENU hSysMenu = bSysMenu ? ::GetSystemMenu(hwndSite, FALSE) : nullptr) {
    const UINT nState = ::GetMenuState(hSysMenu, SC_CLOSE, MF_BYCOMMAND);
    if (nState != static_cast<UINT>(-1) && (nState & (MF_GRAYED | MF_DISABLED))) bCloseEnabled = FALSE;
  }
  // A maximised child window shows no buttons of its own.
  const BOOL bNone = (dwStyle & WS_CHILD) && bMaximized;

  struct ButtonSpec {
    int nId;
    BOOL bShow;
    BOOL bEnabled;
  };
  const ButtonSpec specs[] = {
      {SC_CLOSE, bSysMenu && !bDwm, bCloseEnabled},
      {SC_RESTORE, bMinMax && bMaximized, bMaxBox},
      {SC_MAXIMIZE, bMinMax && !bMaximized, bMaxBox},
      {SC_MINIMIZE, bMinMax, bMinBox},
  };
  const int nSize = rcFree.Height();
  int x = rcFree.right;
  for (const ButtonSpec& spec : specs) {
    CTKControl* pButton = m_pControls->FindControl(spec.nId);
    const BOOL bShow = spec.bShow && !bDwm && !bNone && nSize > 0;
    if (!bShow) {
      if (pButton) m_pControls->Remove(pButton);
      continue;
    }
    if (!pButton) {
      pButton = new CTKRibbonBarControlCaptionButton();
      m_pControls->Add(pButton, spec.nId, CString(), -1, TRUE);
      // Its text is the system menu's, up to a tab.
      if (HMENU hSysMenu = ::GetSystemMenu(hwndSite, FALSE)) {
        char16_t szText[128] = {};
        if (::GetMenuStringW(hSysMenu, static_cast<UINT>(spec.nId), szText, 127, MF_BYCOMMAND) > 0) {
          CString strText(szText);
          const int nTab = strText.Find(u'\t');
          pButton->SetCaption(nTab >= 0 ? strText.Left(nTab) : strText);
        }
      }
    }
    pButton->SetEnabled(spec.bEnabled);
    pButton->SetRect(CRect(x - nSize, rcFree.top, x, rcFree.top + nSize));
    x -= nSize;
  }
  if (bDwm) x = rcFree.right - kDwmButtonsRoom;
  const int nTaken = rcFree.right - x;
  rcFree.right = x;

  // The caption text: as wide as it needs, centred in the caption, never
  // left of the free area nor over the buttons.
  m_strCaptionText.Empty();
  if (pSite) pSite->GetWindowText(m_strCaptionText);
  CRect rcText = m_rcCaptionText;
  rcText.left += nTaken;
  rcText.right -= nTaken;
  int nTextWidth = 0;
  if (pDC && !m_strCaptionText.IsEmpty()) {
    // Measured in the font the caption is drawn in.
    auto* pFrame = dynamic_cast<CTKFramePaintManager*>(m_pFrameHook->GetFramePaintManager());
    CFont* pFont = pFrame && pFrame->GetCaptionFont()->GetSafeHandle() ? pFrame->GetCaptionFont() : nullptr;
    CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    nTextWidth = pDC->GetTextExtent(m_strCaptionText).cx + 20;
    if (pOld) pDC->SelectObject(pOld);
  }
  m_nCaptionTextWidth = nTextWidth;
  nTextWidth = std::min(nTextWidth, std::max(0, static_cast<int>(rcText.Width())));
  CRect rcCentred(rcText.CenterPoint().x - nTextWidth / 2, rcText.top, 0, rcText.bottom);
  rcCentred.right = rcCentred.left + nTextWidth;
  if (rcCentred.left < rcFree.left) rcCentred.OffsetRect(rcFree.left - rcCentred.left, 0);
  if (rcCentred.left < m_rcQuickAccess.right && m_bShowQuickAccess && !m_bShowQuickAccessBelow) {
    rcCentred.left = rcFree.CenterPoint().x - nTextWidth / 2;
    rcCentred.right = rcCentred.left + nTextWidth;
  }
  rcCentred.left = std::max(rcCentred.left, rcFree.left);
  rcCentred.right = std::min(rcCentred.right, rcFree.right);
  m_rcCaptionText = rcCentred;
  m_rcHeader = rcFree;
}

int CTKRibbonBar::HitTestCaption(CPoint point) const {
  if (!m_pFrameHook || IsCustomizeMode()) return 0;
  CWnd* pSite = GetSite();
  const HWND hwndSite = pSite ? pSite->GetSafeHwnd() : nullptr;
  if (!hwndSite) return 0;
  if (m_rcCaption.PtInRect(point) && !HitTestControl(point)) {
    for (CTKRibbonTabContextHeader* pHeader : m_arrContextHeaders)
      if (pHeader->m_rcRect.PtInRect(point)) return 0;
    const DWORD dwStyle = static_cast<DWORD>(::GetWindowLong(hwndSite, GWL_STYLE));
    if (point.y < m_rcCaption.top + 5 && (dwStyle & WS_THICKFRAME) && !(dwStyle & WS_MAXIMIZE)) return HTTOP;
    if (point.x < ::GetSystemMetrics(SM_CXSMICON) + 7 && (dwStyle & WS_SYSMENU)) return HTSYSMENU;
    return HTCAPTION;
  }
  // A tab row drawn on glass: an empty place moves the frame.
  CTKBarFramePaintManager* pFrame = m_pFrameHook->GetFramePaintManager();
  if (IsDwmEnabled() && pFrame && pFrame->IsRibbonTabsOnGlass() && m_rcTabControl.PtInRect(point) &&
      !m_pControlTab->HitTest(point) && !m_pControlTab->HitTestNavigateButton(point, TRUE))
    return HTCAPTION;
  return 0;
}

LRESULT CTKRibbonBar::OnNcHitTest(CPoint point) {
  if (IsDwmEnabled()) {
    // The system's own caption buttons under composition: the frame takes
    // the mouse there.
    CWnd* pSite = GetSite();
    const LRESULT lHit =
        ::SendMessage(pSite->GetSafeHwnd(), WM_NCHITTEST, 0, MAKELPARAM(static_cast<short>(point.x), static_cast<short>(point.y)));
    if (lHit == HTMINBUTTON || lHit == HTMAXBUTTON || lHit == HTCLOSE || lHit == HTHELP) return HTTRANSPARENT;
  }
  return CTKMenuBar::OnNcHitTest(point);
}
