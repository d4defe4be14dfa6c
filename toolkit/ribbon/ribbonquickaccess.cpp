// The quick-access toolbar's collection, its two pop-up buttons and the
// entries of the customise button's command list.
#include "toolkit/ribbon/ribbonquickaccess.h"

#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/common/refptr.h"
#include "toolkit/ribbon/ribboncontrols.h"
#include "toolkit/ribbon/ribbonpaintmanager.h"
#include "toolkit/ribbon/ribbonres.h"

IMPLEMENT_DYNCREATE(CTKRibbonQuickAccessControls, CTKControls)

namespace {

// The more button's width, and its preferred pop-up width.
constexpr int kMoreButtonWidth = 13;
constexpr int kMorePopupWidth = 300;
CTKRibbonBar* RibbonOf(CTKCommandBar* pBar) { return CTKRibbonBar::FindRibbonBar(pBar); }

}  // namespace

// ---- the collection ----

CTKRibbonQuickAccessControls::CTKRibbonQuickAccessControls(CTKRibbonBar* pRibbon) : m_pRibbon(pRibbon) {
  m_pParent = pRibbon;
}

CTKRibbonQuickAccessControls::~CTKRibbonQuickAccessControls() {
  // Here, while the overrides still run: each control leaves the bar too.
  RemoveAll();
}

int CTKRibbonQuickAccessControls::IndexOf(const CTKControl* pControl) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_arrControls[i] == pControl) return i;
  return -1;
}

CTKControl* CTKRibbonQuickAccessControls::FindDuplicate(CTKControl* pControl) const {
  if (!pControl) return nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    CTKControl* pOther = m_arrControls[i];
    if (pOther->GetID() == pControl->GetID() && pOther->GetType() == pControl->GetType() &&
        pOther->GetRuntimeClass() == pControl->GetRuntimeClass() && pOther->IsVisible(kTKHidePlacement))
      return pOther;
  }
  return nullptr;
}

void CTKRibbonQuickAccessControls::Remove(CTKControl* pControl) {
  const int nIndex = IndexOf(pControl);
  if (nIndex >= 0) DetachAt(nIndex);
}

void CTKRibbonQuickAccessControls::OnControlAdded(CTKControl* pControl) {
  CTKControls* pBarControls = m_pRibbon ? m_pRibbon->GetControls() : nullptr;
  if (!pBarControls) {
    pControl->SetParent(nullptr);
    return;
  }
  // Its place in the bar: after the quick-access control before it, else
  // before the one after it, else before the customise button.
  const int nIndex = IndexOf(pControl);
  int nBefore = -1;
  if (nIndex > 0) nBefore = m_arrControls[nIndex - 1]->GetIndex() + 1;
  else if (nIndex + 1 < GetCount()) nBefore = m_arrControls[nIndex + 1]->GetIndex();
  else if (CTKControl* pCustomize = m_pRibbon->GetControlQuickAccess()) nBefore = pCustomize->GetIndex();
  // The bar's collection takes a reference of its own.
  pBarControls->InsertAt(CTKRefPtr<CTKControl>(pControl).Detach(), nBefore);
  m_pRibbon->DelayLayout();
}

void CTKRibbonQuickAccessControls::OnControlRemoved(CTKControl* pControl) {
  // Out of the list already, so the bar's collection removes it as a plain
  // control.
  if (m_pRibbon && pControl->GetControls() == m_pRibbon->GetControls()) m_pRibbon->GetControls()->Remove(pControl);
  if (m_pRibbon) m_pRibbon->DelayLayout();
}

// ---- the buttons of the row ----

CTKRibbonQuickAccessPopupButton::CTKRibbonQuickAccessPopupButton() {
  m_bTemporary = TRUE;
  m_dwFlags = kTKControlFlagManualUpdate | kTKControlFlagNoMovable;
}

BOOL CTKRibbonQuickAccessPopupButton::SetPopuped(BOOL bPopuped) {
  CTKRibbonBar* pRibbon = RibbonOf(m_pParent);
  if (!bPopuped || !pRibbon) return CTKControlPopup::SetPopuped(bPopuped);
  SetCommandBar(nullptr);
  const auto pPopup = CTKRefPtr<CTKPopupBar>::Adopt(CreatePopup(pRibbon));
  if (!pPopup) return FALSE;
  SetCommandBar(pPopup.Get());
  return CTKControlPopup::SetPopuped(TRUE);
}

