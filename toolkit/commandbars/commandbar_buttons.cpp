// The bar base's buttons from a tool-bar resource or a list of ids, its
// icon sizes and the tooltip of the control under the mouse.
#include <vector>

#include "platform/system/resources.h"
#include "platform/window/toolinfo.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsoptions.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/shortcutmanager.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/common/tooltipcontext.h"

namespace {

// The icon width the command bars assume; a resource drawn at another
// width gives the bar its own icon size.
constexpr int kDefaultIconWidth = 16;

}  // namespace

BOOL CTKCommandBar::LoadToolBar(UINT nIDResource, BOOL bLoadIcons) {
  m_pControls->RemoveAll();
  if (LOWORD(nIDResource) == 0) return FALSE;

  HMODULE hModule = nullptr;
  HRSRC hResource = FindResourceInModules(&hModule, MAKEINTRESOURCE(nIDResource), RT_TOOLBAR);
  if (!hResource) return FALSE;
  HGLOBAL hData = ::LoadResource(hModule, hResource);
  const void* pData = hData ? ::LockResource(hData) : nullptr;
  // The decoder reads no more ids than the resource holds: a count larger
  // than its bytes makes the whole resource unreadable.
  pv::ToolBarTemplate toolBar;
  if (!pData || !pv::DecodeToolBarResource(pData, ::SizeofResource(hModule, hResource), &toolBar)) return FALSE;

  std::vector<UINT> arrItems(toolBar.ids.begin(), toolBar.ids.end());
  SetButtons(arrItems.data(), static_cast<int>(arrItems.size()));
  if (!bLoadIcons) return TRUE;

  std::vector<UINT> arrIcons;
  for (UINT nId : arrItems)
    if (nId != 0) arrIcons.push_back(nId);
  BOOL bResult = TRUE;
  CTKImageManager* pImageManager = GetImageManager();
  if (!pImageManager ||
      !pImageManager->SetIconsFromBitmapResource(nIDResource, arrIcons.data(), static_cast<int>(arrIcons.size()),
                                                 toolBar.width, toolBar.height))
    bResult = FALSE;
  if (toolBar.width != kDefaultIconWidth) m_szIcons = CSize(toolBar.width, toolBar.height);
  return bResult;
}

BOOL CTKCommandBar::SetButtons(const UINT* pButtons, int nCount) {
  m_pControls->RemoveAll();
  CWnd* pSite = GetSite();
  const HWND hwndSite = pSite ? pSite->GetSafeHwnd() : nullptr;
  BOOL bBeginGroup = FALSE;
  for (int i = 0; i < nCount && pButtons; ++i) {
    const int nId = static_cast<int>(pButtons[i]);
    if (nId == 0) {
      bBeginGroup = TRUE;
      continue;
    }
    TK_CREATECONTROL_REQUEST request;
    request.nID = nId;
    request.nIndex = i;
    request.pCommandBar = this;
    request.controlType = TKControlType::Button;
    request.buttonStyle = TKButtonStyle::Automatic;
    request.strCategory = m_strTitle;
    BOOL bAnswered = FALSE;
    if (hwndSite) bAnswered = ::SendMessage(hwndSite, TK_CBM_CREATECONTROL, 0, reinterpret_cast<LPARAM>(&request)) != 0;
    if (!bAnswered) {
      // Only an answer lets the site's changes count.
      request.pControl = nullptr;
      request.nID = nId;
      request.controlType = TKControlType::Button;
      request.buttonStyle = TKButtonStyle::Automatic;
    }

    CTKControl* pControl = nullptr;
    if (request.pControl) {
      pControl = m_pControls->Add(request.pControl, request.nID);
    } else {
      pControl = m_pControls->AddByType(request.controlType, request.nID);
      if (!pControl) continue;
      if (request.buttonStyle != pControl->GetStyle()) pControl->SetStyle(request.buttonStyle);
      if (pControl->GetType() == TKControlType::Popup && pControl->GetIconId() != request.nID)
        pControl->SetIconId(request.nID);
    }
    if (!pControl) continue;
    if (bBeginGroup) {
      pControl->SetBeginGroup(TRUE);
      bBeginGroup = FALSE;
    }
    if (hwndSite && ::IsWindow(hwndSite)) {
      request.pControl = pControl;
      ::SendMessage(hwndSite, TK_CBM_CONTROLCREATED, 0, reinterpret_cast<LPARAM>(&request));
    }
  }
  return TRUE;
}

CSize CTKCommandBar::GetAutoIconSize(BOOL bLarge) const {
  if (CTKBarPaintManager* pPaintManager = GetPaintManager()) return pPaintManager->GetIconSize(bLarge);
  return bLarge ? CSize(32, 32) : CSize(16, 16);
}

int CTKCommandBar::GetShowTextBelowIcons() const {
  if (m_nShowTextBelowIcons != 2) return m_nShowTextBelowIcons;
  CTKCommandBars* pCommandBars = GetCommandBars();
  return pCommandBars && pCommandBars->GetCommandBarsOptions()->bShowTextBelowIcons ? 1 : 0;
}

INT_PTR CTKCommandBar::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  // No tips while a popup of the bar is open, nor while a drag or another
  // modal loop holds the mouse.
  if (m_tracking == TKTrackingMode::PopupOpen && m_barPosition != TKBarPosition::Popup) return -1;
  if (m_nPopuped != -1) return -1;
  CTKMouseManager* pMouseManager = GetMouseManager();
  if (pMouseManager->IsSuspended() ||
      pMouseManager->IsMouseLocked(const_cast<CTKCommandBar*>(static_cast<const CTKCommandBar*>(this))))
    return -1;
  CTKCommandBars* pCommandBars = GetCommandBars();
  const CTKCommandBarsOptions* pOptions = pCommandBars ? pCommandBars->GetCommandBarsOptions() : nullptr;
  if (pOptions && !pOptions->bToolBarScreenTips) return -1;

  CTKControl* pControl = HitTestControl(point);
  if (!pControl) return -1;
  if (m_barType == TKBarType::Popup) {
    const BOOL bMenuTips = pOptions && pOptions->bShowPopupBarToolTips;
    if (!bMenuTips && !(pControl->GetFlags() & kTKControlFlagShowTooltipInMenu)) return -1;
  }

  const INT_PTR nOwnTool = pControl->OnToolHitTest(point, pTI);
  if (nOwnTool != -1) return nOwnTool;

  // The tool is named by the icon id; a control without one has no tool.
  const INT_PTR nHit = pControl->GetIconId();
  CString strTip = pControl->GetTooltip();
  if (nHit == 0 || strTip.IsEmpty()) return -1;
  // Markup tips are whole documents: nothing may follow them.
  if (pOptions && pOptions->bToolBarAccelTips && strTip[0] != u'<') {
    CString strShortcut = pControl->GetShortcutText();
    if (strShortcut.IsEmpty() && pCommandBars->GetShortcutManager())
      pCommandBars->GetShortcutManager()->FindDefaultAccelerator(pControl->GetID(), strShortcut);
    if (!strShortcut.IsEmpty()) strTip += u" (" + strShortcut + u")";
  }
  const CString strDescription = pControl->GetDescription();
  const CRect rcControl = pControl->GetRect();
  CTKToolTipContext::InitToolInfoEx(pTI, m_hWnd, rcControl, nHit, strTip, strTip, strDescription, GetImageManager());
  return nHit;
}
