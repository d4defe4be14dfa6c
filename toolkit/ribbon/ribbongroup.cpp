/*
 * Keeps a group's controls in two places at once: the group's own array and the collection of the
 * bar that holds it, where they form an unbroken run ending just before the option button.
 * Additions take their place in the bar from GetBarIndex and are then linked by InsertControl;
 * RemoveAt undoes both. OnGroupAdded has to put the group's two buttons into the bar first,
 * because the option button's index anchors the run. Loaded controls wait in m_arrLoaded until
 * TakeLoadedControls places them. Measuring and drawing go to the ribbon's paint manager where
 * there is one.
 */
#include "toolkit/ribbon/ribbongroup.h"

#include <utility>
#include <vector>

#include "platform/framework/afxgdi.h"
#include "platform/system/resources.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controlaction.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongrouplayout.h"
#include "toolkit/ribbon/ribbongroups.h"
#include "toolkit/ribbon/ribbonpaintmanager.h"
#include "toolkit/ribbon/ribbonpopups.h"
#include "toolkit/ribbon/ribbontab.h"

IMPLEMENT_SERIAL(CTKRibbonGroupOption, CTKControlButton, 1)
IMPLEMENT_SERIAL(CTKRibbonGroupControlPopup, CTKControlPopup, 1)
IMPLEMENT_SERIAL(CTKRibbonGroup, CCmdTarget, 1)

namespace {

constexpr DWORD kOptionButtonFlags = 16;
constexpr DWORD kGroupPopupFlags = 24;
// More controls than any group could show is a damaged store.
constexpr DWORD kMaxStoredGroupControls = 4096;

// The control's group is the short way to the ribbon. A control without one, or whose group has no
// ribbon, climbs through the parent bars instead. Null means no ribbon was found or it has no
// paint manager, and callers then fall back to their base class.
CTKRibbonPaintManager* RibbonPaintManagerOf(const CTKControl* pControl) {
  auto* pGroup = static_cast<CTKRibbonGroup*>(pControl->GetRibbonGroup());
  if (pGroup && pGroup->GetRibbonBar()) return pGroup->GetRibbonBar()->GetRibbonPaintManager();
  CTKCommandBar* pBar = pControl->GetParent();
  while (pBar && !pBar->IsRibbonBar()) pBar = pBar->GetParentCommandBar();
  return pBar ? static_cast<CTKRibbonBar*>(pBar)->GetRibbonPaintManager() : nullptr;
}

}  // namespace

// ---- option button ----

CTKRibbonGroupOption::CTKRibbonGroupOption() { m_dwFlags = kOptionButtonFlags; }

// GetSize and Draw use the same paint manager function, with FALSE to measure and TRUE to paint,
// so a theme keeps both in one place.
CSize CTKRibbonGroupOption::GetSize(CDC* pDC) {
  CTKRibbonPaintManager* pPaintManager = m_pRibbonGroup ? RibbonPaintManagerOf(this) : nullptr;
  if (pPaintManager) return pPaintManager->DrawControlGroupOption(pDC, this, FALSE);
  return CTKControlButton::GetSize(pDC);
}

void CTKRibbonGroupOption::Draw(CDC* pDC) {
  CTKRibbonPaintManager* pPaintManager = m_pRibbonGroup ? RibbonPaintManagerOf(this) : nullptr;
  if (pPaintManager) pPaintManager->DrawControlGroupOption(pDC, this, TRUE);
  else CTKControlButton::Draw(pDC);
}

// ---- pop-up button ----

CTKRibbonGroupControlPopup::CTKRibbonGroupControlPopup(CTKRibbonGroup* pGroup) : m_pGroup(pGroup) {
  m_controlType = TKControlType::ButtonPopup;
  m_dwFlags = kGroupPopupFlags;
  m_reducedStyle = TKButtonStyle::IconAboveCaption;
}

CTKRibbonGroupControlPopup::~CTKRibbonGroupControlPopup() = default;

// A button without a group pointer is matched by its id in the ribbon that holds it. Ids of 0 or
// below name no group, so the result is null, and SetPopuped must cope with that.
CTKRibbonGroup* CTKRibbonGroupControlPopup::FindShownGroup() const {
  if (m_pGroup) return m_pGroup;
  CTKRibbonBar* pRibbon = CTKRibbonBar::FindRibbonBar(m_pParent);
  return pRibbon && GetID() > 0 ? pRibbon->FindGroup(GetID()) : nullptr;
}

BOOL CTKRibbonGroupControlPopup::IsVisible(DWORD dwSkipFlags) const {
  if (!CTKControlPopup::IsVisible(dwSkipFlags)) return FALSE;
  // A copy on the quick-access toolbar shows whichever tab is selected.
  return !m_pGroup || m_pGroup->IsVisible();
}

