/*
 * Implements a ribbon tab, which owns the groups shown while it is selected, and the strip that
 * holds the tabs and is both a control of the ribbon bar and their tab manager. Clicks, arrow keys
 * and accessibility calls meet in the strip's SetSelectedItem, which asks the ribbon first, then
 * switches the groups and reports the change. On a minimised ribbon the strip opens the selected
 * tab's groups in a pop-up instead. Stored tabs are first read into new objects and then put into
 * the strip, so a failed read leaves the present tabs alone.
 */
#include "toolkit/ribbon/ribbontab.h"

#include <vector>

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbongroups.h"
#include "toolkit/ribbon/ribbonpaintmanager.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

// The runtime class data set up here lets Copy create a tab of the source's own class and lets the
// property exchange create tabs while loading.
IMPLEMENT_SERIAL(CTKRibbonTab, CCmdTarget, 1)
IMPLEMENT_SERIAL(CTKRibbonControlTab, CTKControlPopup, 1)

namespace {

constexpr DWORD kControlTabFlags = 16;
// More tabs than a ribbon could show is a damaged store.
constexpr DWORD kMaxStoredTabs = 256;

}  // namespace

// ---- tab ----

CTKRibbonTab::CTKRibbonTab() : m_pGroups(CTKRefPtr<CTKRibbonGroups>::Adopt(new CTKRibbonGroups(this))) {}

// The groups object is reference counted, so Reset gives up only this tab's hold on it. Emptying
// it first takes the groups out even if another holder keeps the object.
CTKRibbonTab::~CTKRibbonTab() {
  m_pGroups->RemoveAll();
  m_pGroups.Reset();
}

// An explicitly set parent bar wins over the ribbon. The result is null for a tab that has been
// given neither.
CTKCommandBar* CTKRibbonTab::GetParentBar() const {
  return m_pParentBar ? m_pParentBar : static_cast<CTKCommandBar*>(m_pRibbonBar);
}

// The whole string goes along as the prompt while the caption is cut from it. For example "Paste
// and copy\nClipboard\nMore" gives the caption "Clipboard"; a string without a newline is the
// caption as it stands.
CTKRibbonGroup* CTKRibbonTab::AddGroup(int nId) {
  const CString strPrompt = GetResourceManager()->LoadIdString(nId);
  CString strCaption = strPrompt;
  const int nNewLine = strCaption.Find(u'\n');
  if (nNewLine >= 0) {
    strCaption = strCaption.Mid(nNewLine + 1);
    const int nNext = strCaption.Find(u'\n');
    // A second newline ends the caption; without one, all the text after the first newline is
    // kept.
    if (nNext >= 0) strCaption = strCaption.Left(nNext);
  }
  return m_pGroups->Insert(m_pGroups->GetCount(), strCaption, nId, strPrompt);
}

CTKRibbonGroup* CTKRibbonTab::FindGroup(int nId) const { return m_pGroups->Find(nId); }

// A tab not attached to a ribbon just stores the value. An attached one also asks for a new
// layout, as the context header depends on it.
void CTKRibbonTab::SetContextColor(int nColor) {
  m_nContextColor = nColor;
  if (m_pRibbonBar) m_pRibbonBar->DelayLayout();
}

void CTKRibbonTab::SetContextCaption(const CString& strCaption) {
  m_strContextCaption = strCaption;
  if (m_pRibbonBar) m_pRibbonBar->DelayLayout();
}

// The base state changes first, so the tab already counts as hidden when a replacement for the
// selection is looked up. An unchanged state returns early and causes no layout.
void CTKRibbonTab::SetVisible(BOOL bVisible) {
  if (IsVisible() == bVisible) return;
  CTKTabManagerItem::SetVisible(bVisible);
  CTKTabManager* pManager = GetTabManager();
  // The search starts before the first item and runs forward, so the replacement is the first
  // focusable tab of the strip and not the neighbour of the hidden one.
  if (!bVisible && pManager && pManager->GetSelectedItem() == this)
    pManager->SetSelectedItem(pManager->FindNextFocusable(-1, +1));
  if (m_pRibbonBar) m_pRibbonBar->DelayLayout();
}

