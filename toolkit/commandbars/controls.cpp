/*
 * Keeps the ordered controls of a command bar and makes them from a type, from another control or
 * from a Win32 menu. The creation routes here meet in InsertAt, which puts the control in the
 * array and has the collection renumbered, so that a control's index, collection and parent agree
 * with its place before the bar is told. Removal runs the other way through DetachAt, which gives
 * up the one reference the array holds per control. Controls find or create their shared action
 * through the command bars, so a free-standing list needs SetCommandBars, or the equivalent
 * assignment, before it is filled. Copying, snapshots and comparison pass over temporary controls,
 * so inserted list items do not count as customisation.
 */
#include "toolkit/commandbars/controls.h"

#include <cwctype>

#include "platform/framework/afxwnd.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controlaction.h"
#include "toolkit/commandbars/controlbutton.h"
#include "toolkit/commandbars/controlcustom.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/commandbars/controlgallery.h"
#include "toolkit/commandbars/controllists.h"
#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/commandbars/controlsimple.h"
#include "toolkit/commandbars/controlrecentfiles.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/resourcemanager.h"

// Duplicate creates its result through the runtime class, so the copy of a snapshot is again a
// CTKOriginalControls, with its flag set by the constructor.
IMPLEMENT_DYNCREATE(CTKControls, CCmdTarget)
IMPLEMENT_DYNCREATE(CTKOriginalControls, CTKControls)

namespace {

// The first MDI child window's command: the window list fills it in.
constexpr int kFirstMDIChildId = 0xFF00;
// The tool-bar list's placeholder (the tool bars' context popup's id).
constexpr int kToolBarsListId = 0xE800;
// A menu item's text is read up to this length.
constexpr int kMaxMenuText = 1024;

// Hide flags a navigable control may carry: strictly only a ribbon's
// scrolling, otherwise rarely used items too.
constexpr DWORD kNavigateSkipStrict = kTKHideScroll;
constexpr DWORD kNavigateSkip = kTKHideScroll | kTKHideExpand;

// Both ranges include their ends. Add asks this only before making a new action; an action that
// already exists for a reserved id is still found and used.
bool IsReservedId(int nId) {
  return (nId >= static_cast<int>(kTKFirstReservedId) && nId <= static_cast<int>(kTKLastReservedId)) ||
         (nId >= static_cast<int>(kTKFirstPlaceholderId) && nId <= static_cast<int>(kTKLastPlaceholderId));
}

// The command id written after a tab in a sub-menu's caption ("Tools\t200"):
// leading decimal digits, 0 when there are none or the number is no
// command id.
int ParseCaptionId(const CString& strText) {
  int i = 0;
  while (i < strText.GetLength() && std::iswspace(static_cast<wint_t>(strText[i]))) ++i;
  // Wider than int, and checked against the last action id after every digit, so a long run of
  // digits ends in 0 and cannot overflow. For "200" the value goes 2, 20, 200; text after the
  // digits is ignored.
  long long nValue = 0;
  bool bDigits = false;
  for (; i < strText.GetLength() && strText[i] >= u'0' && strText[i] <= u'9'; ++i) {
    bDigits = true;
    nValue = nValue * 10 + (strText[i] - u'0');
    if (nValue > kTKLastActionId) return 0;
  }
  return bDigits && TKIsActionId(static_cast<int>(nValue)) ? static_cast<int>(nValue) : 0;
}

// The control a type makes: buttons and the three popup kinds are their
// own classes, and a button with a list's reserved id is that list's
// placeholder; the other types are plain controls of that type until their
// classes join the bars. The custom type (7) is made only by the
// application (AddByType), never from a menu.
CTKControl* CreateControlOfType(TKControlType type, int nId) {
  // Null here means that no control can be made, so callers must test the result. AddByType
  // handles Custom before it gets here; a menu item whose owner asks for Custom without supplying
  // a control is dropped.
  if (type == TKControlType::Plain || type == TKControlType::Custom) return nullptr;
  if (type == TKControlType::Button) {
    // The list ids count only for buttons. A popup or edit with the same id gets the ordinary
    // class of its type.
    if (nId == static_cast<int>(TK_ID_WINDOWLIST)) return new CTKControlWindowList();
    if (nId == kToolBarsListId) return new CTKControlToolbars();
    if (nId == static_cast<int>(TK_ID_WORKSPACE_ACTIONS)) return new CTKControlWorkspaceActions();
    return new CTKControlButton();
  }
  if (TKIsPopupType(type)) return CTKControlPopup::CreateControlPopup(type);
  if (type == TKControlType::Edit) return new CTKControlEdit();
  if (type == TKControlType::Label) return new CTKControlLabel();
  if (type == TKControlType::CheckBox) return new CTKControlCheckBox();
  if (type == TKControlType::RadioButton) return new CTKControlRadioButton();
  if (type == TKControlType::ComboBox) return new CTKControlComboBox();
  if (type == TKControlType::Gallery) return new CTKControlGallery();
  auto* pControl = new CTKControl();
  pControl->SetType(type);
  return pControl;
}

// The popup bar of a popup control made from a menu item: the owner's
// (message 10337) or a new one, titled with the caption and filled from the
// item's sub-menu, else from the first sub-menu of the menu resource of the
// id. A resource that does not load leaves the bar empty.
void AttachMenuPopupBar(CTKControlPopup* pPopup, CTKCommandBars* pCommandBars, HWND hwndOwner, HMENU hSubMenu, int nId,
                        const CString& strCaption) {
  const CString strTitle = CTKBarPaintManager::StripMnemonics(strCaption);
  TK_CREATEBAR_REQUEST request;
  request.bPopupBar = TRUE;
  request.strCaption = strTitle;
  request.nID = nId;
  // The owner hands over its reference; a bar of another kind is not used.
  CTKRefPtr<CTKCommandBar> pBar;
  // A nonzero answer means that the owner has put a bar in the request together with a reference,
  // so it is adopted without adding one. If the bar is not a popup bar, the reset below releases
  // that reference and a new bar is made instead.
  if (hwndOwner && ::SendMessage(hwndOwner, TK_CBM_CREATECOMMANDBAR, 0, reinterpret_cast<LPARAM>(&request)) != 0)
    pBar = CTKRefPtr<CTKCommandBar>::Adopt(request.pCommandBar);
  if (pBar && !pBar->IsPopupBar()) pBar.Reset();
  if (!pBar) pBar = CTKRefPtr<CTKCommandBar>::Adopt(CTKPopupBar::CreatePopupBar(pCommandBars));
  pBar->SetTitle(strTitle);
  // Declared outside the if because the sub-menu handle belongs to this menu: the resource has to
  // stay loaded until LoadMenu has read the items.
  CMenu resource;
  if (!hSubMenu && nId > 0 && resource.LoadMenu(static_cast<UINT>(nId)))
    hSubMenu = ::GetSubMenu(resource.GetSafeHmenu(), 0);
  // This recurses: LoadMenu calls AddMenuItem, which comes back here for each nested popup, so a
  // whole menu tree is built depth first.
  if (hSubMenu) pBar->GetControls()->LoadMenu(CMenu::FromHandle(hSubMenu));
  // The control keeps a reference of its own.
  pPopup->SetCommandBar(pBar.Get());
}

}  // namespace