CSize CTKRibbonGroupControlPopup::GetSize(CDC* pDC) {
  if (CTKRibbonPaintManager* pPaintManager = RibbonPaintManagerOf(this))
    return pPaintManager->DrawControlGroupPopup(pDC, this, FALSE);
  return CTKControlPopup::GetSize(pDC);
}

void CTKRibbonGroupControlPopup::Draw(CDC* pDC) {
  if (CTKRibbonPaintManager* pPaintManager = RibbonPaintManagerOf(this))
    pPaintManager->DrawControlGroupPopup(pDC, this, TRUE);
  else CTKControlPopup::Draw(pDC);
}

BOOL CTKRibbonGroupControlPopup::SetPopuped(BOOL bPopuped) {
  // Closing, or a button that stands in no bar, needs no new pop-up bar and goes straight to the
  // base class.
  if (!bPopuped || !m_pParent) return CTKControlPopup::SetPopuped(bPopuped);
  // A new pop-up bar for every opening: it shows a copy of the group as it
  // is now.
  CTKRibbonGroup* pGroup = FindShownGroup();
  CTKRibbonBar* pRibbon = pGroup ? pGroup->GetRibbonBar() : nullptr;
  CTKRefPtr<CTKPopupBar> pPopup;
  // Without a group and its ribbon there is nothing to copy, so a plain pop-up toolbar is opened
  // instead.
  if (pGroup && pRibbon) pPopup = CTKRefPtr<CTKPopupBar>::Adopt(new CTKRibbonGroupPopupToolBar(pGroup));
  else pPopup = CTKRefPtr<CTKPopupBar>::Adopt(CTKPopupToolBar::CreatePopupToolBar(GetCommandBars()));
  if (!pPopup) return FALSE;
  pPopup->SetCommandBars(pRibbon ? pRibbon->GetCommandBars() : GetCommandBars());
  if (pRibbon && !pRibbon->IsCustomizable()) pPopup->SetCustomizable(FALSE);
  // The new bar has to be in place before the base class opens the pop-up, or the one from the
  // last opening would be used.
  SetCommandBar(pPopup.Get());
  return CTKControlPopup::SetPopuped(TRUE);
}

void CTKRibbonGroupControlPopup::Copy(CTKControl* pSource, BOOL bRecursive) {
  CTKControlPopup::Copy(pSource, bRecursive);
  auto* pOther = DYNAMIC_DOWNCAST(CTKRibbonGroupControlPopup, pSource);
  // A source of another class has no group to offer, so the present one is kept.
  if (!pOther) return;
  CTKRibbonGroup* pGroup = pOther->m_pGroup;
  // Within one ribbon the group is shared; in another ribbon it is the
  // group of the same id there.
  CTKCommandBar* pBar = m_pParent;
  while (pBar && !pBar->IsRibbonBar()) pBar = pBar->GetParentCommandBar();
  if (pGroup && pBar && pBar != pGroup->GetRibbonBar())
    pGroup = static_cast<CTKRibbonBar*>(pBar)->FindGroup(pGroup->GetID());
  m_pGroup = pGroup;
}

// ---- group ----

CTKRibbonGroup::CTKRibbonGroup()
    : m_pControlGroupOption(CTKRefPtr<CTKRibbonGroupOption>::Adopt(new CTKRibbonGroupOption())),
      m_pControlGroupPopup(CTKRefPtr<CTKRibbonGroupControlPopup>::Adopt(new CTKRibbonGroupControlPopup(this))) {
  // The group's own two buttons are stored in its own sections, never
  // with the bar's controls. A button of these classes made anywhere else
  // (a copy on the quick-access toolbar, read back from a store) is an
  // ordinary control, stored where it stands.
  m_pControlGroupOption->SetTemporary(TRUE);
  m_pControlGroupPopup->SetTemporary(TRUE);
}

CTKRibbonGroup::~CTKRibbonGroup() {
  // Controls and buttons can outlive the group through references held elsewhere. Their pointers
  // back to it are therefore cleared before the group gives up its own references.
  ReleaseLoadedControls();
  for (int i = 0; i < GetCount(); ++i) {
    m_arrControls[i]->SetRibbonGroup(nullptr);
    m_arrControls[i].Reset();
  }
  m_arrControls.RemoveAll();
  m_pControlGroupPopup->SetGroup(nullptr);
  // The pointer is cleared only while it still names this group, so a link to another group would
  // be left alone.
  if (m_pControlGroupOption->GetRibbonGroup() == this) m_pControlGroupOption->SetRibbonGroup(nullptr);
  if (m_pControlGroupPopup->GetRibbonGroup() == this) m_pControlGroupPopup->SetRibbonGroup(nullptr);
  m_pControlGroupOption.Reset();
  m_pControlGroupPopup.Reset();
}