void CTKRibbonTab::OnRemoved() {
  m_pGroups->RemoveAll();
  CTKTabManagerItem::OnRemoved();
}

// For the selection to carry over, this tab must already be in a tab manager, which is why the
// strip adds a new tab before calling this.
void CTKRibbonTab::Copy(CTKRibbonTab* pSource) {
  if (!pSource || pSource == this) return;
  SetCaption(pSource->GetCaption());
  m_nContextColor = pSource->m_nContextColor;
  m_strContextCaption = pSource->m_strContextCaption;
  m_nId = pSource->m_nId;
  // The base version is called on purpose: the tab's own SetVisible would also move the selection
  // and ask for a layout in the middle of the copy.
  CTKTabManagerItem::SetVisible(pSource->IsVisible());
  SetTooltip(pSource->GetTooltip());
  m_strKeyboardTip = pSource->m_strKeyboardTip;
  CTKTabManager* pSourceManager = pSource->GetTabManager();
  // Only the selected source tab passes the selection on, so at most one tab of a copied strip
  // asks for it.
  if (pSourceManager && pSourceManager->GetSelectedItem() == pSource && GetTabManager())
    GetTabManager()->SetSelectedItem(this);
  m_pGroups->Copy(pSource->m_pGroups.Get());
}

// One body serves both directions. Caption, tooltip, visibility and selection pass through locals
// filled with the present values; storing writes them out, and loading sets them on the tab after
// the exchange.
void CTKRibbonTab::DoPropExchange(CTKPropExchange* pPX) {
  CString strCaption = GetCaption();
  CString strToolTip = GetTooltip();
  BOOL bVisible = IsVisible();
  CTKTabManager* pManager = GetTabManager();
  BOOL bSelected = pManager && pManager->GetSelectedItem() == this;
  PropExchangeStringDefault(pPX, u"Caption", &strCaption, u"");
  PropExchangeStringDefault(pPX, u"ToolTip", &strToolTip, u"");
  PropExchangeIntDefault(pPX, u"ContextColor", &m_nContextColor, 0);
  PropExchangeStringDefault(pPX, u"ContextCaption", &m_strContextCaption, u"");
  PropExchangeIntDefault(pPX, u"Id", &m_nId, 0);
  PropExchangeBoolDefault(pPX, u"Visible", &bVisible, TRUE);
  PropExchangeBoolDefault(pPX, u"Selected", &bSelected, FALSE);
  if (pPX->IsLoading()) {
    // The stored number must lie between 0 and the last context colour, Orange. The member already
    // holds the bad value when this throws, which does no harm in ReadTabs because the whole tab
    // is thrown away.
    if (m_nContextColor < 0 || m_nContextColor > static_cast<int>(TKRibbonContextColor::Orange))
      AfxThrowArchiveException(CArchiveException::badIndex);
    SetCaption(strCaption);
    SetTooltip(strToolTip);
    CTKTabManagerItem::SetVisible(bVisible);
    // During loading the tab is not yet in a strip and cannot be selected, so the wish is kept
    // here until ApplyTabs reads it.
    m_bLoadedSelected = bSelected;
  }
  CTKPropExchangeSection section(pPX->GetSection(u"Groups"));
  m_pGroups->DoPropExchange(section);
}

// ---- tab strip ----

CTKRibbonControlTab::CTKRibbonControlTab() {
  m_dwFlags = kControlTabFlags;
  m_bTemporary = TRUE;
  m_controlType = TKControlType::Popup;
  TKTabMetrics metrics = GetMetrics();
  metrics.bHotTracking = TRUE;
  SetMetrics(metrics);
}

