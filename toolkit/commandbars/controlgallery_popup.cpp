/*
 * Answers a combo box's list calls from the gallery that is control 0 of its drop-down bar, with
 * -1 or an empty text when that control is not a gallery. Tracking, keys and mouse releases run
 * the other way, from the bar to the owning combo, which is told of opening, closing and the
 * choice. Those calls can run handlers that let go of the bar or the combo, so references to them
 * are held across the calls.
 */
#include "toolkit/commandbars/controlgallery_popup.h"

#include "toolkit/commandbars/commandbarsinternal.h"
#include "toolkit/commandbars/controlgallery.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/refptr.h"

IMPLEMENT_SERIAL(CTKControlComboBoxGalleryPopupBar, CTKControlComboBoxPopupBar, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

CTKControlComboBoxGalleryPopupBar::CTKControlComboBoxGalleryPopupBar() = default;

CTKControlComboBoxGalleryPopupBar::~CTKControlComboBoxGalleryPopupBar() = default;

CTKControlComboBoxGalleryPopupBar* CTKControlComboBoxGalleryPopupBar::CreateComboBoxGalleryPopupBar(
    CTKCommandBars* pCommandBars) {
  auto* pBar = new CTKControlComboBoxGalleryPopupBar();
  pBar->SetCommandBars(pCommandBars);
  return pBar;
}

CTKControlGallery* CTKControlComboBoxGalleryPopupBar::GetGallery() const {
  return dynamic_cast<CTKControlGallery*>(GetControl(0));
}

int CTKControlComboBoxGalleryPopupBar::GetCurSel() {
  CTKControlGallery* pGallery = GetGallery();
  return pGallery ? pGallery->GetSelectedItem() : -1;
}

int CTKControlComboBoxGalleryPopupBar::FindString(int nStartAfter, const CString& strText) {
  CTKControlGallery* pGallery = GetGallery();
  return pGallery ? pGallery->FindItem(nStartAfter, strText, FALSE) : -1;
}

int CTKControlComboBoxGalleryPopupBar::FindStringExact(int nStartAfter, const CString& strText) {
  CTKControlGallery* pGallery = GetGallery();
  return pGallery ? pGallery->FindItem(nStartAfter, strText, TRUE) : -1;
}

int CTKControlComboBoxGalleryPopupBar::SetTopIndex(int nIndex) {
  CTKControlGallery* pGallery = GetGallery();
  return pGallery ? pGallery->SetTopIndex(nIndex) : -1;
}

void CTKControlComboBoxGalleryPopupBar::SetCurSel(int nIndex) {
  if (CTKControlGallery* pGallery = GetGallery()) pGallery->SetSelectedItem(nIndex);
}

void CTKControlComboBoxGalleryPopupBar::GetText(int nIndex, CString& strText) {
  CTKControlGallery* pGallery = GetGallery();
  strText = pGallery ? pGallery->GetItemText(nIndex) : CString();
}

BOOL CTKControlComboBoxGalleryPopupBar::SetTrackingMode(TKTrackingMode mode, BOOL bSelectFirst, BOOL bKeyboard) {
  // The owner's handlers may let the drop-down go.
  const CTKRefPtr<CTKCommandBar> hold(this);
  // If the base refuses the change, the owner is not notified.
  if (!CTKControlComboBoxPopupBar::SetTrackingMode(mode, bSelectFirst, bKeyboard)) return FALSE;
  CTKControlComboBox* pOwner = m_pOwner;
  if (mode == TKTrackingMode::Off) {
    if (pOwner) pOwner->NotifySite(CTKControlComboBox::kNotifyCloseUp);
    return TRUE;
  }
  // The order matters: the gallery becomes the bar's selected control, the owner matches the list
  // to its text, and only then is the drop-down announced. Handlers of that notice therefore find
  // the list already in step.
  if (CTKControlGallery* pGallery = GetGallery()) SetSelected(pGallery->GetIndex(), kTKSelectedKeyboard);
  if (pOwner) {
    const CTKRefPtr<CTKControl> holdOwner(pOwner);
    pOwner->SyncListToText();
    pOwner->NotifySite(CTKControlComboBox::kNotifyDropDown);
  }
  return TRUE;
}

int CTKControlComboBoxGalleryPopupBar::OnHookKeyDown(UINT nChar, LPARAM lParam) {
  CTKControlComboBox* pOwner = m_pOwner;
  if (!pOwner) return CTKControlComboBoxPopupBar::OnHookKeyDown(nChar, lParam);
  // Executing or closing from a key may drop the last other reference to the bar or the combo, so
  // both are kept until the key is answered.
  const CTKRefPtr<CTKCommandBar> hold(this);
  const CTKRefPtr<CTKControl> holdOwner(pOwner);
  // An input-method composition in the field keeps every key for the list.
  if (CTKControlComboBoxEditCtrl* pEdit = pOwner->GetEditCtrl(); pEdit && pEdit->IsComposing())
    return ProcessKey(pOwner, nChar, lParam);
  switch (nChar) {
    case VK_ESCAPE:
      // The focused field closes its own drop-down.
      if (pOwner->IsFocused()) return kTKKeyRefused;
      // Calls the popup bar's handling directly, passing over that of the combo's drop-down class.
      return CTKPopupBar::OnHookKeyDown(nChar, lParam);
    case VK_TAB:
      return kTKKeyRefused;
    case VK_RETURN: {
      CTKControlGallery* pGallery = GetGallery();
      // Executes only while the gallery is the bar's selected control, but the key counts as taken
      // either way.
      if (pGallery && m_nSelected == pGallery->GetIndex()) pOwner->OnExecute();
      return kTKKeyTaken;
    }
    default:
      return ProcessKey(pOwner, nChar, lParam);
  }
}

LRESULT CTKControlComboBoxGalleryPopupBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONUP && m_pOwner) {
    CTKControlGallery* pGallery = GetGallery();
    // These macros keep the sign, which matters because captured mouse messages can carry negative
    // coordinates.
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    if (pGallery && pGallery->IsVisible() && pGallery->GetRect().PtInRect(point)) {
      const CTKRefPtr<CTKCommandBar> hold(this);
      CTKControlComboBox* pOwner = m_pOwner;
      const CTKRefPtr<CTKControl> holdOwner(pOwner);
      // The owner hears of the selection change before it executes. Returning 0 afterwards keeps
      // the base from handling the same release again.
      pOwner->OnSelChanged();
      pOwner->OnExecute();
      return 0;
    }
  }
  return CTKControlComboBoxPopupBar::WindowProc(message, wParam, lParam);
}

CTKPopupBar* CTKControlComboBoxGalleryPopupBar::Clone(BOOL bRecursive) {
  auto* pClone = CreateComboBoxGalleryPopupBar(GetCommandBars());
  pClone->Copy(this, bRecursive);
  return pClone;
}