CTKControls::CTKControls() = default;

// Does the work of DetachAt by hand, without the renumbering and without OnControlsChanged, so the
// bar is not called back about a list that is being destroyed. A control that someone else still
// references outlives the list, but with no collection or parent pointer left to it.
CTKControls::~CTKControls() {
  // Permanent controls go too: nothing else holds them.
  for (int i = GetCount() - 1; i >= 0; --i) {
    const auto pControl = CTKRefPtr<CTKControl>::Adopt(m_arrControls[i]);
    m_arrControls.RemoveAt(i);
    pControl->m_pControls = nullptr;
    pControl->ResetAction();
    pControl->SetParent(nullptr);
  }
  SetOriginalControls(nullptr);
}

// Renumbering writes the new parent into each control and tells the new bar. An empty list has
// nothing to pass on, so the bar hears nothing.
void CTKControls::SetParent(CTKCommandBar* pParent) {
  m_pParent = pParent;
  if (GetCount() > 0) RefreshIndexes();
}

CTKCommandBars* CTKControls::GetCommandBars() const { return m_pParent ? m_pParent->GetCommandBars() : m_pCommandBars; }

CWnd* CTKControls::GetNotifyWindow() const {
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (pCommandBars && pCommandBars->GetSite()) return pCommandBars->GetSite();
  return m_pParent ? m_pParent->GetOwnerWindow() : nullptr;
}

