/*
 * Holds each command's shared values and pushes their changes to the controls linked to it.
 * Linking blanks the control's own texts and sets its states to the follow values, so its getters
 * fall through to the action. Most setters return early on an equal value, store the new one, then
 * walk the linked controls to redraw them or lay out their bars again. The list stays sorted by
 * id, because both lookup and insertion halve the range. It owns a reference to each action, while
 * an action's pointers to its controls are plain and must be unlinked before it goes.
 */
#include "toolkit/commandbars/controlaction.h"

#include <utility>

#include "platform/base/exceptions.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsinternal.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controlgalleryitems.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/resourcemanager.h"

// Text without a line break serves as both description and tooltip. Otherwise up to four parts are
// cut in order: "Save the file\nSave" gives description "Save the file", tooltip "Save" and two
// empty parts. The fourth part takes all the remaining text, further line breaks included.
PromptParts SplitPrompt(const CString& strPrompt) {
  PromptParts parts;
  if (strPrompt.Find(u'\n') < 0) {
    parts.part[0] = parts.part[1] = strPrompt;
    return parts;
  }
  int nStart = 0;
  for (int i = 0; i < 4 && nStart <= strPrompt.GetLength(); ++i) {
    int nEnd = strPrompt.Find(u'\n', nStart);
    if (nEnd < 0 || i == 3) nEnd = strPrompt.GetLength();
    parts.part[i] = strPrompt.Mid(nStart, nEnd - nStart);
    nStart = nEnd + 1;
  }
  return parts;
}

CTKControlAction::CTKControlAction(CTKControlActions* pActions) : m_pActions(pActions) {}

CTKControlAction::~CTKControlAction() {
  RemoveAllControls();
  SetGalleryItems(nullptr);
}

void CTKControlAction::SetGalleryItems(CTKControlGalleryItems* pItems) {
  // Going on with the same object would release it while the field still points to it.
  if (pItems == m_pGalleryItems) return;
  // The old reference is released when pOld leaves scope, after the field already holds the new
  // items.
  const auto pOld = CTKRefPtr<CTKControlGalleryItems>::Adopt(m_pGalleryItems);
  m_pGalleryItems = pItems;
}

CTKCommandBars* CTKControlAction::GetCommandBars() const { return m_pActions ? m_pActions->GetCommandBars() : nullptr; }

BOOL CTKControlAction::GetEnabled() const {
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (pCommandBars && pCommandBars->IsCustomizeMode()) return TRUE;
  return m_bEnabled;
}

void CTKControlAction::SetEnabled(BOOL bEnabled) {
  // The test uses the field, not GetEnabled(), which answers TRUE throughout customising. A change
  // made in that mode is therefore kept and shows once the mode ends.
  if (bEnabled == m_bEnabled) return;
  m_bEnabled = bEnabled;
  for (int i = 0; i < GetControlCount(); ++i) {
    m_arrControls[i]->OnActionChanged(static_cast<int>(TKActionProperty::Enabled));
    m_arrControls[i]->RedrawParent(TRUE);
  }
}

void CTKControlAction::SetChecked(int nChecked) {
  if (nChecked == m_nChecked) return;
  m_nChecked = nChecked;
  for (int i = 0; i < GetControlCount(); ++i) m_arrControls[i]->RedrawParent(TRUE);
}

void CTKControlAction::SetVisible(BOOL bVisible) {
  if (bVisible == m_bVisible) return;
  m_bVisible = bVisible;
  // Hiding or showing changes the room the bar needs, so a redraw alone would not do.
  for (int i = 0; i < GetControlCount(); ++i) m_arrControls[i]->DelayLayout();
}

