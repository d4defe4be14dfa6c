// The ribbon's system button: made from the menu the ribbon loads, placed
// in the caption and tab rows, and the ribbon's controls disabled while its
// backstage view is open.
#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/ribbon/ribbonbackstageview.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbonpaintmanager.h"
#include "toolkit/ribbon/ribbonsystembutton.h"

BOOL CTKRibbonBar::LoadMenuBar(UINT nIDResource) {
  if (nIDResource != 0) {
    CMenu menu;
    if (!menu.LoadMenu(nIDResource)) return FALSE;
    const HMENU hMenu = menu.GetSafeHmenu();
    const HMENU hSubMenu = ::GetMenuItemCount(hMenu) > 0 ? ::GetSubMenu(hMenu, 0) : nullptr;
    if (!hSubMenu) return FALSE;
    // A button loaded before goes with its menu.
    if (CTKRibbonControlSystemButton* pOld = GetSystemButton()) m_pControls->Remove(pOld);
    CString strCaption;
    CTKResourceManager::GetMenuString(&menu, 0, &strCaption, MF_BYPOSITION);
    auto* pButton = new CTKRibbonControlSystemButton();
    m_pControls->InsertAt(pButton, 0);
    pButton->SetCaption(strCaption);
    // The menu's items are built with the site's say (the recent files,
    // pages and foot buttons come from its answers).
    const auto pMenuBar =
        CTKRefPtr<CTKRibbonSystemPopupBar>::Adopt(CTKRibbonSystemPopupBar::CreateSystemPopupBar(GetCommandBars()));
    pMenuBar->SetTitle(CTKBarPaintManager::StripMnemonics(strCaption));
    pButton->SetCommandBar(pMenuBar.Get());
    pMenuBar->GetControls()->LoadMenu(CMenu::FromHandle(hSubMenu));
    m_nIDResource = m_nIDResourceCurrent = nIDResource;
    menu.DestroyMenu();
    DelayLayout();
  }
  AttachFrameMenu();
  return TRUE;
}

CTKRibbonControlSystemButton* CTKRibbonBar::GetSystemButton() const {
  // Asked for each control drawn (whether a backstage view disables it):
  // the type comes first, as only a pop-up can be the button, and a cast
  // of each of a ribbon's many controls was most of a paint. With no
  // system button anywhere there is nothing to look for.
  if (CTKRibbonControlSystemButton::GetInstanceCount() == 0) return nullptr;
  for (int i = 0; i < GetControlCount(); ++i)
    if (CTKControl* pControl = GetControl(i); pControl->GetType() == TKControlType::Popup)
      if (auto* pButton = dynamic_cast<CTKRibbonControlSystemButton*>(pControl)) return pButton;
  return nullptr;
}

BOOL CTKRibbonBar::IsBackstageViewVisible() const {
  CTKRibbonControlSystemButton* pButton = GetSystemButton();
  auto* pView = pButton ? dynamic_cast<CTKRibbonBackstageView*>(pButton->GetCommandBar()) : nullptr;
  return pButton && pButton->IsVisible() && pView && pView->IsOpen();
}

void CTKRibbonBar::CloseBackstageView() {
  if (!IsBackstageViewVisible()) return;
  static_cast<CTKRibbonBackstageView*>(GetSystemButton()->GetCommandBar())->Close();
}

int CTKRibbonBar::IsControlEnabled(const CTKControl* pControl) const {
  if (!IsBackstageViewVisible()) return CTKMenuBar::IsControlEnabled(pControl);
  if (pControl == m_pControlQuickAccess || pControl == m_pControlQuickAccessMore ||
      dynamic_cast<const CTKRibbonGroupControlPopup*>(pControl))
    return FALSE;
  if (dynamic_cast<const CTKRibbonControlSystemButton*>(pControl) ||
      CTKRibbonBarControlCaptionButton::IsCaptionButtonId(pControl->GetID()) ||
      (pControl->GetFlags() & kTKControlFlagManualUpdate))
    return -1;
  return FALSE;
}

int CTKRibbonBar::RepositionSystemButton(CDC* pDC, CTKRibbonControlSystemButton* pButton, CRect rcTabs, int X0, int B) {
  const BOOL bShown = IsCaptionBarVisible() || m_bTabsVisible;
  pButton->SetHideFlag(kTKHideWrap, !bShown);
  if (!bShown) return rcTabs.left;
  const CSize sz = pButton->GetSize(pDC);
  if (pButton->IsCaptionStyle()) {
    // A "File" button starts the tab row; the tabs follow it.
    CTKRibbonPaintManager* pPaintManager = GetRibbonPaintManager();
    const CRect rcMargin = pPaintManager ? pPaintManager->GetFileButtonMargin() : CRect();
    pButton->SetRect(CRect(rcMargin.left, rcTabs.top + rcMargin.top, rcMargin.left + sz.cx, rcTabs.bottom));
    return rcMargin.left + sz.cx + rcMargin.right + 3;
  }
  if (!IsCaptionBarVisible()) {
    pButton->SetRect(CRect(CPoint(0, rcTabs.top + (rcTabs.Height() - sz.cy) / 2), sz));
    return std::max(static_cast<int>(rcTabs.left), static_cast<int>(sz.cx));
  }
  if (m_bTabsVisible) {
    // The round button stands over the caption and the tab row.
    const int nTop = m_rcCaption.top + B - 1;
    pButton->SetRect(CRect(0, nTop, X0, nTop + X0 - 1));
    return X0;
  }
  pButton->SetRect(CRect(CPoint(0, m_rcCaption.top + (m_rcCaption.Height() - sz.cy) / 2), sz));
  if (!m_bShowQuickAccessBelow) m_rcQuickAccess.left = sz.cx + 15;
  return rcTabs.left;
}
