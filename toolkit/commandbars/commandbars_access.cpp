// The keyboard side of the command bars: Alt+letter access to the menu bar
// and tool bars, the access-key underlines and when they show, Ctrl+Tab
// between bars, and keyboard tips, the small windows naming the letters
// that reach each control or bar.
#include <algorithm>
#include <set>
#include <vector>

#include "platform/framework/afxgdi.h"
#include "platform/window/winuser.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsinternal.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controlaction.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/keyboardtip.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/tooltipcontext.h"

namespace {

// "KeyboardCuesUse": access off, fall back to (and search on through) the
// visible tool bars, mnemonics only.
constexpr int kCuesUseOff = 2;
constexpr int kCuesUseToolBars = 0x1;
constexpr int kCuesUseMnemonicsOnly = 0x4;
// "KeyboardCuesShow".
constexpr int kCuesShowNever = 1;
constexpr int kCuesShowFollowSystem = 2;

// Where a control's tip stands against the control, in bar coordinates.
constexpr int kTipOffsetX = 12;
constexpr int kTipOffsetY = 11;
// A tip is its letters and a margin, never smaller than this.
constexpr int kTipMarginX = 6;
constexpr int kTipMarginY = 2;
constexpr int kTipMinWidth = 16;
constexpr int kTipMinHeight = 15;
// A tip whose target is disabled shows through.
constexpr BYTE kDisabledTipAlpha = 150;

// The innermost popup the thread's mouse manager tracks; none when no
// popup is open.
CTKCommandBar* InnermostTrackedPopup() {
  CTKMouseManager* pMouseManager = GetMouseManager();
  for (INT_PTR i = pMouseManager->GetTrackedCount() - 1; i >= 0; --i) {
    auto* pBar = dynamic_cast<CTKCommandBar*>(pMouseManager->GetTrackedBar(i));
    if (pBar && pBar->GetPosition() == TKBarPosition::Popup) return pBar;
  }
  return nullptr;
}

void DeactivateToolTip(CTKCommandBar* pBar) {
  if (CTKToolTipContext* pContext = pBar ? pBar->GetToolTipContext() : nullptr) pContext->DeactivateTip();
}

// The letters a tip takes from its (upper-cased) caption: the mnemonic,
// else the first character.
CString FirstTipLetter(const CString& strCaption) {
  const WCHAR chMnemonic = MnemonicOf(strCaption);
  return CString(chMnemonic ? chMnemonic : strCaption[0]);
}

// A second letter for a tip whose first letter others share: the initial
// of a later word, else the first free character of the caption after its
// first letter; 0 when the caption offers none.
WCHAR SecondTipLetterFromCaption(const CString& strCaption, WCHAR chFirst, const std::set<WCHAR>& used) {
  const int nLength = strCaption.GetLength();
  for (int i = 1; i < nLength; ++i)
    if (strCaption[i - 1] == u' ' && !used.count(strCaption[i])) return strCaption[i];
  int nStart = 0;
  if (nStart < nLength && strCaption[nStart] == u'&') ++nStart;
  if (nStart < nLength && strCaption[nStart] == chFirst) ++nStart;
  for (int i = nStart; i < nLength; ++i)
    if (!used.count(strCaption[i])) return strCaption[i];
  return 0;
}

// The group's counter goes on until its first digit is free; once every
// digit is taken, the first free letter. Every character it gives is one a
// key types, so each tip stays reachable.
WCHAR NextFreeCounterLetter(int& nCounter, const std::set<WCHAR>& used) {
  for (; nCounter <= 9; ++nCounter) {
    const WCHAR ch = static_cast<WCHAR>(u'0' + nCounter);
    if (!used.count(ch)) {
      ++nCounter;
      return ch;
    }
  }
  if (!used.count(u'0')) return u'0';
  for (WCHAR ch = u'A'; ch <= u'Z'; ++ch)
    if (!used.count(ch)) return ch;
  return 0;
}

}  // namespace

// ---- keyboard cues ----

void CTKCommandBars::SetKeyboardCuesShow(int nShow) {
  m_pOptions->nKeyboardCuesShow = nShow;
  m_bCuesHiddenUntilAlt = FALSE;
  m_bKeyboardCuesVisible = nShow != kCuesShowNever;
  if (nShow != kCuesShowFollowSystem) return;
  BOOL bSystemCues = TRUE;
  if (::SystemParametersInfo(SPI_GETKEYBOARDCUES, 0, &bSystemCues, 0) && !bSystemCues) {
    m_bCuesHiddenUntilAlt = TRUE;
    m_bKeyboardCuesVisible = FALSE;
  }
}