// An index out of range gives null instead of failing; RemoveAt relies on this when it is handed
// the -1 of an unknown control.
CTKControl* CTKRibbonGroup::GetAt(int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? m_arrControls[nIndex].Get() : nullptr;
}

int CTKRibbonGroup::IndexOf(const CTKControl* pControl) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_arrControls[i].Get() == pControl) return i;
  return -1;
}

// Turns a position in the group into one in the bar, counting back from the option button. With
// three controls and the option button at 10, the controls stand at 7, 8 and 9: position 1 gives
// 10 - 3 + 1 = 8, and position 3 gives 10, just before the button. The result is -1 while the
// option button is in no collection.
int CTKRibbonGroup::GetBarIndex(int nIndex) const {
  if (nIndex < 0 || nIndex > GetCount()) nIndex = GetCount();
  const int nOption = m_pControlGroupOption->GetControls() ? m_pControlGroupOption->GetIndex() : -1;
  if (nOption < 0) return -1;
  return nOption - GetCount() + nIndex;
}

// Does the group's half of an insertion and takes a reference of its own. The bar's half must come
// first: GetBarIndex subtracts the number of controls, so an array that had already grown would
// put the new control one place too early.
void CTKRibbonGroup::InsertControl(CTKControl* pControl, int nBefore) {
  if (nBefore < 0 || nBefore > GetCount()) nBefore = GetCount();
  m_arrControls.InsertAt(nBefore, CTKRefPtr<CTKControl>(pControl));
  pControl->SetRibbonGroup(this);
  UpdateControlsVisibility();
}

void CTKRibbonGroup::UpdateControlsVisibility() {
  CTKRibbonTab* pTab = GetParentTab();
  BOOL bShown = TRUE;
  // Only a group standing directly in the ribbon depends on the selected tab and on minimising; a
  // copy in a pop-up bar keeps its controls shown. A hide flag of its own is used, so controls
  // hidden for other reasons stay hidden.
  if (m_pParent && m_pParent == m_pRibbonBar && m_pRibbonBar)
    bShown = m_bVisible && pTab && pTab == m_pRibbonBar->GetSelectedTab() && !m_pRibbonBar->IsMinimized();
  for (int i = 0; i < GetCount(); ++i) m_arrControls[i]->SetHideFlag(kTKHideRibbonTab, !bShown);
}

CTKControl* CTKRibbonGroup::Add(CTKControl* pControl, int nId, const CString& strParameter, int nBefore,
                                BOOL bTemporary) {
  if (!pControl) return nullptr;
  // The caller's reference comes with the control and goes on to the bar's
  // collection.
  auto pTaken = CTKRefPtr<CTKControl>::Adopt(pControl);
  // A group without a bar cannot hold controls. The adopted reference is released on this return,
  // so the caller must not use the control afterwards.
  if (!m_pParent) return nullptr;
  if (nBefore < 0 || nBefore > GetCount()) nBefore = GetCount();
  // Detach passes the caller's reference to the collection; InsertControl then adds the group's
  // own through the plain pointer.
  m_pParent->GetControls()->Add(pTaken.Detach(), nId, strParameter, GetBarIndex(nBefore), bTemporary);
  InsertControl(pControl, nBefore);
  return pControl;
}

CTKControl* CTKRibbonGroup::AddByType(TKControlType type, int nId, const CString& strParameter, int nBefore,
                                      BOOL bTemporary) {
  if (!m_pParent) return nullptr;
  if (nBefore < 0 || nBefore > GetCount()) nBefore = GetCount();
  CTKControl* pControl =
      m_pParent->GetControls()->AddByType(type, nId, strParameter, GetBarIndex(nBefore), bTemporary);
  if (pControl) InsertControl(pControl, nBefore);
  return pControl;
}

CTKControl* CTKRibbonGroup::AddClone(CTKControl* pSource, int nBefore, BOOL bRecursive) {
  if (!m_pParent || !pSource) return nullptr;
  if (nBefore < 0 || nBefore > GetCount()) nBefore = GetCount();
  CTKControl* pControl = m_pParent->GetControls()->AddClone(pSource, GetBarIndex(nBefore), bRecursive);
  if (pControl) InsertControl(pControl, nBefore);
  return pControl;
}