CTKPopupBar* CTKRibbonBarControlQuickAccessPopup::CreatePopup(CTKRibbonBar* pRibbon) {
  return pRibbon->CreateContextMenu(this);
}

// ---- the more button ----

CTKRibbonBar::CControlQuickAccessMorePopup::CControlQuickAccessMorePopup() {
  m_controlType = TKControlType::ButtonPopup;
}

CSize CTKRibbonBar::CControlQuickAccessMorePopup::GetSize(CDC*) {
  CTKRibbonBar* pRibbon = RibbonOf(m_pParent);
  const int nHeight = pRibbon ? pRibbon->GetQuickAccessHeight() - 2 : 20;
  return CSize(kMoreButtonWidth, std::max(nHeight, 1));
}

void CTKRibbonBar::CControlQuickAccessMorePopup::Draw(CDC* pDC) {
  CTKRibbonBar* pRibbon = RibbonOf(m_pParent);
  if (CTKRibbonPaintManager* pPaintManager = pRibbon ? pRibbon->GetRibbonPaintManager() : nullptr)
    pPaintManager->DrawRibbonQuickAccessMoreButton(pDC, this);
}

CTKPopupBar* CTKRibbonBar::CControlQuickAccessMorePopup::CreatePopup(CTKRibbonBar* pRibbon) {
  return pRibbon->CreateMoreQuickAccessPopup();
}

// ---- the command list ----

CTKRibbonBar::CControlQuickAccessCommand::CControlQuickAccessCommand(CTKRibbonQuickAccessControls* pQuickAccess,
                                                                     CTKControl* pSource, CTKControl* pCopy)
    : m_pQuickAccess(pQuickAccess), m_pSource(pSource), m_pCopy(pCopy) {
  SetCaption(pSource->GetCaption());
  SetChecked(pCopy ? 1 : 0);
  m_bTemporary = TRUE;
}

CTKRibbonBar::CControlQuickAccessCommand::~CControlQuickAccessCommand() {
  m_pCopy.Reset();
  m_pSource.Reset();
  m_pQuickAccess.Reset();
}

void CTKRibbonBar::CControlQuickAccessCommand::OnExecute() {
  CTKRibbonBar* pRibbon = m_pQuickAccess->GetRibbonBar();
  if (!pRibbon) return;
  // The menu closes first: the toolbar it shows is about to change.
  const CTKRefPtr<CTKControl> holdSelf(this);
  const CTKRefPtr<CTKCommandBar> holdRibbon(pRibbon);
  CTKCommandBars::ClosePopups();
  if (m_pCopy && m_pQuickAccess->IndexOf(m_pCopy.Get()) >= 0) {
    m_pQuickAccess->Remove(m_pCopy.Get());
  } else if (CTKControl* pCopy = m_pQuickAccess->AddClone(m_pSource.Get(), -1, TRUE)) {
    pCopy->SetHideFlag(kTKHideCustomize, FALSE);
  }
  pRibbon->RecalcRibbonLayout();
}

// ---- the more pop-up ----

// The ribbon releases this pop-up (through its more button) before it goes.
CTKRibbonBarMorePopupToolBar::CTKRibbonBarMorePopupToolBar(CTKRibbonBar* pRibbon) : m_pRibbon(pRibbon) {
  SetMRUWidth(kMorePopupWidth);
}

CTKRibbonBarMorePopupToolBar::~CTKRibbonBarMorePopupToolBar() = default;

CSize CTKRibbonBarMorePopupToolBar::GetIconSize() const {
  return m_pRibbon ? m_pRibbon->GetIconSize() : CTKPopupToolBar::GetIconSize();
}

CSize CTKRibbonBarMorePopupToolBar::GetButtonSize() const {
  return m_pRibbon ? m_pRibbon->GetButtonSize() : CTKPopupToolBar::GetButtonSize();
}

void CTKRibbonBarMorePopupToolBar::FillCommandBarEntry(CDC* pDC) {
  CTKRibbonPaintManager* pPaintManager = m_pRibbon ? m_pRibbon->GetRibbonPaintManager() : nullptr;
  if (!pPaintManager) {
    CTKPopupToolBar::FillCommandBarEntry(pDC);
    return;
  }
  pPaintManager->FillMorePopupToolBar(pDC, this);
}