void CTKCommandBars::ShowKeyboardCues(BOOL bShow) {
  if (m_bCustomizeMode) bShow = TRUE;
  if (!m_bCuesHiddenUntilAlt || !bShow == !m_bKeyboardCuesVisible) return;
  m_bKeyboardCuesVisible = bShow;
  for (int i = 0; i < GetCount(); ++i) {
    CTKToolBar* pBar = GetAt(i);
    if (pBar && pBar->GetSafeHwnd() && pBar->IsVisible()) pBar->Redraw();
  }
}

// ---- Alt+letter access ----

CTKControl* CTKCommandBars::GetNextControl(CTKControls*& pControls, int& nIndex) const {
  if (!pControls) return nullptr;
  const int nNext = pControls->GetNext(nIndex, +1);
  // GetNext wraps round; with tool-bar access the search leaves for the
  // next visible bar instead.
  const bool bWrapped = nNext == -1 || (nIndex != -1 && nNext <= nIndex);
  if (!bWrapped || !(m_pOptions->nKeyboardCuesUse & kCuesUseToolBars)) {
    nIndex = nNext;
    return nNext == -1 ? nullptr : pControls->GetAt(nNext);
  }
  int nBar = -1;
  for (int i = 0; i < GetCount(); ++i)
    if (GetAt(i) && GetAt(i)->GetControls() == pControls) nBar = i;
  // A bar outside the list (a popup) keeps to itself; bars without a
  // control to reach are passed over.
  nIndex = -1;
  for (int nSteps = 0; nSteps < std::max(GetCount(), 1) && nIndex == -1; ++nSteps) {
    if (nBar != -1) nBar = GetNextVisibleBar(nBar, +1);
    if (nBar != -1 && GetAt(nBar)) pControls = GetAt(nBar)->GetControls();
    nIndex = pControls ? pControls->GetNext(-1, +1) : -1;
    if (nBar == -1) break;
  }
  return nIndex == -1 ? nullptr : pControls->GetAt(nIndex);
}

CTKControl* CTKCommandBars::FindAccelControl(CTKCommandBar* pBar, UINT nChar, BOOL& bAmbiguous) const {
  bAmbiguous = FALSE;
  const WCHAR chKey = KeyCharacter(nChar);
  if (!pBar || !pBar->GetControls() || !chKey) return nullptr;
  const bool bLetters = !(m_pOptions->nKeyboardCuesUse & kCuesUseMnemonicsOnly);

  // Every navigable control of the bars searched is met at most once.
  int nLimit = pBar->GetControlCount() + 1;
  for (int i = 0; i < GetCount(); ++i)
    if (GetAt(i)) nLimit += GetAt(i)->GetControlCount() + 1;

  CTKControl* pMnemonic = nullptr;
  CTKControl* pLetter = nullptr;
  BOOL bLetterAmbiguous = FALSE;
  CTKControls* pControls = pBar->GetControls();
  int nIndex = pBar->GetSelected();
  CTKControl* pFirst = nullptr;
  for (int nSteps = 0; nSteps < nLimit; ++nSteps) {
    CTKControl* pControl = GetNextControl(pControls, nIndex);
    if (!pControl || pControl == pFirst) break;
    if (!pFirst) pFirst = pControl;
    const CString strCaption = pControl->GetCaption();
    if (pControl->GetEnabled() == 0 || strCaption.IsEmpty() || !pControl->IsCaptionVisible()) continue;
    if (const WCHAR chMnemonic = MnemonicOf(strCaption)) {
      if (!SameLetter(chMnemonic, chKey)) continue;
      if (pMnemonic) {
        bAmbiguous = TRUE;
        return pMnemonic;
      }
      pMnemonic = pControl;
      continue;
    }
    CTKCommandBar* pParent = pControl->GetParent();
    const bool bLetterBar = pParent && (pParent->GetType() == TKBarType::MenuBar || pParent->IsTrackingMode());
    if (!bLetters || !bLetterBar || !SameLetter(strCaption[0], chKey)) continue;
    if (pLetter) bLetterAmbiguous = TRUE;
    else pLetter = pControl;
  }
  if (pMnemonic) return pMnemonic;
  bAmbiguous = bLetterAmbiguous;
  return pLetter;
}