// Makes a control for each id, letting the site choose or supply it. An id of 0 is a separator
// that marks the next control made: {100, 0, 101} gives two controls, with 101 beginning a group.
// A 0 at the end has no effect.
void CTKRibbonGroup::AddControls(const UINT* pIds, int nCount) {
  CWnd* pSite = m_pParent ? m_pParent->GetSite() : nullptr;
  const HWND hwndSite = pSite ? pSite->GetSafeHwnd() : nullptr;
  BOOL bBeginGroup = FALSE;
  for (int i = 0; i < nCount && pIds; ++i) {
    if (pIds[i] == 0) {
      bBeginGroup = TRUE;
      continue;
    }
    TK_CREATECONTROL_REQUEST request;
    request.nID = static_cast<int>(pIds[i]);
    request.bReserved = TRUE;
    request.nIndex = i;
    request.pCommandBar = m_pParent;
    request.strCaption = m_pParent ? m_pParent->GetTitle() : CString();
    BOOL bAnswered = FALSE;
    if (hwndSite) bAnswered = ::SendMessage(hwndSite, TK_CBM_CREATECONTROL, 0, reinterpret_cast<LPARAM>(&request)) != 0;
    if (!bAnswered) {
      // The site may have changed the request before declining it, so the fields used below are
      // set back to a plain button with the listed id.
      request.pControl = nullptr;
      request.nID = static_cast<int>(pIds[i]);
      request.controlType = TKControlType::Button;
      request.buttonStyle = TKButtonStyle::Automatic;
    }
    CTKControl* pControl = nullptr;
    if (request.pControl) {
      // A control supplied by the site is taken over together with its reference; otherwise one is
      // made from the type and id in the request, which the site may have changed.
      pControl = Add(request.pControl, request.nID);
    } else {
      pControl = AddByType(request.controlType, request.nID);
      if (pControl && request.buttonStyle != TKButtonStyle::Automatic) pControl->SetStyle(request.buttonStyle);
      if (pControl && request.controlType == TKControlType::Popup) pControl->SetIconId(request.nID);
    }
    // When no control results, the pending separator is kept for the next one that does.
    if (!pControl) continue;
    if (bBeginGroup) pControl->SetBeginGroup(TRUE);
    bBeginGroup = FALSE;
    // The window is tested again because its handler has run since the handle was fetched and
    // could have destroyed it. This second message lets the site adjust the finished control.
    if (hwndSite && ::IsWindow(hwndSite)) {
      request.pControl = pControl;
      ::SendMessage(hwndSite, TK_CBM_CONTROLCREATED, 0, reinterpret_cast<LPARAM>(&request));
    }
  }
}

BOOL CTKRibbonGroup::LoadToolBar(UINT nIDResource, BOOL bLoadIcons) {
  if (!m_pParent) return FALSE;
  std::vector<UINT> ids;
  CSize szIcons;
  // An unreadable resource fails before the group is touched. If only the icons fail to load, the
  // result is also FALSE, but the controls already added remain.
  if (!CTKCommandBar::ReadToolBarResource(nIDResource, &ids, &szIcons)) return FALSE;
  AddControls(ids.data(), static_cast<int>(ids.size()));
  if (!bLoadIcons) return TRUE;
  return CTKCommandBar::LoadToolBarIcons(m_pParent->GetImageManager(), nIDResource, ids, szIcons);
}

void CTKRibbonGroup::RemoveAt(int nIndex) {
  CTKControl* pControl = GetAt(nIndex);
  if (!pControl) return;
  // The group's reference goes last, after the bar has let the control go.
  const CTKRefPtr<CTKControl> pHeld = std::move(m_arrControls[nIndex]);
  m_arrControls.RemoveAt(nIndex);
  // Entries for this control go as well, or the list would keep naming a control the group no
  // longer has.
  std::erase_if(m_arrExtended, [pControl](const auto& entry) { return entry.first == pControl; });
  // Cleared before the collection is called, because CTKRibbonControls::Remove hands a control
  // that still belongs to a group back to that group.
  pControl->SetRibbonGroup(nullptr);
  // The bar's collection sees a control of no group and only removes it.
  if (CTKControls* pControls = pControl->GetControls()) pControls->Remove(pControl);
}

// A control that is not in the group gives -1, for which RemoveAt does nothing.
void CTKRibbonGroup::Remove(CTKControl* pControl) { RemoveAt(IndexOf(pControl)); }

// Taking the last control each time avoids shifting the rest, and going through RemoveAt empties
// the bar's collection of them too.
void CTKRibbonGroup::RemoveAll() {
  while (GetCount() > 0) RemoveAt(GetCount() - 1);
}

void CTKRibbonGroup::SetCaption(const CString& strCaption) {
  if (m_strCaption == strCaption) return;
  m_strCaption = strCaption;
  m_pControlGroupPopup->SetCaption(strCaption);
  if (m_pRibbonBar) m_pRibbonBar->DelayLayout();
}

void CTKRibbonGroup::SetControlsGrouping(BOOL bGrouping) {
  m_bControlsGrouping = bGrouping;
  if (m_pRibbonBar) m_pRibbonBar->DelayLayout();
}