// The tabs go while the object is still a whole strip. Once this destructor ends, virtual calls
// made by the tab manager base would no longer reach the overrides here.
CTKRibbonControlTab::~CTKRibbonControlTab() { DeleteAllItems(); }

// The type is asked before the cast, so a strip in another kind of bar, or in none, gives null.
// Callers have to expect that.
CTKRibbonBar* CTKRibbonControlTab::GetRibbonBar() const {
  return m_pParent && m_pParent->IsRibbonBar() ? static_cast<CTKRibbonBar*>(m_pParent) : nullptr;
}

// The cast is unchecked: it relies on the strip holding nothing but CTKRibbonTab items.
CTKRibbonTab* CTKRibbonControlTab::GetTab(int nIndex) const { return static_cast<CTKRibbonTab*>(GetItem(nIndex)); }

CTKRibbonTab* CTKRibbonControlTab::GetSelectedTab() const { return static_cast<CTKRibbonTab*>(GetSelectedItem()); }

// The order matters: the owner is asked before anything changes, and is told only after the new
// groups are in place. A null item clears the selection and takes the same path.
void CTKRibbonControlTab::SetSelectedItem(CTKTabManagerItem* pItem) {
  CTKRibbonBar* pRibbon = GetRibbonBar();
  // Without a window there is nobody to ask or tell and nothing to draw, so only the selection and
  // the visibility of the group controls change.
  if (!pRibbon || !pRibbon->GetSafeHwnd()) {
    CTKTabManager::SetSelectedItem(pItem);
    if (pRibbon) pRibbon->RefreshGroupControlsVisibility();
    return;
  }
  // This stands before the test for an unchanged selection, so clicking the tab already selected
  // still closes open pop-ups. Keyboard selection and a minimised ribbon are left out, the latter
  // because its groups are themselves shown in a pop-up.
  if (!m_bKeyboardSelected && pItem && !pRibbon->IsMinimized()) CTKCommandBars::ClosePopups();
  if (pItem == GetSelectedItem()) return;
  auto* pTab = static_cast<CTKRibbonTab*>(pItem);
  // A refusal leaves the old tab selected, with nothing to undo.
  if (!pRibbon->OnTabChanging(pTab)) return;
  // The lock spans the switch, the layout request and the idle update, so no half-changed state is
  // painted; the closing Redraw shows the result.
  pRibbon->LockRedraw();
  CTKTabManager::SetSelectedItem(pItem);
  pRibbon->RefreshGroupControlsVisibility();
  pRibbon->DelayLayout();
  pRibbon->OnIdleUpdate();
  pRibbon->UnlockRedraw();
  pRibbon->OnTabChanged(pTab);
  NotifySite(kTKRibbonStripSelectionChanged);
  // Accessibility children are numbered from 1 because 0 means the strip itself, so the tab at
  // index 2 is reported as child 3.
  if (pItem) ::NotifyWinEvent(EVENT_OBJECT_FOCUS, pRibbon->GetSafeHwnd(), m_nId, pItem->GetIndex() + 1);
  pRibbon->Redraw();
}

void CTKRibbonControlTab::OnItemClick(CTKTabManagerItem* pItem) {
  CTKRibbonBar* pRibbon = GetRibbonBar();
  if (pRibbon && IsCustomizeMode() && pRibbon->IsCustomizable()) {
    // In customize mode the click also makes the strip the drag control; the tab is selected all
    // the same.
    if (CTKCommandBars* pCommandBars = pRibbon->GetCommandBars()) pCommandBars->SetDragControl(this);
  }
  SetSelectedItem(pItem);
}