void CTKControlAction::SetCaption(const CString& strCaption) {
  CString strText(strCaption);
  // The cut comes before the comparison: with the caption "Open", setting "Open\tCtrl+O" changes
  // nothing and announces nothing.
  const int nTab = strText.Find(u'\t');
  if (nTab >= 0) strText = strText.Left(nTab);
  if (strText == m_strCaption) return;
  // Controls hear of the change while GetCaption() still returns the old text; NotifyChanged
  // follows once the new one is stored.
  for (int i = 0; i < GetControlCount(); ++i)
    m_arrControls[i]->OnActionChanging(static_cast<int>(TKActionProperty::Caption));
  m_strCaption = strText;
  NotifyChanged(TKActionProperty::Caption, TRUE);
}

void CTKControlAction::NotifyChanged(TKActionProperty property, BOOL bLayout) {
  for (int i = 0; i < GetControlCount(); ++i) {
    CTKControl* pControl = m_arrControls[i];
    pControl->OnActionChanged(static_cast<int>(property));
    if (bLayout) pControl->DelayLayout();
  }
}

void CTKControlAction::SetPrompt(const CString& strPrompt) {
  // An id without a prompt must not wipe the description and tooltip, which the lines below
  // overwrite unconditionally.
  if (strPrompt.IsEmpty()) return;
  // The parts are moved in: every command's prompt passes through here.
  PromptParts parts = SplitPrompt(strPrompt);
  m_strDescriptionText = std::move(parts.part[0]);
  m_strTooltipText = std::move(parts.part[1]);
  // The field is written directly, so unlike SetCaption this tells no linked control and lays out
  // no bar.
  if (m_strCaption.IsEmpty()) m_strCaption = std::move(parts.part[2]);
  if (m_strKeyboardTip.IsEmpty()) m_strKeyboardTip = std::move(parts.part[3]);
}

void CTKControlAction::AddControl(CTKControl* pControl) {
  if (!pControl) return;
  for (int i = 0; i < GetControlCount(); ++i)
    if (m_arrControls[i] == pControl) return;
  // This must precede the assignments below: the former action's RemoveControl sets enabled to 1
  // and checked to 0, which would undo the follow values.
  if (pControl->m_pAction && pControl->m_pAction != this) pControl->m_pAction->RemoveControl(pControl);
  m_arrControls.Add(pControl);
  pControl->m_pAction = this;
  pControl->m_bEnabled = kTKEnabledFollowAction;
  pControl->m_bChecked = kTKCheckedFollowAction;
  pControl->m_nId = m_nId;
  // A caption of its own would win over the action's. The custom caption is left alone, so it
  // still shows in place of the shared one.
  pControl->m_strCaption.Empty();
  pControl->m_strTooltipText.Empty();
  pControl->m_strDescriptionText.Empty();
  pControl->m_strCategory.Empty();
  pControl->m_strShortcutText.Empty();
  pControl->m_strKeyboardTip.Empty();
}

void CTKControlAction::RemoveControl(CTKControl* pControl) {
  for (int i = 0; i < GetControlCount(); ++i) {
    if (m_arrControls[i] != pControl) continue;
    m_arrControls.RemoveAt(i);
    // The link is cleared only if it still leads here; a control already linked to another action
    // keeps that link.
    if (pControl->m_pAction == this) pControl->m_pAction = nullptr;
    // With no action left to follow, the states need values of their own.
    pControl->m_bEnabled = 1;
    pControl->m_bChecked = 0;
    return;
  }
}

void CTKControlAction::RemoveAllControls() {
  while (GetControlCount() > 0) {
    CTKControl* pControl = m_arrControls[0];
    // The virtual SetAction lets the control take part in its unlinking. The loop ends because
    // each pass takes the first entry out of the array.
    if (pControl->m_pAction == this) pControl->SetAction(nullptr);
    else RemoveControl(pControl);
  }
}

CTKControl* CTKControlAction::GetControl(int nIndex) const {
  return nIndex >= 0 && nIndex < GetControlCount() ? m_arrControls[nIndex] : nullptr;
}

// ---- the list ----

CTKControlActions::~CTKControlActions() { RemoveAll(); }