void CTKRibbonGroup::SetControlsCentering(BOOL bCentering) {
  m_bControlsCentering = bCentering;
  if (m_pRibbonBar) m_pRibbonBar->DelayLayout();
}

void CTKRibbonGroup::SetID(int nId) {
  // The string is loaded only when the id differs from the one the kept prompt belongs to.
  SetID(nId, nId == m_nPromptId ? m_strPrompt : GetResourceManager()->LoadIdString(nId));
}

void CTKRibbonGroup::SetID(int nId, const CString& strPrompt) {
  m_nId = nId;
  // The buttons and the group's action take the group's prompt: its string
  // is read once.
  m_strPrompt = strPrompt;
  // Records which id the prompt was read for. Loading from a store sets m_nId alone, so
  // OnGroupAdded compares the two before it uses the prompt.
  m_nPromptId = nId;
  m_pControlGroupOption->SetID(nId, strPrompt);
  m_pControlGroupPopup->SetID(nId, strPrompt);
}

CRect CTKRibbonGroup::GetCaptionRect() const {
  CRect rc = m_rcGroup;
  const int nCaption = m_pRibbonBar && m_pRibbonBar->GetRibbonPaintManager()
                           ? m_pRibbonBar->GetRibbonPaintManager()->GetGroupCaptionHeight()
                           : 0;
  // The caption is the bottom strip of the group: with a bottom edge of 90 and a caption height of
  // 16 it runs from 74 to 90. Without a paint manager the height is 0 and the rectangle is empty.
  rc.top = rc.bottom - nCaption;
  return rc;
}

CTKRibbonTab* CTKRibbonGroup::GetParentTab() const { return m_pGroups ? m_pGroups->GetParentTab() : nullptr; }

BOOL CTKRibbonGroup::IsVisible() const {
  if (!m_bVisible) return FALSE;
  // In a pop-up bar the copy shows whatever tab it came from.
  if (!m_pRibbonBar || m_pParent != m_pRibbonBar) return TRUE;
  CTKRibbonTab* pTab = GetParentTab();
  // Minimising is not considered here, unlike in UpdateControlsVisibility, so a group of the
  // selected tab counts as visible even when its controls are hidden.
  return pTab && pTab == m_pRibbonBar->GetSelectedTab();
}

void CTKRibbonGroup::SetVisible(BOOL bVisible) {
  if (m_bVisible == bVisible) return;
  m_bVisible = bVisible;
  UpdateControlsVisibility();
  if (m_pRibbonBar) m_pRibbonBar->DelayLayout();
}

BOOL CTKRibbonGroup::IsHighlighted() const {
  auto* pScrollable = dynamic_cast<CTKRibbonScrollableBar*>(m_pParent);
  return pScrollable && pScrollable->GetHighlightedGroup() == this;
}

void CTKRibbonGroup::ShowOptionButton(BOOL bShow) {
  m_bShowOptionButton = bShow;
  m_pControlGroupOption->SetHideFlag(kTKHideGeneric, !bShow);
  if (m_pRibbonBar) m_pRibbonBar->DelayLayout();
}

// The caller must have settled m_bReduced before this. A reduced group gives its whole area to the
// pop-up button and hides the option button; a full one does the reverse.
void CTKRibbonGroup::SetRect(CRect rc) {
  m_rcGroup = rc;
  m_pControlGroupPopup->SetHideFlag(kTKHideWrap, !m_bReduced);
  if (m_bReduced) m_pControlGroupPopup->SetRect(rc);
  const int nCaption = m_pRibbonBar && m_pRibbonBar->GetRibbonPaintManager()
                           ? m_pRibbonBar->GetRibbonPaintManager()->GetGroupCaptionHeight()
                           : 0;
  m_pControlGroupOption->SetHideFlag(kTKHideGeneric, !m_bShowOptionButton);
  m_pControlGroupOption->SetHideFlag(kTKHideWrap, m_bReduced);
  // The option button sits in the lower right corner of the caption. For a right edge of 200, a
  // bottom of 90 and a caption height of 16 it covers 183 to 197 across and 74 to 87 down.
  if (m_bShowOptionButton && !m_bReduced)
    m_pControlGroupOption->SetRect(CRect(rc.right - nCaption - 1, rc.bottom - nCaption, rc.right - 3, rc.bottom - 3));
}