// The states 2 and 3 count as keyboard selection and also give the strip the focus. Zero ends it
// and drops the highlighted tab. The result tells whether the state changed.
BOOL CTKRibbonControlTab::SetSelected(int nSelected) {
  if (nSelected == m_nSelectionState) return FALSE;
  CTKRibbonBar* pRibbon = GetRibbonBar();
  const BOOL bKeyboard = nSelected == 2 || nSelected == 3;
  // A pop-up still open on a ribbon that is not minimised is closed before the keyboard moves to
  // the strip.
  if (bKeyboard && pRibbon && !pRibbon->IsMinimized() && pRibbon->GetPopupedIndex() != -1)
    pRibbon->SetPopupedControl(-1);
  m_nSelectionState = nSelected;
  m_nSelected = nSelected;
  if (pRibbon) pRibbon->OnControlSelected(nSelected != 0, this);
  if (bKeyboard) SetFocused(TRUE);
  if (nSelected == 0) {
    m_bKeyboardSelected = FALSE;
    m_pHighlighted = nullptr;
  }
  if (nSelected && pRibbon && pRibbon->GetSafeHwnd() && GetSelectedItem())
    ::NotifyWinEvent(EVENT_OBJECT_FOCUS, pRibbon->GetSafeHwnd(), m_nId, GetSelectedItem()->GetIndex() + 1);
  RedrawParent(FALSE);
  return TRUE;
}

void CTKRibbonControlTab::SetFocused(BOOL bFocused) {
  // This runs before the flag is set, so SetSelectedItem still sees a strip without the keyboard
  // and closes open pop-ups.
  if (bFocused && !m_bKeyboardSelected && !GetSelectedItem()) SetSelectedItem(FindNextFocusable(-1, +1));
  m_bKeyboardSelected = bFocused;
  RedrawParent(FALSE);
}

void CTKRibbonControlTab::Execute() { SetFocused(TRUE); }