CTKControl* CTKControls::InsertAt(CTKControl* pControl, int nIndex) {
  if (!pControl) return nullptr;
  // An index equal to the count is a valid insertion point and appends, as does an index out of
  // range.
  if (nIndex < 0 || nIndex > GetCount()) nIndex = GetCount();
  m_arrControls.InsertAt(nIndex, pControl);
  OnControlAdded(pControl);
  return pControl;
}

CTKControl* CTKControls::Add(CTKControl* pControl, int nId, const CString& strParameter, int nBefore, BOOL bTemporary) {
  if (!pControl) return nullptr;
  pControl->SetParameter(strParameter);
  pControl->SetTemporary(bTemporary);
  // A control that arrives with an action keeps it, and nId is then ignored. Otherwise an existing
  // action is preferred, then a new one if the id allows it, and as a last resort the control
  // carries the bare id.
  if (!pControl->GetAction()) {
    CTKCommandBars* pCommandBars = GetCommandBars();
    CTKControlAction* pAction = pCommandBars ? pCommandBars->FindAction(nId) : nullptr;
    if (!pAction && pCommandBars && pCommandBars->IsActionsEnabled() && TKIsActionId(nId) && !IsReservedId(nId))
      pAction = pCommandBars->CreateAction(nId);
    if (pAction) pControl->SetAction(pAction);
    else pControl->SetID(nId);
  }
  return InsertAt(pControl, nBefore);
}

CTKControl* CTKControls::AddByType(TKControlType type, int nId, const CString& strParameter, int nBefore,
                                   BOOL bTemporary) {
  if (type == TKControlType::Plain) return nullptr;
  // The recent-file placeholder by its own id; a temporary control of that
  // id is a plain button.
  if (type == TKControlType::Button && nId == static_cast<int>(TK_ID_RECENTFILELIST) && !bTemporary)
    return Add(new CTKControlRecentFileList(), nId, strParameter, nBefore, bTemporary);
  CTKControl* pControl = type == TKControlType::Custom ? new CTKControlCustom() : CreateControlOfType(type, nId);
  if (!pControl) return nullptr;
  pControl->SetType(type);
  return Add(pControl, nId, strParameter, nBefore, bTemporary);
}

CTKControl* CTKControls::AddClone(CTKControl* pSource, int nBefore, BOOL bRecursive) {
  if (!pSource) return nullptr;
  // The runtime class yields the same derived class as the source. The clone is inserted before
  // Copy runs, so it already has its collection, parent and command bars while the source's
  // settings are applied.
  auto* pControl = static_cast<CTKControl*>(pSource->GetRuntimeClass()->CreateObject());
  if (!pControl) return nullptr;
  InsertAt(pControl, nBefore);
  pControl->Copy(pSource, bRecursive);
  return pControl;
}