void CTKRibbonGroup::Copy(CTKRibbonGroup* pSource) {
  // Copying a group onto itself has to stop here, as RemoveAll below would empty the source before
  // it was cloned.
  if (!pSource || pSource == this) return;
  SetID(pSource->m_nId);
  m_nIconId = pSource->m_nIconId;
  m_bShowOptionButton = pSource->m_bShowOptionButton;
  SetCaption(pSource->m_strCaption);
  m_bControlsGrouping = pSource->m_bControlsGrouping;
  m_bControlsCentering = pSource->m_bControlsCentering;
  m_bAlignLabels = pSource->m_bAlignLabels;
  m_bVisible = pSource->m_bVisible;
  m_nAllowReduceLevels = pSource->m_nAllowReduceLevels;
  RemoveAll();
  for (int i = 0; i < pSource->GetCount(); ++i) {
    CTKControl* pSourceControl = pSource->GetAt(i);
    CTKControl* pControl = AddClone(pSourceControl, -1, TRUE);
    // A copy shows what the original shows, reduction aside.
    if (pControl) pControl->SetHideFlags(pSourceControl->GetHideFlags() & ~(kTKHideWrap | kTKHideRibbonTab));
  }
  m_pControlGroupOption->SetHideFlag(kTKHideGeneric, !m_bShowOptionButton);
  m_pControlGroupPopup->SetIconId(pSource->m_pControlGroupPopup->GetIconId());
  // Needed after the loop, since setting the copied flags can replace the tab flag that
  // InsertControl had just worked out for this group.
  UpdateControlsVisibility();
}

void CTKRibbonGroup::Draw(CDC* pDC, CRect rcClipBox) {
  CTKRibbonPaintManager* pPaintManager = m_pRibbonBar ? m_pRibbonBar->GetRibbonPaintManager() : nullptr;
  // The group's background goes first, so that the controls and the two buttons are painted over
  // it.
  if (pPaintManager) pPaintManager->DrawGroup(pDC, this);
  CTKBarPaintManager* pTheme = m_pParent ? m_pParent->GetPaintManager() : nullptr;
  BOOL bFirst = TRUE;
  for (int i = 0; i < GetCount(); ++i) {
    CTKControl* pControl = m_arrControls[i].Get();
    if (!pControl->IsVisible()) continue;
    CRect rcInter;
    if (pControl->GetBeginGroup() && !bFirst && !m_bControlsGrouping && pTheme && m_pParent)
      pTheme->DrawCommandBarSeparator(pDC, m_pParent, pControl, TRUE);
    // Set for each visible control, even one outside the clip box. The separators thus depend on
    // which controls are visible and not on the part being repainted, and the first visible
    // control gets none.
    bFirst = FALSE;
    if (rcInter.IntersectRect(pControl->GetRect(), rcClipBox)) pControl->Draw(pDC);
  }
  if (m_pControlGroupPopup->IsVisible()) m_pControlGroupPopup->Draw(pDC);
  if (m_pControlGroupOption->IsVisible()) m_pControlGroupOption->Draw(pDC);
}

// Lays the visible controls side by side at their own sizes. With the group's left edge at 100 and
// widths of 20 and 30, they start at 104 and 124. Hidden controls take no space and keep their old
// rectangle.
void CTKRibbonGroup::ArrangeInRow() {
  const int nCaption = m_pRibbonBar && m_pRibbonBar->GetRibbonPaintManager()
                           ? m_pRibbonBar->GetRibbonPaintManager()->GetGroupCaptionHeight()
                           : 0;
  CClientDC dc(m_pParent);
  int x = m_rcGroup.left + 4;
  const int y = m_rcGroup.top + nCaption;
  for (int i = 0; i < GetCount(); ++i) {
    CTKControl* pControl = m_arrControls[i].Get();
    if (!pControl->IsVisible()) continue;
    const CSize sz = pControl->GetSize(&dc);
    pControl->SetRect(CRect(CPoint(x, y), sz));
    x += sz.cx;
  }
}

// Joins the group's buttons to the bar. The option button goes in before the pop-up button because
// the controls are placed directly in front of it, and until it is there GetBarIndex has no
// anchor.
void CTKRibbonGroup::OnGroupAdded() {
  if (!m_pParent) return;
  CTKControls* pControls = m_pParent->GetControls();
  // The bar's collection takes references of its own on the two buttons.
  pControls->Append(CTKRefPtr<CTKControl>(m_pControlGroupOption).Detach());
  m_pControlGroupOption->SetRibbonGroup(this);
  pControls->Append(CTKRefPtr<CTKControl>(m_pControlGroupPopup).Detach());
  m_pControlGroupPopup->SetRibbonGroup(this);
  m_pControlGroupOption->SetID(m_nId);
  m_pControlGroupPopup->SetID(m_nId);
  m_pControlGroupPopup->SetCaption(m_strCaption);
  m_pControlGroupOption->SetHideFlag(kTKHideGeneric, !m_bShowOptionButton);
  m_pControlGroupPopup->SetHideFlag(kTKHideWrap, !m_bReduced);
  CTKCommandBars* pCommandBars = m_pParent->GetCommandBars();
  // Actions are shared by id, so a group without a positive id gets none. The kept prompt is
  // passed along only if it belongs to the present id.
  if (pCommandBars && pCommandBars->IsActionsEnabled() && m_nId > 0) {
    CTKControlAction* pAction = m_nPromptId == m_nId ? pCommandBars->CreateAction(m_nId, m_strPrompt)
                                                     : pCommandBars->CreateAction(m_nId);
    if (pAction) {
      // Only an empty caption is filled in, so one the action already has is preserved.
      if (pAction->GetCaption().IsEmpty()) pAction->SetCaption(m_strCaption);
      m_pControlGroupOption->SetAction(pAction);
      m_pControlGroupPopup->SetAction(pAction);
    }
  }
}