CTKControlAction* CTKControlActions::GetAt(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) AfxThrowInvalidArgException();
  return m_arrActions[nIndex].Get();
}

CTKControlAction* CTKControlActions::FindAction(int nId) const {
  if (!TKIsActionId(nId)) return nullptr;
  // The first of equal ids: the lowest index whose id is not below nId.
  int nLow = 0, nHigh = GetCount();
  // Ids below nLow are smaller than nId, and those from nHigh on are not. Finding 20 in 10, 20,
  // 20, 30 tries index 2, then 1, then 0, and ends at index 1, the first 20.
  while (nLow < nHigh) {
    const int nMiddle = nLow + (nHigh - nLow) / 2;
    if (m_arrActions[nMiddle]->GetID() < nId) nLow = nMiddle + 1;
    else nHigh = nMiddle;
  }
  return nLow < GetCount() && m_arrActions[nLow]->GetID() == nId ? m_arrActions[nLow].Get() : nullptr;
}

CTKControlAction* CTKControlActions::CreateAction(int nId) {
  // An action FindAction could never find again would pile up unseen.
  if (!TKIsActionId(nId)) return nullptr;
  if (CTKControlAction* pAction = FindAction(nId)) return pAction;
  // The string resource is read only once the lookup has failed.
  return AddNewAction(nId, GetResourceManager()->LoadIdString(nId));
}

CTKControlAction* CTKControlActions::CreateAction(int nId, const CString& strPrompt) {
  if (!TKIsActionId(nId)) return nullptr;
  if (CTKControlAction* pAction = FindAction(nId)) return pAction;
  return AddNewAction(nId, strPrompt);
}

CTKControlAction* CTKControlActions::AddNewAction(int nId, const CString& strPrompt) {
  auto* pAction = new CTKControlAction(this);
  // The id must be set before Insert, which places the action by it. The returned pointer is
  // borrowed, as the list takes over the reference from new.
  pAction->m_nId = nId;
  pAction->SetPrompt(strPrompt);
  Insert(pAction);
  return pAction;
}

void CTKControlActions::Insert(CTKControlAction* pAction) {
  if (!pAction) return;
  pAction->m_pActions = this;
  // After every action of a lower or equal id, found by halves as
  // FindAction does: a bar's build inserts an action per command.
  int nLow = 0, nHigh = GetCount();
  while (nLow < nHigh) {
    const int nMiddle = nLow + (nHigh - nLow) / 2;
    // Equal ids also move the search right: adding 20 to 10, 20, 20, 30 lands at index 3.
    // FindAction therefore goes on returning the earlier action.
    if (m_arrActions[nMiddle]->GetID() <= pAction->GetID()) nLow = nMiddle + 1;
    else nHigh = nMiddle;
  }
  m_arrActions.InsertAt(nLow, CTKRefPtr<CTKControlAction>::Adopt(pAction));
}

void CTKControlActions::RemoveAll() {
  for (int i = 0; i < GetCount(); ++i) {
    // Controls are unlinked before the reference goes, as releasing it may destroy the action.
    // Emptied slots stay in the array until the loop is over, so the indexes hold.
    m_arrActions[i]->RemoveAllControls();
    m_arrActions[i].Reset();
  }
  m_arrActions.RemoveAll();
}

#ifndef NDEBUG
// Returns an empty string when all holds, else the first breach found. Equal ids count as ordered.
std::string CTKControlActions::CheckInvariants() const {
  for (int i = 0; i < GetCount(); ++i) {
    const CTKControlAction* pAction = m_arrActions[i].Get();
    if (i > 0 && m_arrActions[i - 1]->GetID() > pAction->GetID()) return "actions out of id order";
    if (pAction->m_pActions != this) return "an action of another list";
    for (int j = 0; j < pAction->GetControlCount(); ++j)
      if (pAction->GetControl(j)->GetAction() != pAction) return "a linked control that does not link back";
  }
  return {};
}
#endif