BOOL CTKCommandBars::OnFrameAccel(UINT nChar) {
  if (m_pOptions->nKeyboardCuesUse == kCuesUseOff) return FALSE;
  if (nChar >= VK_NUMPAD0 && nChar <= VK_NUMPAD9 && !m_pOptions->bKeyboardUseNumPad) return FALSE;
  if (::MapVirtualKey(nChar, MAPVK_VK_TO_CHAR) == 0) return FALSE;

  CTKCommandBar* pBar = nullptr;
  for (int i = 0; i < GetCount() && !pBar; ++i)
    if (GetAt(i) && GetAt(i)->IsTrackingMode()) pBar = GetAt(i);
  if (!pBar)
    if (CTKToolBar* pMenuBar = GetMenuBar(); pMenuBar && pMenuBar->IsVisible()) pBar = pMenuBar;
  if (!pBar && (m_pOptions->nKeyboardCuesUse & kCuesUseToolBars))
    for (int i = 0; i < GetCount() && !pBar; ++i)
      if (GetAt(i) && GetAt(i)->IsVisible()) pBar = GetAt(i);
  if (!pBar || !pBar->IsVisible()) return FALSE;
  if (pBar->PreviewAccelKey(nChar)) return TRUE;

  BOOL bAmbiguous = FALSE;
  CTKControl* pControl = FindAccelControl(pBar, nChar, bAmbiguous);
  CTKCommandBar* pControlBar = pControl ? pControl->GetParent() : nullptr;
  if (!pControlBar) return FALSE;

  // Executing runs application code that may release the bar.
  const CTKRefPtr holdControlBar(pControlBar);
  const CTKRefPtr holdControl(pControl);
  if (!pControlBar->IsTrackingMode()) ClosePopups();
  ShowKeyboardCues(TRUE);
  if (m_nKeyboardTipsLevel == 0) m_nKeyboardTipsLevel = 1;
  pControlBar->SetTrackingMode(TKTrackingMode::Tracking, FALSE, TRUE);
  pControlBar->SetSelected(pControl->GetIndex(), kTKSelectedKeyboard);
  if (!bAmbiguous) pControl->Execute();
  return TRUE;
}

BOOL CTKCommandBars::ActivateBarByKeyboard(CTKCommandBar* pBar, int nStep) {
  if (!pBar) return FALSE;
  if (nStep != 0) {
    if (GetCount() < 2) return FALSE;
    int nIndex = -1;
    for (int i = 0; i < GetCount(); ++i)
      if (GetAt(i) == pBar) nIndex = i;
    if (nIndex == -1) return FALSE;
    const int nNext = GetNextVisibleBar(nIndex, nStep);
    if (nNext == -1 || nNext == nIndex || !GetAt(nNext)) return FALSE;
    pBar = GetAt(nNext);
  }
  const CTKRefPtr holdBar(pBar);
  ClosePopups();
  ShowKeyboardCues(TRUE);
  if (m_nKeyboardTipsLevel == 0) m_nKeyboardTipsLevel = 1;
  pBar->SetTrackingMode(TKTrackingMode::Tracking, TRUE, TRUE);
  return TRUE;
}

void CTKCommandBars::OnTrackingModeChanged(CTKCommandBar* pBar, int bMode) {
  CTKCommandBar* pPopup = InnermostTrackedPopup();
  if (!bMode && m_bCuesHiddenUntilAlt && !pPopup) ShowKeyboardCues(FALSE);
  if (m_nKeyboardTipsLevel > 0 && m_pOptions->bShowKeyboardTips) {
    // The tips go, but keyboard access goes on while any bar still tracks:
    // the innermost popup shows its own tips once its timer comes round.
    const int nLevel = m_nKeyboardTipsLevel;
    HideKeyboardTips();
    if (GetMouseManager()->GetTrackedCount() > 0) m_nKeyboardTipsLevel = nLevel;
    // A one-shot timer rather than a posted WM_TIMER: the window manager
    // delivers WM_TIMER only for timers that exist.
    if (pPopup && pPopup->GetSafeHwnd())
      ::SetTimer(pPopup->GetSafeHwnd(), CTKCommandBar::kKeyboardTipsTimerId, USER_TIMER_MINIMUM, nullptr);
  }
  DeactivateToolTip(pBar);
}

// ---- keyboard tips ----

CTKCommandBarKeyboardTip* CTKCommandBars::GetKeyboardTip(int nIndex) const {
  return nIndex >= 0 && nIndex < GetKeyboardTipCount() ? m_arrKeyboardTips[nIndex] : nullptr;
}

void CTKCommandBars::AddKeyboardTip(CTKCommandBarKeyboardTip* pTip) {
  if (pTip) m_arrKeyboardTips.Add(pTip);
}