// Reverses OnGroupAdded: the controls leave first, then a highlight that points at this group,
// then the two buttons. The group object keeps its buttons and settings.
void CTKRibbonGroup::OnGroupRemoved() {
  RemoveAll();
  // The bar that shows the group (the ribbon or a pop-up) forgets it.
  if (auto* pScrollable = dynamic_cast<CTKRibbonScrollableBar*>(m_pParent);
      pScrollable && pScrollable->GetHighlightedGroup() == this)
    pScrollable->SetHighlightedGroup(nullptr);
  for (CTKControl* pButton : {static_cast<CTKControl*>(m_pControlGroupPopup.Get()), static_cast<CTKControl*>(m_pControlGroupOption.Get())}) {
    // The bar's collection releases its reference; the group keeps its own.
    if (CTKControls* pControls = pButton->GetControls()) pControls->Remove(pButton);
    // The link is still set while the collection removes the button. That does no harm, since the
    // button is not in m_arrControls and CTKRibbonControls::Remove therefore does not send it back
    // to the group.
    pButton->SetRibbonGroup(nullptr);
  }
}

int CTKRibbonGroup::GetCaptionWidth(CDC* pDC) {
  CTKRibbonPaintManager* pPaintManager = m_pRibbonBar ? m_pRibbonBar->GetRibbonPaintManager() : nullptr;
  if (!pPaintManager || !pDC) return 0;
  CFont* pOld = pDC->SelectObject(pPaintManager->GetRibbonFont());
  CString strCaption = m_strCaption;
  // Mnemonic marks are not drawn as characters, so "&Font" is measured as "Font".
  strCaption.Replace(u"&", u"");
  const int nWidth = pDC->GetTextExtent(strCaption).cx;
  // The device context belongs to the caller, so its former font is selected again.
  pDC->SelectObject(pOld);
  // The option button takes a square as wide as the caption is high. For a text of 40 and a
  // caption height of 16 the result is 56, or 40 when the button is off.
  return nWidth + (m_bShowOptionButton ? pPaintManager->GetGroupCaptionHeight() : 0);
}

// ---- stored form ----

namespace {

}  // namespace