// Keys are handled only while the strip has the keyboard. A refused key is left to the caller, and
// a taken one ends here.
int CTKRibbonControlTab::OnHookKeyDown(UINT nChar, LPARAM) {
  if (!m_bKeyboardSelected) return kTKKeyRefused;
  CTKRibbonBar* pRibbon = GetRibbonBar();
  if (!pRibbon) return kTKKeyRefused;
  const BOOL bRTL = (pRibbon->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
  // In a right-to-left layout the tabs run the other way on screen, so the arrows are swapped once
  // here and the code below can think in index order.
  if (bRTL && (nChar == VK_LEFT || nChar == VK_RIGHT)) nChar = nChar == VK_LEFT ? VK_RIGHT : VK_LEFT;
  switch (nChar) {
    case VK_LEFT:
    case VK_RIGHT: {
      if (CTKCommandBars* pCommandBars = pRibbon->GetCommandBars()) pCommandBars->HideKeyboardTips();
      // With no selected tab the search starts at -1, so the right arrow finds the first focusable
      // tab.
      const int nCurrent = GetSelectedItem() ? GetSelectedItem()->GetIndex() : -1;
      CTKTabManagerItem* pNext = FindNextFocusable(nCurrent, nChar == VK_LEFT ? -1 : +1);
      if (!pNext) return kTKKeyRefused;
      SetSelectedItem(pNext);
      return kTKKeyTaken;
    }
    case VK_DOWN: {
      CTKControls* pControls = pRibbon->GetControls();
      const int nNext = pControls->GetNext(m_nIndex, +1);
      // No other control to go to, or the search coming back round to the strip, means the key is
      // not used.
      if (nNext == -1 || nNext == m_nIndex) return kTKKeyRefused;
      pRibbon->SetSelected(nNext, TRUE);
      return kTKKeyTaken;
    }
    case VK_RETURN:
      // The key counts as taken even when no pop-up opens, as on a ribbon that is not minimised.
      ShowPopupBar(TRUE);
      return kTKKeyTaken;
    case VK_SPACE:
      if (!pRibbon->IsMinimized()) return kTKKeyRefused;
      ShowPopupBar(TRUE);
      return kTKKeyTaken;
    default:
      return kTKKeyRefused;
  }
}

BOOL CTKRibbonControlTab::ShowPopupBar(BOOL bKeyboard) {
  CTKRibbonBar* pRibbon = GetRibbonBar();
  if (!pRibbon || !GetSelectedItem() || !pRibbon->IsMinimized()) return FALSE;
  // A pop-up already open for the strip is closed first, so the one opened below is built anew for
  // the tab now selected.
  if (pRibbon->GetPopupedIndex() == m_nIndex) pRibbon->SetPopupedControl(-1);
  // Tracking has to be running before the pop-up opens; a mode already under way is kept.
  if (!pRibbon->IsTrackingMode()) pRibbon->SetTrackingMode(TKTrackingMode::PopupOpen, FALSE, bKeyboard);
  return pRibbon->SetPopupedControl(m_nIndex, bKeyboard);
}

BOOL CTKRibbonControlTab::SetPopuped(BOOL bPopuped) {
  CTKRibbonBar* pRibbon = GetRibbonBar();
  // Closing needs none of the conditions below, so it works even after the ribbon has been
  // restored or the selection has gone.
  if (!bPopuped) return CTKControlPopup::SetPopuped(FALSE);
  if (!pRibbon || !GetSelectedTab() || !pRibbon->IsMinimized()) return FALSE;
  // A new bar is made for each opening. The smart pointer takes over the reference handed back and
  // lets it go on every way out.
  const auto pPopup = CTKRefPtr<CTKPopupBar>::Adopt(pRibbon->CreateTabPopupToolBar(GetSelectedTab()));
  if (!pPopup) return FALSE;
  pPopup->SetCommandBars(pRibbon->GetCommandBars());
  if (!pRibbon->IsCustomizable()) pPopup->SetCustomizable(FALSE);
  SetCommandBar(pPopup.Get());
  return CTKControlPopup::SetPopuped(TRUE);
}

void CTKRibbonControlTab::AdjustDropDownRect(CRect& rc, BOOL) const { rc.bottom -= 1; }

void CTKRibbonControlTab::Copy(CTKControl* pSource, BOOL bRecursive) {
  CTKControlPopup::Copy(pSource, bRecursive);
  auto* pOther = DYNAMIC_DOWNCAST(CTKRibbonControlTab, pSource);
  if (!pOther) return;
  // The strip's own tabs are dropped only after the source proves to be a strip too; any other
  // source leaves them in place.
  DeleteAllItems();
  CTKRibbonBar* pRibbon = GetRibbonBar();
  for (int i = 0; i < pOther->GetItemCount(); ++i) {
    CTKRibbonTab* pSourceTab = pOther->GetTab(i);
    // Creating through the source's runtime class keeps a derived tab's type in the copy.
    auto* pTab = static_cast<CTKRibbonTab*>(pSourceTab->GetRuntimeClass()->CreateObject());
    pTab->SetRibbonBar(pRibbon);
    // The ribbon is set and the tab added before its contents are copied: the copied groups can
    // then reach their bar, and the selection can be carried over.
    AddItem(GetItemCount(), pTab);
    pTab->Copy(pSourceTab);
  }
}

void CTKRibbonControlTab::DoPropExchange(CTKPropExchange* pPX) {
  CTKPropExchangeEnumeratorHolder enumerator(pPX->GetEnumerator(u"Tab"));
  if (pPX->IsStoring()) {
    // The enumerator is given the tab count up front, and the loop then ends with its position.
    // Each section holds the object's class first and the tab's properties after it.
    POSITION pos = enumerator->GetPosition(static_cast<DWORD>(GetItemCount()));
    for (int i = 0; pos; ++i) {
      CTKPropExchangeSection section(enumerator->GetNext(pos));
      CObject* pObject = GetTab(i);
      section->ExchangeObject(&pObject, RUNTIME_CLASS(CTKRibbonTab));
      GetTab(i)->DoPropExchange(section);
    }
    return;
  }
  std::vector<CTKRefPtr<CTKRibbonTab>> loaded;
  // Reading may throw, and ApplyTabs, which deletes the present tabs, is then not reached.
  ReadTabs(pPX, GetRibbonBar(), loaded);
  ApplyTabs(loaded);
}

void CTKRibbonControlTab::ReadTabs(CTKPropExchange* pPX, CTKRibbonBar* pRibbon,
                                   std::vector<CTKRefPtr<CTKRibbonTab>>& loaded) {
  // Every tab with its groups and controls is read before the present tabs
  // go: only a whole, valid store replaces them.
  CTKPropExchangeEnumeratorHolder enumerator(pPX->GetEnumerator(u"Tab"));
  try {
    POSITION pos = enumerator->GetPosition();
    // The count is checked before the first tab is created, so a damaged store cannot set off a
    // huge load; 256 tabs still pass and 257 do not.
    if (enumerator->GetCount() > kMaxStoredTabs) AfxThrowArchiveException(CArchiveException::badIndex);
    while (pos) {
      CTKPropExchangeSection section(enumerator->GetNext(pos));
      CObject* pObject = nullptr;
      if (!section->ExchangeObject(&pObject, RUNTIME_CLASS(CTKRibbonTab)) || !pObject)
        AfxThrowArchiveException(CArchiveException::badClass);
      auto* pTab = static_cast<CTKRibbonTab*>(pObject);
      // The list owns the tab before its properties are read, so an exception from the read
      // releases it with the others.
      loaded.push_back(CTKRefPtr<CTKRibbonTab>::Adopt(pTab));
      pTab->SetRibbonBar(pRibbon);
      pTab->DoPropExchange(section);
    }
  } catch (...) {
    // A failed read hands back nothing.
    loaded.clear();
    // The same exception goes on to the caller, who thus learns of the failure while the strip is
    // unchanged.
    throw;
  }
}

// Expects a list that ReadTabs has filled completely. The old tabs are deleted here, and the list
// is empty afterwards.
void CTKRibbonControlTab::ApplyTabs(std::vector<CTKRefPtr<CTKRibbonTab>>& loaded) {
  CTKRibbonBar* pRibbon = GetRibbonBar();
  DeleteAllItems();
  CTKRibbonTab* pSelected = nullptr;
  for (CTKRefPtr<CTKRibbonTab>& pLoaded : loaded) {
    // The strip takes the loaded reference.
    CTKRibbonTab* pTab = pLoaded.Detach();
    AddItem(GetItemCount(), pTab);
    // If several tabs were stored as selected, the last one wins.
    if (pTab->IsLoadedSelected()) pSelected = pTab;
  }
  loaded.clear();
  // Calling the base skips the question to the owner and the notifications, since restoring a
  // stored state is not a change by the user. The refresh below then does the part still needed.
  if (pSelected) CTKTabManager::SetSelectedItem(pSelected);
  if (pRibbon) pRibbon->RefreshGroupControlsVisibility();
}

void CTKRibbonControlTab::Reposition() {
  CTKRibbonBar* pRibbon = GetRibbonBar();
  if (!pRibbon) return;
  pRibbon->DelayLayout();
  // A tab held down changes its look inside the click loop, where no idle
  // time lays the bar out: the strip shows it now.
  RedrawControl(nullptr, FALSE);
}

CString CTKRibbonControlTab::GetItemTooltip(const CTKTabManagerItem* pItem) const {
  const CString strTip = pItem->GetTooltip();
  return strTip.IsEmpty() ? pItem->GetCaption() : strTip;
}

CTKTabPaintManager* CTKRibbonControlTab::GetPaintManager() const {
  CTKRibbonBar* pRibbon = GetRibbonBar();
  CTKRibbonPaintManager* pPaintManager = pRibbon ? pRibbon->GetRibbonPaintManager() : nullptr;
  // The strip has no painter of its own, so outside a ribbon this is null and DrawIcon shows no
  // icon.
  return pPaintManager ? pPaintManager->GetTabPaintManager() : nullptr;
}

void CTKRibbonControlTab::RedrawControl(const RECT* lpRect, BOOL bAnimate) {
  CTKRibbonBar* pRibbon = GetRibbonBar();
  if (!pRibbon) return;
  if (lpRect) {
    CRect rc(*lpRect);
    pRibbon->Redraw(&rc, bAnimate);
  } else {
    // No rectangle means the whole strip. The qualifier names the rectangle of the control side,
    // as the class also derives from the tab manager.
    pRibbon->Redraw(&(CTKControl::m_rcControl), bAnimate);
  }
}

// With bDraw false this only tells whether the tab has an icon to show. The icon is looked up by
// the width in pszIcon, so a null size gives FALSE.
BOOL CTKRibbonControlTab::DrawIcon(CDC* pDC, CPoint pt, CTKTabManagerItem* pItem, BOOL bDraw, CSize* pszIcon) {
  if (!pItem || pItem->GetImageIndex() < 0) return FALSE;
  CTKTabPaintManager* pPaintManager = GetPaintManager();
  if (!pPaintManager || !pPaintManager->m_bShowIcons) return FALSE;
  CTKImageManager* pImages = GetImageManager();
  CTKImageManagerIcon* pIcon =
      pImages && pszIcon ? pImages->LookupIcon(static_cast<UINT>(pItem->GetImageIndex()), pszIcon->cx) : nullptr;
  if (!pIcon) return FALSE;
  if (bDraw) pItem->DrawImage(pDC, CRect(pt, *pszIcon), pIcon);
  return TRUE;
}

BOOL CTKRibbonControlTab::IsTrackingSuspended() const { return GetMouseManager()->GetTrackedCount() > 0; }

BOOL CTKRibbonControlTab::IsFocused() const {
  CTKRibbonBar* pRibbon = GetRibbonBar();
  // Keyboard selection alone is not enough: the ribbon must also be in tracking mode for the strip
  // to count as focused.
  return m_bKeyboardSelected && pRibbon && pRibbon->IsTrackingMode();
}

// ---- accessibility ----

HRESULT CTKRibbonControlTab::GetAccessibleChildCount(LONG* pCount) {
  if (!pCount) return E_POINTER;
  *pCount = GetItemCount();
  return S_OK;
}

HRESULT CTKRibbonControlTab::GetAccessibleName(VARIANT varChild, BSTR* pName) {
  if (!pName) return E_POINTER;
  const LONG nChild = GetChildIndex(&varChild);
  if (nChild == CHILDID_SELF) return CTKControlPopup::GetAccessibleName(varChild, pName);
  // Child numbers start at 1 and item indexes at 0, so child 1 is item 0. The other methods here
  // convert the same way.
  CTKTabManagerItem* pItem = GetItem(static_cast<int>(nChild) - 1);
  if (!pItem) return E_INVALIDARG;
  *pName = ::SysAllocString(CTKBarPaintManager::StripMnemonics(pItem->GetCaption()).GetString());
  return S_OK;
}

HRESULT CTKRibbonControlTab::GetAccessibleRole(VARIANT varChild, VARIANT* pRole) {
  if (!pRole) return E_POINTER;
  pRole->vt = VT_I4;
  pRole->lVal = GetChildIndex(&varChild) == CHILDID_SELF ? ROLE_SYSTEM_PAGETABLIST : ROLE_SYSTEM_PAGETAB;
  return S_OK;
}

HRESULT CTKRibbonControlTab::GetAccessibleState(VARIANT varChild, VARIANT* pState) {
  if (!pState) return E_POINTER;
  const LONG nChild = GetChildIndex(&varChild);
  LONG lState = STATE_SYSTEM_FOCUSABLE;
  if (nChild == CHILDID_SELF) {
    if (!IsVisible() || !m_pParent || !m_pParent->IsVisible()) lState |= STATE_SYSTEM_INVISIBLE;
  } else {
    CTKTabManagerItem* pItem = GetItem(static_cast<int>(nChild) - 1);
    if (!pItem) return E_INVALIDARG;
    lState |= STATE_SYSTEM_SELECTABLE;
    // The selected tab is reported as focused too, whether or not the strip has the keyboard.
    if (pItem == GetSelectedItem()) lState |= STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED;
    if (!pItem->IsVisible()) lState |= STATE_SYSTEM_INVISIBLE;
  }
  pState->vt = VT_I4;
  pState->lVal = lState;
  return S_OK;
}

HRESULT CTKRibbonControlTab::GetAccessibleDefaultAction(VARIANT varChild, BSTR* pAction) {
  if (!pAction) return E_POINTER;
  if (GetChildIndex(&varChild) == CHILDID_SELF) return CTKControlPopup::GetAccessibleDefaultAction(varChild, pAction);
  *pAction = ::SysAllocString(u"Switch");
  return S_OK;
}

HRESULT CTKRibbonControlTab::AccessibleDoDefaultAction(VARIANT varChild) {
  const LONG nChild = GetChildIndex(&varChild);
  if (nChild == CHILDID_SELF) return CTKControlPopup::AccessibleDoDefaultAction(varChild);
  CTKTabManagerItem* pItem = GetItem(static_cast<int>(nChild) - 1);
  if (!pItem) return E_INVALIDARG;
  // This is the same path as a click, so the owner may still refuse. S_OK says that the tab
  // exists, not that it is now selected.
  SetSelectedItem(pItem);
  return S_OK;
}

HRESULT CTKRibbonControlTab::AccessibleSelect(LONG flags, VARIANT varChild) {
  const LONG nChild = GetChildIndex(&varChild);
  if (nChild == CHILDID_SELF) return CTKControlPopup::AccessibleSelect(flags, varChild);
  // For a tab the flags are not looked at: every kind of selection request switches to it.
  return AccessibleDoDefaultAction(varChild);
}

HRESULT CTKRibbonControlTab::AccessibleLocation(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight,
                                                VARIANT varChild) {
  const LONG nChild = GetChildIndex(&varChild);
  if (nChild == CHILDID_SELF) return CTKControlPopup::AccessibleLocation(pLeft, pTop, pWidth, pHeight, varChild);
  if (!pLeft || !pTop || !pWidth || !pHeight) return E_POINTER;
  CTKTabManagerItem* pItem = GetItem(static_cast<int>(nChild) - 1);
  if (!pItem || !m_pParent || !m_pParent->GetSafeHwnd()) return E_INVALIDARG;
  CRect rc = pItem->GetRect();
  // Tab rectangles are in the bar's client coordinates while accessibility wants screen
  // coordinates. The bar therefore needs a window, which is checked above.
  m_pParent->ClientToScreen(&rc);
  *pLeft = rc.left;
  *pTop = rc.top;
  *pWidth = rc.Width();
  *pHeight = rc.Height();
  return S_OK;
}

HRESULT CTKRibbonControlTab::AccessibleHitTest(LONG x, LONG y, VARIANT* pChild) {
  if (!pChild) return E_POINTER;
  // The result is set to empty first, so each miss below returns S_FALSE with a valid variant.
  pChild->vt = VT_EMPTY;
  if (!m_pParent || !m_pParent->GetSafeHwnd()) return S_FALSE;
  CPoint pt(x, y);
  m_pParent->ScreenToClient(&pt);
  if (!CTKControl::m_rcControl.PtInRect(pt)) return S_FALSE;
  pChild->vt = VT_I4;
  CTKTabManagerItem* pItem = HitTest(pt);
  // A point on the strip but beside the tabs gives the strip itself; a hit on the tab at index 0
  // gives child 1.
  pChild->lVal = pItem ? pItem->GetIndex() + 1 : CHILDID_SELF;
  return S_OK;
}