// Works in stages: read the item, let the owner window change the request or supply a control,
// build one if it did not, link it to an action, append it, then announce it. After the first
// message the request's id and caption count, not the menu's.
CTKControl* CTKControls::AddMenuItem(CMenu* pMenu, int nIndex) {
  const HMENU hMenu = pMenu ? pMenu->GetSafeHmenu() : nullptr;
  if (!hMenu) return nullptr;
  const BOOL bSubMenu = ::GetSubMenu(hMenu, nIndex) != nullptr;
  int nId = static_cast<int>(::GetMenuItemID(hMenu, nIndex));
  // Asked by position, and disabled items count too. Without a default item the call gives -1,
  // which matches no index.
  const BOOL bDefault = ::GetMenuDefaultItem(hMenu, TRUE, GMDI_USEDISABLED) == static_cast<UINT>(nIndex);
  if (nId == kFirstMDIChildId) return nullptr;

  CString strCaption;
  CTKResourceManager::GetMenuString(pMenu, static_cast<UINT>(nIndex), &strCaption, MF_BYPOSITION);
  if (strCaption.GetLength() > kMaxMenuText) strCaption = strCaption.Left(kMaxMenuText);
  // Only sub-menus are split at the tab: "Tools\t200" becomes id 200 with the caption "Tools". If
  // no valid id follows the tab, the caption stays whole, and an ordinary item keeps its tab text,
  // such as a shortcut.
  if (bSubMenu) {
    const int nTab = strCaption.Find(u'\t');
    if (nTab >= 0) {
      const int nCaptionId = ParseCaptionId(strCaption.Mid(nTab + 1));
      if (nCaptionId != 0) {
        nId = nCaptionId;
        strCaption = strCaption.Left(nTab);
      }
    }
  }

  TK_CREATECONTROL_REQUEST request;
  request.nID = nId;
  request.nIndex = nIndex;
  request.pMenu = pMenu;
  request.pCommandBar = m_pParent;
  request.strCaption = strCaption;
  request.controlType = bSubMenu ? TKControlType::Popup : TKControlType::Button;
  request.buttonStyle = TKButtonStyle::Automatic;
  CWnd* pOwner = GetNotifyWindow();
  const HWND hwndOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
  if (hwndOwner) ::SendMessage(hwndOwner, TK_CBM_CREATECONTROL, 0, reinterpret_cast<LPARAM>(&request));
  nId = request.nID;
  strCaption = request.strCaption;

  CTKControl* pControl = request.pControl;
  // A control supplied by the owner skips this block, so its type, style, tag and popup bar are
  // the owner's business. It is still linked to an action, appended and announced below.
  if (!pControl) {
    // Has to come before CreateControlOfType, which has no case for the recent files or the object
    // verbs and would make an ordinary control for them.
    pControl = CreateMenuListPlaceholder(request.controlType, nId, strCaption);
    if (!pControl) pControl = CreateControlOfType(request.controlType, nId);
    if (!pControl) return nullptr;
    pControl->SetType(request.controlType);
    pControl->SetStyle(request.buttonStyle);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_DATA;
    if (::GetMenuItemInfoW(hMenu, static_cast<UINT>(nIndex), TRUE, &info)) pControl->SetTag(info.dwItemData);
    // Tests the class made, not the menu item. If the owner turned a plain item into a popup, the
    // sub-menu handle is null and the menu resource of the id is tried instead.
    if (auto* pPopup = dynamic_cast<CTKControlPopup*>(pControl))
      AttachMenuPopupBar(pPopup, GetCommandBars(), hwndOwner, ::GetSubMenu(hMenu, nIndex), nId, strCaption);
  }

  if (!pControl->GetAction()) {
    // Only ids an action can have get one: a sub-menu's id is -1, and an
    // action made for it would never be found again.
    CTKCommandBars* pCommandBars = GetCommandBars();
    CTKControlAction* pAction = pCommandBars ? pCommandBars->FindAction(nId) : nullptr;
    if (!pAction && pCommandBars && pCommandBars->IsActionsEnabled() && TKIsActionId(nId))
      pAction = pCommandBars->CreateAction(nId);
    if (pAction) {
      pControl->SetAction(pAction);
      // The action is shared by the controls of its id, so only an empty caption is filled: the
      // first menu item names the action and later ones do not rename it.
      if (pAction->GetCaption().IsEmpty()) pAction->SetCaption(strCaption);
    } else {
      pControl->SetID(nId);
      pControl->SetCaption(strCaption);
    }
  }
  if (bDefault) pControl->SetDefaultItem(TRUE);
  Append(pControl);
  // The window is checked again because the earlier messages ran owner code that may have
  // destroyed it. The same request goes out once more, now holding the finished control.
  if (hwndOwner && ::IsWindow(hwndOwner)) {
    request.pControl = pControl;
    ::SendMessage(hwndOwner, TK_CBM_CONTROLCREATED, 0, reinterpret_cast<LPARAM>(&request));
  }
  return pControl;
}

// Appends to whatever the list already holds. A separator makes no control; it sets a flag that
// waits for the next control actually made. So two separators in a row start one group, a skipped
// item does not use the flag up, and a trailing separator has no effect.
BOOL CTKControls::LoadMenu(CMenu* pMenu) {
  const HMENU hMenu = pMenu ? pMenu->GetSafeHmenu() : nullptr;
  if (!hMenu) return FALSE;
  BOOL bBeginGroup = FALSE;
  const int nCount = ::GetMenuItemCount(hMenu);
  for (int i = 0; i < nCount; ++i) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE | MIIM_FTYPE;
    ::GetMenuItemInfoW(hMenu, static_cast<UINT>(i), TRUE, &info);
    if ((info.fType & MFT_SEPARATOR) || ::GetMenuItemID(hMenu, i) == 0) {
      bBeginGroup = TRUE;
      continue;
    }
    CTKControl* pControl = AddMenuItem(pMenu, i);
    if (!pControl) continue;
    // Either break starts a new column in a popup; the bar variant also begins a group.
    if (info.fType & (MFT_MENUBARBREAK | MFT_MENUBREAK)) {
      pControl->SetFlags(pControl->GetFlags() | kTKControlFlagWrapRow);
      if (info.fType & MFT_MENUBARBREAK) pControl->SetBeginGroup(TRUE);
    }
    if (bBeginGroup) {
      pControl->SetBeginGroup(TRUE);
      bBeginGroup = FALSE;
    }
    // The menu's checked and grayed states are taken over only by a control without an action; one
    // linked to an action is left as it is.
    if (!pControl->GetAction()) {
      if (info.fState & MFS_CHECKED) pControl->SetChecked(TRUE);
      if (info.fState & MFS_GRAYED) pControl->SetEnabled(FALSE);
    }
  }
  return TRUE;
}