void CTKCommandBars::NarrowKeyboardTips(const CString& strTyped) {
  for (int i = GetKeyboardTipCount() - 1; i >= 0; --i) {
    CTKCommandBarKeyboardTip* pTip = m_arrKeyboardTips[i];
    if (pTip->m_strTip.Left(strTyped.GetLength()).CompareNoCase(strTyped) == 0) continue;
    m_arrKeyboardTips.RemoveAt(i);
    delete pTip;
  }
  m_nKeyboardTipsCounter = strTyped.GetLength();
}

void CTKCommandBars::HideKeyboardTips() {
  // Emptied first: destroying a window may come back here.
  CArray<CTKCommandBarKeyboardTip*, CTKCommandBarKeyboardTip*> arrTips;
  arrTips.Copy(m_arrKeyboardTips);
  m_arrKeyboardTips.RemoveAll();
  for (INT_PTR i = 0; i < arrTips.GetSize(); ++i) delete arrTips[i];
  m_pKeyboardTipsBar = nullptr;
  m_nKeyboardTipsLevel = 0;
  m_nKeyboardTipsCounter = 0;
}

void CTKCommandBars::HideKeyboardTipsOf(const CTKCommandBar* pBar) {
  for (INT_PTR i = 0; i < m_arrKeyboardTips.GetSize(); ++i) {
    const CTKCommandBarKeyboardTip* pTip = m_arrKeyboardTips[i];
    if (pTip->GetTargetBar() == pBar || pTip->GetAnchorBar() == pBar) {
      HideKeyboardTips();
      return;
    }
  }
}

void CTKCommandBars::CreateKeyboardTips(CTKCommandBar* pBar) {
  if (pBar) pBar->CreateKeyboardTips();
}

