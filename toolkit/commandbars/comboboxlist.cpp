#include "toolkit/commandbars/combobox.h"

#include "toolkit/common/propexchangeschema.h"

IMPLEMENT_SERIAL(CTKControlComboBoxPopupBar, CTKPopupBar, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKControlComboBoxList, CTKControlComboBoxPopupBar, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

CTKControlComboBoxPopupBar::CTKControlComboBoxPopupBar() {
  m_bMouseLockExempt = TRUE;
  m_bHideCaret = FALSE;
}
CTKControlComboBoxPopupBar::~CTKControlComboBoxPopupBar() = default;
int CTKControlComboBoxPopupBar::GetCurSel() { return -1; }
int CTKControlComboBoxPopupBar::FindString(int, const CString&) { return -1; }
int CTKControlComboBoxPopupBar::FindStringExact(int, const CString&) { return -1; }
int CTKControlComboBoxPopupBar::SetTopIndex(int) { return -1; }
void CTKControlComboBoxPopupBar::SetCurSel(int) {}
void CTKControlComboBoxPopupBar::GetText(int, CString&) {}
int CTKControlComboBoxPopupBar::ProcessKey(CTKControlComboBox*, UINT, LPARAM) { return 0; }
BOOL CTKControlComboBoxPopupBar::Popup(CTKControl* pControlPopup, BOOL bSelectFirst) {
  return CTKPopupBar::Popup(pControlPopup, bSelectFirst);
}
BOOL CTKControlComboBoxPopupBar::SetTrackingMode(TKTrackingMode mode, BOOL bSelectFirst, BOOL bKeyboard) {
  return CTKPopupBar::SetTrackingMode(mode, bSelectFirst, bKeyboard);
}
int CTKControlComboBoxPopupBar::OnHookKeyDown(UINT nChar, LPARAM lParam) {
  return CTKPopupBar::OnHookKeyDown(nChar, lParam);
}
BOOL CTKControlComboBoxPopupBar::ApplyKey(CTKControlComboBox*, UINT, LPARAM) { return FALSE; }

CTKControlComboBoxList::CTKControlComboBoxList() {
  m_nMRUWidth = 0;
  m_dwStyle = 0;
  m_barPosition = TKBarPosition::List;
  m_bCustomizable = FALSE;
}
CTKControlComboBoxList::~CTKControlComboBoxList() = default;
CTKControlComboBoxList* CTKControlComboBoxList::CreateComboBoxList(CTKCommandBars* pCommandBars) {
  auto* pList = new CTKControlComboBoxList();
  pList->SetCommandBars(pCommandBars);
  return pList;
}
int CTKControlComboBoxList::GetCurSel() { return -1; }
int CTKControlComboBoxList::FindString(int, const CString&) { return -1; }
int CTKControlComboBoxList::FindStringExact(int, const CString&) { return -1; }
int CTKControlComboBoxList::SetTopIndex(int) { return -1; }
void CTKControlComboBoxList::SetCurSel(int) {}
void CTKControlComboBoxList::GetText(int, CString&) {}
int CTKControlComboBoxList::ProcessKey(CTKControlComboBox*, UINT, LPARAM) { return 0; }
BOOL CTKControlComboBoxList::CreateListBox() { return FALSE; }
void CTKControlComboBoxList::DrawItem(LPDRAWITEMSTRUCT) {}
void CTKControlComboBoxList::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CTKControlComboBoxList::AddString(const CString&, DWORD_PTR) { return -1; }
int CTKControlComboBoxList::GetCount() const { return 0; }
void CTKControlComboBoxList::ResetContent() {}
BOOL CTKControlComboBoxList::Popup(CTKControl*, BOOL) { return FALSE; }
BOOL CTKControlComboBoxList::SetTrackingMode(TKTrackingMode mode, BOOL bSelectFirst, BOOL bKeyboard) {
  return CTKControlComboBoxPopupBar::SetTrackingMode(mode, bSelectFirst, bKeyboard);
}
int CTKControlComboBoxList::HandleHookedMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam,
                                                LRESULT& lResult) {
  return CTKControlComboBoxPopupBar::HandleHookedMessage(hWnd, nMessage, wParam, lParam, lResult);
}
void CTKControlComboBoxList::DoPropExchange(CTKPropExchange* pPX) { CTKControlComboBoxPopupBar::DoPropExchange(pPX); }
void CTKControlComboBoxList::Copy(CTKCommandBar* pSource, BOOL bRecursive) {
  CTKControlComboBoxPopupBar::Copy(pSource, bRecursive);
}
CTKPopupBar* CTKControlComboBoxList::Clone(BOOL bRecursive) {
  auto* pClone = new CTKControlComboBoxList();
  pClone->Copy(this, bRecursive);
  return pClone;
}
int CTKControlComboBoxList::OnHookKeyDown(UINT nChar, LPARAM lParam) {
  return CTKControlComboBoxPopupBar::OnHookKeyDown(nChar, lParam);
}
LRESULT CTKControlComboBoxList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return CTKControlComboBoxPopupBar::WindowProc(message, wParam, lParam);
}
BOOL CTKControlComboBoxList::ApplyKey(CTKControlComboBox*, UINT, LPARAM) { return FALSE; }
void CTKControlComboBoxList::PaintList() {}
void CTKControlComboBoxList::PaintFrame() {}
