/*
 * Builds and searches the list of choices, and the set of in-place buttons, that a report cell
 * offers while it is edited. The list object is created by the constructor and released last by
 * the destructor, so the methods that add or look up choices use it without a null check.
 * Ownership differs between the two: choices are reference counted and held by the list, while
 * buttons are raw pointers that the destructor deletes. Pointers returned from the add, find and
 * get methods are therefore borrowed, and a caller must not delete them.
 */
#include "toolkit/report/reportitemeditoptions.h"

#include "toolkit/report/reportinplacebutton.h"

CTKReportRecordItemConstraint* CTKReportRecordItemConstraints::GetAt(int nIndex) const {
  // The signed test has to come before the cast, because -1 cast to size_t would become a huge
  // index.
  if (nIndex < 0 || nIndex >= GetCount()) return nullptr;
  return m_arrConstraints[static_cast<size_t>(nIndex)].Get();
}

// This drops the list's own references, so a choice that is also referenced elsewhere outlives the
// list.
void CTKReportRecordItemConstraints::RemoveAll() {
  // The last constraint goes first.
  while (!m_arrConstraints.empty()) m_arrConstraints.pop_back();
}

CTKReportRecordItemEditOptions::CTKReportRecordItemEditOptions() : m_pConstraints(CTKRefPtr<CTKReportRecordItemConstraints>::Adopt(new CTKReportRecordItemConstraints)) {}

CTKReportRecordItemEditOptions::~CTKReportRecordItemEditOptions() {
  for (INT_PTR i = 0; i < m_arrInplaceButtons.GetSize(); ++i) {
    CTKReportInplaceButton* button = m_arrInplaceButtons[i];
    if (!button) continue;
    // The window is destroyed while the button object is still whole, so messages sent during its
    // destruction reach a live object.
    if (button->m_hWnd) button->DestroyWindow();
    delete button;
  }
  m_arrInplaceButtons.RemoveAll();
  m_pConstraints.Reset();
}

CTKReportRecordItemConstraint* CTKReportRecordItemEditOptions::AddConstraint(LPCTSTR lpszConstraint, DWORD_PTR dwData) {
  auto* constraint = new CTKReportRecordItemConstraint;
  constraint->m_strConstraint = lpszConstraint ? lpszConstraint : u"";
  constraint->m_dwData = dwData;
  // The count is read before the append, so it equals the position the choice is about to take:
  // with two choices present, the third gets index 2.
  constraint->m_nIndex = m_pConstraints->GetCount();
  m_pConstraints->m_arrConstraints.push_back(CTKRefPtr<CTKReportRecordItemConstraint>::Adopt(constraint));
  return constraint;
}

CTKReportRecordItemConstraint* CTKReportRecordItemEditOptions::FindConstraint(DWORD_PTR dwData) const {
  for (int i = 0; i < m_pConstraints->GetCount(); ++i) {
    CTKReportRecordItemConstraint* constraint = m_pConstraints->GetAt(i);
    if (constraint && constraint->m_dwData == dwData) return constraint;
  }
  return nullptr;
}

CTKReportRecordItemConstraint* CTKReportRecordItemEditOptions::FindConstraintByCaption(LPCTSTR lpszConstraint) const {
  if (!lpszConstraint) return nullptr;
  for (int i = 0; i < m_pConstraints->GetCount(); ++i) {
    CTKReportRecordItemConstraint* constraint = m_pConstraints->GetAt(i);
    // Compare distinguishes case, so "red" does not find a choice captioned "Red".
    if (constraint && constraint->m_strConstraint.Compare(lpszConstraint) == 0) return constraint;
  }
  return nullptr;
}

CTKReportInplaceButton* CTKReportRecordItemEditOptions::AddComboButton(BOOL bInside) {
  auto* button = new CTKReportInplaceButton(kTKReportComboButton);
  button->m_bInsideCellButton = bInside;
  m_arrInplaceButtons.Add(button);
  return button;
}

CTKReportInplaceButton* CTKReportRecordItemEditOptions::AddExpandButton(BOOL bInside) {
  auto* button = new CTKReportInplaceButton(kTKReportExpandButton);
  button->m_bInsideCellButton = bInside;
  m_arrInplaceButtons.Add(button);
  return button;
}

CTKReportInplaceButton* CTKReportRecordItemEditOptions::AddSpinButton(BOOL bInside, int nMin, int nMax, int nStep) {
  auto* button = new CTKReportInplaceButton(kTKReportSpinButton);
  button->m_bInsideCellButton = bInside;
  button->SetSpinButtonMin(nMin);
  button->SetSpinButtonMax(nMax);
  button->SetSpinButtonStep(nStep);
  m_arrInplaceButtons.Add(button);
  return button;
}

CTKReportInplaceButton* CTKReportRecordItemEditOptions::GetButton(int nIndex) const {
  // An index of -1 or one equal to the count ends here and never reaches the array's subscript.
  if (nIndex < 0 || nIndex >= GetButtonCount()) return nullptr;
  return m_arrInplaceButtons[nIndex];
}