void CTKCommandBars::ShowKeyboardTips(CTKCommandBar* pBar, int nLevel) {
  HideKeyboardTips();
  if (!m_pOptions->bShowKeyboardTips || !pBar || !pBar->GetSafeHwnd()) return;
  DeactivateToolTip(pBar);
  pBar->Redraw();
  pBar->UpdateWindow();

  m_pKeyboardTipsBar = pBar;
  m_nKeyboardTipsLevel = nLevel;
  m_nKeyboardTipsCounter = 0;
  CreateKeyboardTips(pBar);
  if (m_arrKeyboardTips.IsEmpty()) {
    m_pKeyboardTipsBar = nullptr;
    return;
  }
  AssignKeyboardTipLetters();
  PlaceKeyboardTips(pBar);
  for (INT_PTR i = 0; i < m_arrKeyboardTips.GetSize(); ++i) {
    CTKCommandBarKeyboardTip* pTip = m_arrKeyboardTips[i];
    if (pTip->m_bVisible && pTip->GetSafeHwnd())
      ::SetWindowPos(pTip->GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

void CTKCommandBars::AssignKeyboardTipLetters() {
  // The letters each tip starts with; a tip with nothing to show goes.
  for (int i = GetKeyboardTipCount() - 1; i >= 0; --i) {
    CTKCommandBarKeyboardTip* pTip = m_arrKeyboardTips[i];
    if (!pTip->m_strTip.IsEmpty()) {
      pTip->m_bExplicit = TRUE;
      continue;
    }
    if (pTip->m_strCaption.IsEmpty()) {
      m_arrKeyboardTips.RemoveAt(i);
      delete pTip;
      continue;
    }
    pTip->m_strCaption.MakeUpper();
    pTip->m_strTip = !pTip->m_strPrefix.IsEmpty() ? pTip->m_strPrefix : FirstTipLetter(pTip->m_strCaption);
  }

  // Tips sharing a first letter get a second one that none of them has.
  const int nCount = GetKeyboardTipCount();
  for (int i = 0; i < nCount; ++i) {
    const WCHAR chFirst = m_arrKeyboardTips[i]->m_strTip[0];
    std::vector<CTKCommandBarKeyboardTip*> group;
    for (int j = i; j < nCount; ++j)
      if (m_arrKeyboardTips[j]->m_strTip[0] == chFirst) group.push_back(m_arrKeyboardTips[j]);
    if (group.size() < 2) continue;
    std::set<WCHAR> used{u' ', u'&'};
    for (const CTKCommandBarKeyboardTip* pTip : group)
      if (pTip->m_strTip.GetLength() >= 2) used.insert(UpperLetter(pTip->m_strTip[1]));
    int nCounter = 1;
    for (CTKCommandBarKeyboardTip* pTip : group) {
      if (pTip->m_strTip.GetLength() != 1) continue;
      WCHAR chSecond = SecondTipLetterFromCaption(pTip->m_strCaption, chFirst, used);
      if (!chSecond) chSecond = NextFreeCounterLetter(nCounter, used);
      if (!chSecond) continue;
      used.insert(chSecond);
      pTip->m_strTip += chSecond;
    }
  }
}

void CTKCommandBars::PlaceKeyboardTips(CTKCommandBar* pBar) {
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  CClientDC dc(pBar);
  const HGDIOBJ hOldFont = pPaintManager ? pPaintManager->SelectKeyboardTipFont(&dc) : nullptr;
  const bool bRightToLeft = (pBar->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
  const LPCTSTR lpszClass = AfxRegisterWndClass(CS_SAVEBITS);

  for (INT_PTR i = 0; i < m_arrKeyboardTips.GetSize(); ++i) {
    CTKCommandBarKeyboardTip* pTip = m_arrKeyboardTips[i];
    if (!pTip->m_bVisible) continue;
    const CSize szText = dc.GetTextExtent(pTip->m_strTip);
    const CSize sz(std::max<int>(szText.cx + kTipMarginX, kTipMinWidth),
                   std::max<int>(szText.cy + kTipMarginY, kTipMinHeight));
    CPoint pt = pTip->m_pt;
    if (CTKCommandBar* pAnchorBar = pTip->GetAnchorBar(); pAnchorBar && pAnchorBar->GetSafeHwnd())
      pAnchorBar->ClientToScreen(&pt);
    if (pTip->m_dwAlign & kTKKeyboardTipCenterVert) pt.y -= sz.cy / 2;
    if (pTip->m_dwAlign & kTKKeyboardTipAbove) pt.y -= sz.cy;
    if (pTip->m_dwAlign & kTKKeyboardTipCenterHorz) pt.x -= sz.cx / 2;
    else if ((pTip->m_dwAlign & kTKKeyboardTipLeft) || bRightToLeft) pt.x -= sz.cx;

    const DWORD dwExStyle = WS_EX_TOOLWINDOW | (pTip->m_bEnabled ? 0 : WS_EX_LAYERED);
    if (!pTip->CreateEx(dwExStyle, lpszClass, u"", WS_POPUP, pt.x, pt.y, sz.cx, sz.cy, pBar->GetSafeHwnd(), nullptr))
      continue;
    ::SetWindowPos(pTip->GetSafeHwnd(), HWND_TOPMOST, pt.x, pt.y, sz.cx, sz.cy, SWP_NOACTIVATE);
    if (pPaintManager) pPaintManager->DrawKeyboardTip(nullptr, pTip, TRUE);
    if (!pTip->m_bEnabled) ::SetLayeredWindowAttributes(pTip->GetSafeHwnd(), 0, kDisabledTipAlpha, LWA_ALPHA);
  }
  if (hOldFont) dc.SelectObject(hOldFont);
}

// ---- the bar's side of the tips ----

void CTKCommandBar::CreateKeyboardTips() {
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (!pCommandBars || !m_pControls) return;
  for (int i = 0; i < GetControlCount(); ++i) {
    CTKControl* pControl = GetControl(i);
    if (!pControl->IsVisible() || pControl->GetCaption().IsEmpty() ||
        (pControl->GetFlags() & kTKControlFlagSkipFocus) || pControl->GetType() == TKControlType::Gallery)
      continue;
    const CRect rc = pControl->GetRect();
    auto* pTip = new CTKCommandBarKeyboardTip(pCommandBars, pControl, pControl->GetCaption(),
                                              CPoint(rc.left + kTipOffsetX, rc.bottom - kTipOffsetY), 0,
                                              pControl->GetEnabled() != 0);
    pTip->m_strTip = pControl->GetKeyboardTip();
    if (pTip->m_strTip.IsEmpty() && pControl->GetAction()) pTip->m_strTip = pControl->GetAction()->GetKeyboardTip();
    pCommandBars->AddKeyboardTip(pTip);
  }
  if (GetParentCommandBar()) return;
  // A top bar also leads to the other tool bars.
  for (int i = 0; i < pCommandBars->GetCount(); ++i) {
    CTKToolBar* pBar = pCommandBars->GetAt(i);
    if (!pBar || pBar == this || !pBar->IsVisible() || !pBar->GetSafeHwnd()) continue;
    CRect rcWindow;
    pBar->GetWindowRect(&rcWindow);
    pCommandBars->AddKeyboardTip(
        new CTKCommandBarKeyboardTip(pCommandBars, pBar, pBar->GetTitle(), rcWindow.TopLeft(), 0, TRUE));
  }
}
