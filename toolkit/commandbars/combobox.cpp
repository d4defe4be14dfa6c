#include "toolkit/commandbars/combobox.h"

#include "toolkit/commandbars/autocompletewnd.h"
#include "toolkit/common/propexchangeschema.h"

IMPLEMENT_SERIAL(CTKControlComboBox, CTKControlPopup, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

CTKControlComboBox::CTKControlComboBox(CTKCommandBars* pCommandBars) {
  m_controlType = TKControlType::ComboBox;
  m_nWidth = kDefaultWidth;
  CTKControlComboBoxList* pList = CTKControlComboBoxList::CreateComboBoxList(pCommandBars);
  SetCommandBar(pList);
  pList->InternalRelease();
}

CTKControlComboBox::~CTKControlComboBox() {
  delete m_pAutoComplete;
  delete m_pEdit;
}

void CTKControlComboBox::SetDropDownStyle(BOOL bDropDown) { m_bDropDown = bDropDown; }
void CTKControlComboBox::SetShellAutoComplete(DWORD dwFlags) { m_dwShellAutoCompleteFlags = dwFlags; }
void CTKControlComboBox::SetTextLimit(int nLimit) { m_nTextLimit = nLimit; }
CTKControlComboBoxPopupBar* CTKControlComboBox::GetDropDown() const {
  return dynamic_cast<CTKControlComboBoxPopupBar*>(m_pCommandBar);
}
CTKControlComboBoxPopupBar* CTKControlComboBox::GetListLikeDropDown() const {
  CTKControlComboBoxPopupBar* pDropDown = GetDropDown();
  return pDropDown && pDropDown->IsListLike() ? pDropDown : nullptr;
}
int CTKControlComboBox::GetCurSel() const { return m_nOwnSel; }
void CTKControlComboBox::SetCurSel(int nIndex) { m_nOwnSel = nIndex; }
int CTKControlComboBox::GetListIconId() const { return -1; }
CString CTKControlComboBox::GetRawText() { return m_strText; }
void CTKControlComboBox::SetRawText(const CString& strText) { m_strText = strText; }
CString CTKControlComboBox::GetEditText() { return m_strText; }
void CTKControlComboBox::SetEditText(const CString& strText) { m_strText = strText; }
CString CTKControlComboBox::GetEditHint() const { return m_strEditHint; }
void CTKControlComboBox::SetEditHint(const CString& strHint) { m_strEditHint = strHint; }
CString CTKControlComboBox::GetListBoxText() { return CString(); }
TKEditCharFormat CTKControlComboBox::GetCharFormat() { return TKEditCharFormat{}; }
void CTKControlComboBox::DrawEditText(CDC*, CRect) {}
void CTKControlComboBox::OnEditChanged() {}
void CTKControlComboBox::OnSelChanged() {}
void CTKControlComboBox::OnSetFocus(HWND) {}
void CTKControlComboBox::OnKillFocus() {}
void CTKControlComboBox::AddEditIconWidth(CRect&) const {}
void CTKControlComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CTKControlComboBox::SyncListToText() {}
void CTKControlComboBox::OnTextChangedInWindow() {}
void CTKControlComboBox::OnEditWindowDestroyed() {}
HBRUSH CTKControlComboBox::GetFieldBrush(CDC*) { return nullptr; }
CSize CTKControlComboBox::GetSize(CDC* pDC) { return CTKControlPopup::GetSize(pDC); }
void CTKControlComboBox::Draw(CDC* pDC) { CTKControlPopup::Draw(pDC); }
void CTKControlComboBox::OnEnabledChanged() {}
void CTKControlComboBox::SetFocused(BOOL bFocused) { m_bFocused = bFocused; }
void CTKControlComboBox::SetRect(CRect rcControl) { m_rcControl = rcControl; }
BOOL CTKControlComboBox::IsCaptionVisible() { return FALSE; }
BOOL CTKControlComboBox::IsEqual(CTKControl* pOther) { return CTKControlPopup::IsEqual(pOther); }
void CTKControlComboBox::SetHideFlags(DWORD dwFlags) { m_dwHideFlags = dwFlags; }
void CTKControlComboBox::OnExecute() { CTKControlPopup::OnExecute(); }
void CTKControlComboBox::Execute() { SetFocused(TRUE); }
void CTKControlComboBox::DoPropExchange(CTKPropExchange* pPX) { CTKControlPopup::DoPropExchange(pPX); }
void CTKControlComboBox::Copy(CTKControl* pSource, BOOL bRecursive) { CTKControlPopup::Copy(pSource, bRecursive); }
void CTKControlComboBox::OnClick(BOOL bKeyboard, CPoint pt) { CTKControlPopup::OnClick(bKeyboard, pt); }
int CTKControlComboBox::OnHookKeyDown(UINT, LPARAM) { return 0; }
BOOL CTKControlComboBox::OnHookMouseWheel(UINT, short, CPoint) { return FALSE; }
void CTKControlComboBox::SetParent(CTKCommandBar* pParent) { CTKControlPopup::SetParent(pParent); }
BOOL CTKControlComboBox::SetPopuped(BOOL bPopuped) { return CTKControlPopup::SetPopuped(bPopuped); }
void CTKControlComboBox::OnMouseMove(CPoint point) { CTKControlPopup::OnMouseMove(point); }
BOOL CTKControlComboBox::SetSelected(int nSelected) { return CTKControlPopup::SetSelected(nSelected); }
void CTKControlComboBox::ResetAction() { CTKControlPopup::ResetAction(); }
void CTKControlComboBox::OnActionChanged(int nProperty) { CTKControlPopup::OnActionChanged(nProperty); }
void CTKControlComboBox::OnActionChanging(int nProperty) { CTKControlPopup::OnActionChanging(nProperty); }
CTKControl* CTKControlComboBox::Clone(BOOL bRecursive) {
  auto* pClone = new CTKControlComboBox();
  pClone->Copy(this, bRecursive);
  return pClone;
}
void CTKControlComboBox::SetRawTextInternal(const CString& strText, BOOL bHint) {
  m_strText = strText;
  m_bHintShown = bHint;
}
void CTKControlComboBox::DestroyEditWindow() {}
void CTKControlComboBox::UpdateEditWindowVisibility() {}
void CTKControlComboBox::LeaveInput() {}
CRect CTKControlComboBox::GetEditWindowRect() const { return CRect(); }
CRect CTKControlComboBox::GetDropDownButtonRect() const { return CRect(); }
BOOL CTKControlComboBox::EditHasFocus() const { return FALSE; }