void CTKControls::DetachAt(int nIndex) {
  // Adopting the array's reference keeps the control alive through the notifications below; it is
  // released when the function returns. The index must be valid, as it is not checked here.
  const auto pControl = CTKRefPtr<CTKControl>::Adopt(m_arrControls[nIndex]);
  m_arrControls.RemoveAt(nIndex);
  OnControlRemoved(pControl.Get());
  pControl->SetParent(nullptr);
}

void CTKControls::Remove(CTKControl* pControl) {
  // Ignores a control of another collection, and below also one whose stored index does not lead
  // back to it. Deselection precedes the permanence test, so a permanent control loses its
  // selection but stays in the list.
  if (!pControl || pControl->m_pControls != this) return;
  const int nIndex = pControl->GetIndex();
  if (GetAt(nIndex) != pControl) return;
  if (pControl->GetSelected() && m_pParent) m_pParent->SetSelected(-1);
  if (IsPermanentControl(pControl)) return;
  // The bar's deselection may have run application code.
  if (GetAt(pControl->GetIndex()) == pControl) DetachAt(pControl->GetIndex());
}

void CTKControls::RemoveAt(int nIndex) { Remove(GetAt(nIndex)); }

void CTKControls::RemoveAll() {
  // Runs from the end so that a removal does not shift controls still to be visited. The count is
  // read again each time because DetachAt calls out to the bar, which may change the list.
  for (int i = GetCount() - 1; i >= 0; --i)
    if (i < GetCount() && !IsPermanentControl(m_arrControls[i])) DetachAt(i);
}

void CTKControls::OnControlAdded(CTKControl*) {
  // The controls before the first one out of place keep their index,
  // collection and bar: an append renumbers only what it added, not the
  // whole bar once per control.
  int nFirst = 0;
  // Inserting at 3 into a bar of ten stops the walk at the new control, so 3 to 10 are renumbered;
  // an append touches only the last one. Without a parent bar nothing is skipped and the whole
  // list is rewritten.
  if (m_pParent)
    while (nFirst < GetCount() && m_arrControls[nFirst]->m_nIndex == nFirst &&
           m_arrControls[nFirst]->m_pControls == this && m_arrControls[nFirst]->m_pParent == m_pParent)
      ++nFirst;
  RefreshIndexesFrom(nFirst);
}

void CTKControls::OnControlRemoved(CTKControl* pControl) {
  pControl->m_pControls = nullptr;
  pControl->ResetAction();
  pControl->SetParent(nullptr);
  // Comes last because it closes the gap in the indexes and then tells the bar, which by now finds
  // the control already unlinked.
  RefreshIndexes();
}

void CTKControls::RefreshIndexes() { RefreshIndexesFrom(0); }

void CTKControls::RefreshIndexesFrom(int nFirst) {
  for (int i = nFirst; i < GetCount(); ++i) {
    CTKControl* pControl = m_arrControls[i];
    pControl->m_nIndex = i;
    pControl->m_pControls = this;
    pControl->SetParent(m_pParent);
  }
  // Told once, after the loop, so the bar never looks at a half-renumbered list from here.
  if (m_pParent) m_pParent->OnControlsChanged();
}

// Searches depth first: a control is tested before its own bar, and that bar before the next
// sibling. A control that fails the visibility test still has its bar searched, so a visible match
// below a hidden popup can be returned.
CTKControl* CTKControls::FindControl(TKControlType type, int nId, BOOL bVisible, BOOL bRecursive) const {
  for (int i = 0; i < GetCount(); ++i) {
    CTKControl* pControl = m_arrControls[i];
    if ((type == TKControlType::Plain || pControl->GetType() == type) && (nId == -1 || pControl->GetID() == nId) &&
        (!bVisible || pControl->IsVisible()))
      return pControl;
    if (!bRecursive) continue;
    CTKCommandBar* pBar = pControl->GetCommandBar();
    if (pBar && pBar->GetControls())
      if (CTKControl* pFound = pBar->GetControls()->FindControl(type, nId, bVisible, TRUE)) return pFound;
  }
  return nullptr;
}