// Exchanges the settings, the controls and the two buttons, and the order of the sections is the
// same both ways. Storing writes the controls in place; loading only collects them and leaves the
// group's array untouched.
void CTKRibbonGroup::DoPropExchange(CTKPropExchange* pPX) {
  PropExchangeIntDefault(pPX, u"Id", &m_nId, -1);
  PropExchangeIntDefault(pPX, u"IconId", &m_nIconId, -1);
  PropExchangeBoolDefault(pPX, u"ShowOptionButton", &m_bShowOptionButton, FALSE);
  PropExchangeStringDefault(pPX, u"Caption", &m_strCaption, u"");
  PropExchangeBoolDefault(pPX, u"ControlsGrouping", &m_bControlsGrouping, FALSE);
  PropExchangeBoolDefault(pPX, u"ControlsCentering", &m_bControlsCentering, FALSE);
  PropExchangeBoolDefault(pPX, u"Visible", &m_bVisible, TRUE);

  CTKPropExchangeSection section(pPX->GetSection(u"Controls"));
  if (pPX->IsStoring()) {
    // Temporary controls are left out beforehand, because the enumerator needs the exact number of
    // entries and the loop below steps through this list and the positions together.
    std::vector<CTKControl*> stored;
    for (int i = 0; i < GetCount(); ++i)
      if (!m_arrControls[i]->IsTemporary()) stored.push_back(m_arrControls[i].Get());
    CTKPropExchangeEnumeratorHolder enumerator(section->GetEnumerator(u"Control"));
    POSITION pos = enumerator->GetPosition(static_cast<DWORD>(stored.size()));
    for (size_t i = 0; pos; ++i) {
      CTKPropExchangeSection item(enumerator->GetNext(pos));
      CObject* pObject = stored[i];
      // The object's class is written first and its contents second; loading reads them back in
      // the same order.
      item->ExchangeObject(&pObject, RUNTIME_CLASS(CTKControl));
      stored[i]->DoPropExchange(item);
    }
  } else {
    // Every control is read before the group changes: a class that is no
    // control, or a damaged control, fails the load here.
    // Controls read but not placed yet; released unless taken.
    std::vector<CTKRefPtr<CTKControl>> loaded;
    CTKPropExchangeEnumeratorHolder enumerator(section->GetEnumerator(u"Control"));
    POSITION pos = enumerator->GetPosition();
    // The count comes from the store, so it is checked before any control is created.
    if (enumerator->GetCount() > kMaxStoredGroupControls) AfxThrowArchiveException(CArchiveException::badIndex);
    while (pos) {
      CTKPropExchangeSection item(enumerator->GetNext(pos));
      CObject* pObject = nullptr;
      if (!item->ExchangeObject(&pObject, RUNTIME_CLASS(CTKControl)) || !pObject)
        AfxThrowArchiveException(CArchiveException::badClass);
      auto* pControl = static_cast<CTKControl*>(pObject);
      // Held before its contents are read, so that an exception from DoPropExchange releases this
      // control along with those read earlier.
      loaded.push_back(CTKRefPtr<CTKControl>::Adopt(pControl));
      item->m_pLoadParent = m_pParent ? m_pParent->GetControls() : nullptr;
      pControl->DoPropExchange(item);
    }
    CTKPropExchangeSection option(pPX->GetSection(u"ControlGroupOption"));
    m_pControlGroupOption->DoPropExchange(option);
    CTKPropExchangeSection popup(pPX->GetSection(u"ControlGroupPopup"));
    m_pControlGroupPopup->DoPropExchange(popup);
    // Reading the buttons can overwrite these settings, so they are made temporary again and the
    // pop-up button is tied to this group once more.
    m_pControlGroupOption->SetTemporary(TRUE);
    m_pControlGroupPopup->SetTemporary(TRUE);
    m_pControlGroupPopup->SetGroup(this);
    // The group is still outside any bar: its controls join the bar when
    // the group is inserted.
    m_arrLoaded = std::move(loaded);
    return;
  }
  CTKPropExchangeSection option(pPX->GetSection(u"ControlGroupOption"));
  m_pControlGroupOption->DoPropExchange(option);
  CTKPropExchangeSection popup(pPX->GetSection(u"ControlGroupPopup"));
  m_pControlGroupPopup->DoPropExchange(popup);
}

// Must run after OnGroupAdded, which supplies the anchor for GetBarIndex. The list is emptied
// first, so a second call finds nothing to place. Without a bar the controls are simply released.
void CTKRibbonGroup::TakeLoadedControls() {
  std::vector<CTKRefPtr<CTKControl>> loaded = std::exchange(m_arrLoaded, {});
  for (CTKRefPtr<CTKControl>& pLoaded : loaded) {
    if (!m_pParent) {
      pLoaded.Reset();
      continue;
    }
    // The bar's collection takes the loaded reference; the group adds its own.
    CTKControl* pControl = pLoaded.Detach();
    // Each control goes to the option button's place and pushes it along, which keeps the stored
    // order: with the button at 5 in an empty group, the first control lands at 5 and the second
    // at 6.
    m_pParent->GetControls()->InsertAt(pControl, GetBarIndex(GetCount()));
    InsertControl(pControl, GetCount());
  }
}

void CTKRibbonGroup::ReleaseLoadedControls() {
  // Out of the member before any goes: a release may reach the group again.
  const std::vector<CTKRefPtr<CTKControl>> released = std::exchange(m_arrLoaded, {});
}

#ifndef NDEBUG
// Debug check of the link between group and bar. It returns the first mismatch as text, or an
// empty string when the array and the bar's run agree.
std::string CTKRibbonGroup::CheckInvariants() const {
  if (!m_pParent) return GetCount() == 0 ? "" : "controls without a bar";
  CTKControls* pControls = m_pParent->GetControls();
  if (m_pControlGroupOption->GetControls() != pControls) return "option button outside the bar";
  if (m_pControlGroupPopup->GetControls() != pControls) return "pop-up button outside the bar";
  // The same anchor as in GetBarIndex: an option button at 10 and three controls put the first at
  // 7. The pop-up button's position is not checked, only that it is in the bar.
  const int nFirst = m_pControlGroupOption->GetIndex() - GetCount();
  for (int i = 0; i < GetCount(); ++i) {
    CTKControl* pControl = m_arrControls[i].Get();
    if (pControl->GetRibbonGroup() != this) return "control " + std::to_string(i) + " does not know its group";
    if (pControl->GetControls() != pControls || pControl->GetIndex() != nFirst + i)
      return "control " + std::to_string(i) + " out of place in the bar";
  }
  return "";
}
#endif