CTKControl* CTKControls::FindControl(int nId) const { return FindControl(TKControlType::Plain, nId, FALSE, FALSE); }

CTKControl* CTKControls::HitTest(CPoint point) const {
  for (int i = 0; i < GetCount(); ++i) {
    CTKControl* pControl = m_arrControls[i];
    // PtInRect leaves out the right and bottom edges, so of two controls that share an edge only
    // one is hit. Where rectangles overlap, the lower index wins.
    if (pControl->IsVisible() && pControl->GetRect().PtInRect(point)) return pControl;
  }
  return nullptr;
}

// From the index in the direction, wrapping once past either end; -1 when
// the walk comes back to where it started, wraps a second time, or (from
// -1) runs off the end it walks to.
int CTKControls::GetNext(int nIndex, int nDirection, BOOL bSkipFocus, BOOL bSkipTemporary, BOOL bStrict) const {
  const int nCount = GetCount();
  if (nCount == 0 || nDirection == 0) return -1;
  nDirection = nDirection > 0 ? 1 : -1;
  const DWORD dwSkip = bStrict ? kNavigateSkipStrict : kNavigateSkip;
  bool bWrapped = false;
  // An index of -1 means no current control: going forward the walk starts at 0, going backward at
  // the last control.
  int i = nIndex == -1 && nDirection < 0 ? nCount - 1 : nIndex + nDirection;
  for (;;) {
    if (i < 0 || i >= nCount) {
      // A start inside the list is met again after one wrap: with four controls, from 3 forward
      // the walk tries 0, 1, 2 and stops at 3. A start beyond the list, say 10, is never met, so
      // the second wrap is what ends that loop.
      if (bWrapped || nIndex == -1) return -1;
      bWrapped = true;
      i = i < 0 ? nCount - 1 : 0;
    }
    if (i == nIndex) return -1;
    const CTKControl* pControl = m_arrControls[i];
    if (pControl->IsVisible(dwSkip) && (!bSkipFocus || !(pControl->GetFlags() & kTKControlFlagSkipFocus)) &&
        (!bSkipTemporary || !pControl->IsTemporary()))
      return i;
    i += nDirection;
  }
}

// When not strict, controls hidden only behind the chevron count as well. GetVisibleAt applies the
// same test, so pass both the same bStrict when one bounds the other.
int CTKControls::GetVisibleCount(BOOL bStrict) const {
  int nVisible = 0;
  for (int i = 0; i < GetCount(); ++i)
    if (m_arrControls[i]->IsVisible(bStrict ? 0 : kTKHideWrap)) ++nVisible;
  return nVisible;
}

CTKControl* CTKControls::GetVisibleAt(int nIndex, BOOL bStrict) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (!m_arrControls[i]->IsVisible(bStrict ? 0 : kTKHideWrap)) continue;
    // The index counts visible controls only: with A, a hidden B and C, index 1 gives C. A
    // negative index never reaches 0 and ends in null.
    if (nIndex-- == 0) return m_arrControls[i];
  }
  return nullptr;
}

CTKControl* CTKControls::ChangeControlType(CTKControl* pControl, TKControlType type) {
  if (!pControl || pControl->m_pControls != this) return nullptr;
  if (TKIsPopupType(pControl->GetType()) && TKIsPopupType(type)) {
    pControl->SetType(type);
    return pControl;
  }
  // The new control goes in just after the old one and slides into its place when that is removed:
  // old at 2, new at 3, then new at 2. If the type cannot be made, the old control stays
  // untouched. Callers must go on with the returned pointer, since Remove may free the old
  // control.
  CTKControl* pNew = AddByType(type, 0, CString(), pControl->GetIndex() + 1);
  if (!pNew) return nullptr;
  pNew->Copy(pControl, FALSE);
  // Set again after Copy, so that the requested type has the last word over anything taken from
  // the old control.
  pNew->SetType(type);
  Remove(pControl);
  return pNew;
}

CTKControl* CTKControls::ChangeControlTypeAt(int nIndex, TKControlType type) {
  return ChangeControlType(GetAt(nIndex), type);
}

void CTKControls::Copy(CTKControls* pSource, BOOL bRecursive) {
  // Copying a list onto itself must stop here, as RemoveAll would empty the source before it was
  // read. Permanent controls survive RemoveAll, and the copies are appended after them.
  if (!pSource || pSource == this) return;
  RemoveAll();
  for (int i = 0; i < pSource->GetCount(); ++i) {
    CTKControl* pControl = pSource->GetAt(i);
    if (!pControl->IsTemporary()) AddClone(pControl, -1, bRecursive);
  }
  CTKControls* pOriginal = pSource->GetOriginalControls();
  // Duplicate hands over a reference and SetOriginalControls adopts it. A source without a
  // snapshot clears the one held here.
  SetOriginalControls(pOriginal ? pOriginal->Duplicate(bRecursive) : nullptr);
}

CTKControls* CTKControls::Duplicate(BOOL bRecursive) {
  auto* pControls = static_cast<CTKControls*>(GetRuntimeClass()->CreateObject());
  // Set before any clone is added: the new list has no parent bar, so this is its only way to
  // reach the command bars. The caller owns the returned list.
  pControls->m_pCommandBars = GetCommandBars();
  for (int i = 0; i < GetCount(); ++i)
    if (!m_arrControls[i]->IsTemporary()) pControls->AddClone(m_arrControls[i], -1, bRecursive);
  if (m_pOriginalControls) pControls->SetOriginalControls(m_pOriginalControls->Duplicate(bRecursive));
  return pControls;
}

// Replaces any earlier snapshot, so the present controls become what IsChanged compares against.
// Cloning is recursive, so the contents of popups are recorded too.
void CTKControls::CreateOriginalControls() {
  auto* pOriginal = new CTKOriginalControls();
  pOriginal->m_pCommandBars = GetCommandBars();
  for (int i = 0; i < GetCount(); ++i)
    if (!m_arrControls[i]->IsTemporary()) pOriginal->AddClone(m_arrControls[i], -1, TRUE);
  SetOriginalControls(pOriginal);
}

void CTKControls::SetOriginalControls(CTKControls* pControls) {
  // Adopting the pointer already held would release its reference while the list still relies on
  // it.
  if (pControls == m_pOriginalControls.Get()) return;
  m_pOriginalControls = CTKRefPtr<CTKControls>::Adopt(pControls);
}

// Two cursors move independently past temporary controls, so A, temporary, B equals A, B. Once
// either side runs out, the lists are equal only if the other has run out too. Order matters.
BOOL CTKControls::IsEqual(CTKControls* pOther) const {
  if (!pOther) return FALSE;
  int i = 0, j = 0;
  for (;;) {
    while (i < GetCount() && m_arrControls[i]->IsTemporary()) ++i;
    while (j < pOther->GetCount() && pOther->m_arrControls[j]->IsTemporary()) ++j;
    if (i == GetCount() || j == pOther->GetCount()) return i == GetCount() && j == pOther->GetCount();
    if (!m_arrControls[i]->IsEqual(pOther->m_arrControls[j])) return FALSE;
    ++i;
    ++j;
  }
}

// A list without a snapshot counts as changed.
BOOL CTKControls::IsChanged() const { return !m_pOriginalControls || !IsEqual(m_pOriginalControls.Get()); }

BOOL CTKControls::ShouldSerializeControl(CTKControl* pControl) const { return pControl && !pControl->IsTemporary(); }

#ifndef NDEBUG
// Returns the text of the first broken rule, or an empty string when all hold, and also runs each
// control's own check. Comparing every pair for duplicates is quadratic, which is affordable
// because this exists only in debug builds.
std::string CTKControls::CheckInvariants() const {
  for (int i = 0; i < GetCount(); ++i) {
    const CTKControl* pControl = m_arrControls[i];
    if (pControl->GetIndex() != i) return "a control's index is stale";
    if (pControl->GetControls() != this) return "a control of another collection";
    if (pControl->GetParent() != m_pParent) return "a control's parent is not the collection's";
    for (int j = 0; j < i; ++j)
      if (m_arrControls[j] == pControl) return "a control held twice";
    std::string strControl = pControl->CheckInvariants();
    if (!strControl.empty()) return strControl;
  }
  return {};
}
#endif
