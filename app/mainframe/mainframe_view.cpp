// The frame's commands on the trees and the task windows: expanding and
// folding the active tree, closing and tiling the forms, the ribbon's
// enquiry, the manual and the About box, and the display toggles that are
// only shown checked.
#include <vector>

#include "app/mainframe/mainframe.h"
#include "app/mainframe/ribbonids.h"
#include "app/views/financial.h"
#include "app/views/enquirysql.h"
#include "app/views/forms.h"
#include "app/views/formsapp.h"
#include "app/views/planthings.h"
#include "app/views/pravenorview.h"
#include "app/views/search.h"
#include "platform/framework/afxapp.h"
#include "platform/shell/shellapi.h"
#include "platform/system/files.h"
#include "platform/system/msgbox.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/commandbarsdefs.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/statusbarpane.h"
#include "toolkit/ribbon/ribbonbar.h"

namespace {

// Expands or collapses the item and everything below it.
void ExpandBranch(CTreeCtrl& tree, HTREEITEM item, UINT code) {
  for (; item; item = tree.GetNextSiblingItem(item)) {
    if (HTREEITEM child = tree.GetChildItem(item)) {
      tree.Expand(item, code);
      ExpandBranch(tree, child, code);
    }
  }
}

// The text the user sees in a field: a hint shown in an empty field is no
// value.
CString FieldValue(const CString& text, const char16_t* hint) { return text == hint ? CString() : text; }

}  // namespace

// ---- the active tree ----

void CMainFrame::OnExpandAll() {
  CTKTreeCtrl& tree = ActiveTree() == Tree::kDate ? static_cast<CTKTreeCtrl&>(DateTree()) : WorkTree();
  ExpandBranch(tree, tree.GetRootItem(), TVE_EXPAND);
}

void CMainFrame::OnFoldAll() {
  CTKTreeCtrl& tree = ActiveTree() == Tree::kDate ? static_cast<CTKTreeCtrl&>(DateTree()) : WorkTree();
  ExpandBranch(tree, tree.GetRootItem(), TVE_COLLAPSE);
}

void CMainFrame::OnFoldOther() {
  const bool date = ActiveTree() == Tree::kDate;
  CTKTreeCtrl& tree = date ? static_cast<CTKTreeCtrl&>(DateTree()) : WorkTree();
  // Read before folding: a fold that hides the selection selects the
  // folded item, which is no hit.
  const HTREEITEM kept = date ? DateTreeItem() : WorkTreeItem();
  ExpandBranch(tree, tree.GetRootItem(), TVE_COLLAPSE);
  if (!kept) return;
  for (HTREEITEM item = kept; item; item = tree.GetParentItem(item)) tree.Expand(item, TVE_EXPAND);
  // The item the user kept stays the selected one.
  tree.SelectItem(kept);
}

void CMainFrame::OnTreeItemDeleted(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(pNMHDR);
  const HTREEITEM gone = nm->itemOld.hItem;
  if (!gone) return;
  if (pNMHDR->idFrom == IDC_WORKTREE && WorkTreeItem() == gone) SetWorkTreeItem(nullptr);
  if (pNMHDR->idFrom == IDC_DATETREE && DateTreeItem() == gone) SetDateTreeItem(nullptr);
}

// ---- the task windows ----

void CMainFrame::OnCloseAll() {
  // Each form is asked first, as the program's close asks it: a refused
  // cell keeps its form (and the others) open.
  if (CWinApp* app = AfxGetApp(); app && app->SaveAllModified()) app->CloseAllDocuments(FALSE);
}

void CMainFrame::OnCloseOther() {
  CMDIChildWnd* active = MDIGetActive();
  CView* activeView = active ? active->GetActiveView() : nullptr;
  // The frames are gathered first: each close ends a view of the walk.
  std::vector<HWND> others;
  ForEachOpenView([&](CView* view) {
    if (view == activeView) return;
    if (!dynamic_cast<CPravenorView*>(view) && !dynamic_cast<CPlanThingsView*>(view) &&
        !dynamic_cast<CSearchView*>(view) && !dynamic_cast<CFinancialView*>(view))
      return;
    if (CFrameWnd* frame = view->GetParentFrame()) others.push_back(frame->GetSafeHwnd());
  });
  for (HWND frame : others)
    if (::IsWindow(frame)) ::SendMessage(frame, WM_CLOSE, 0, 0);
}

void CMainFrame::OnVerticalTile() {
  // Every form in a group of its own, the groups side by side.
  m_wndClient.ArrangeGroups(FALSE);
}

// ---- the ribbon's enquiry ----

void CMainFrame::OnEnquiryRangeChange(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* notify = reinterpret_cast<const TK_NMCONTROL*>(pNMHDR);
  if (auto* combo = notify ? dynamic_cast<CTKControlComboBox*>(notify->pControl) : nullptr)
    SetEnquiryRange(combo->GetEditText());
  *pResult = 1;
}

void CMainFrame::OnEnquiryKeywordEnter(NMHDR*, LRESULT* pResult) {
  OnSearch();
  *pResult = 1;
}

void CMainFrame::OnSearch() {
  CTKControls* controls = m_pRibbonBar ? m_pRibbonBar->GetControls() : nullptr;
  if (!controls) return;
  if (auto* keyword = dynamic_cast<CTKControlEdit*>(controls->FindControl(IDC_ENQUIRY_KEYWORD)))
    SetEnquiryKeyword(keyword->GetEditText());
  // The range the field shows, also when it was typed rather than chosen.
  if (auto* range = dynamic_cast<CTKControlComboBox*>(controls->FindControl(IDC_ENQUIRY_RANGE)))
    SetEnquiryRange(range->GetEditText());
  if (FieldValue(EnquiryRange(), kEnquiryRangeHint).IsEmpty() ||
      FieldValue(EnquiryKeyword(), kEnquiryKeywordHint).IsEmpty())
    return;
  // A keyword the range cannot take (no date for a date range) is refused
  // before any window is made: said once, and no empty result opens.
  if (const CString refusal = EnquiryRefusal(EnquiryRange(), EnquiryKeyword()); !refusal.IsEmpty()) {
    ::MessageBoxW(m_hWnd, refusal, u"Prompt", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (CFormsApp* app = FormsApp()) app->OpenEnquiryView();
}

// ---- help ----

void CMainFrame::OnManual() {
  // The manual ships with the program, beside the executable.
  const CString manual(pv::JoinPath(pv::InstalledFolder(), u"Manual.txt").c_str());
  const auto result =
      reinterpret_cast<INT_PTR>(::ShellExecuteW(m_hWnd, u"open", manual.GetString(), nullptr, nullptr, SW_SHOW));
  if (result > 32) return;
  CString text;
  text.Format(kManualMissingText, manual.GetString());
  ::MessageBoxW(m_hWnd, text, u"Prompt", MB_OK | MB_ICONEXCLAMATION);
}

void CMainFrame::OnAbout() { ::MessageBoxW(m_hWnd, kAboutText, u"About", MB_OK); }

// ---- toggles that are only shown ----

void CMainFrame::OnThemes() { m_bThemesChecked = !m_bThemesChecked; }

void CMainFrame::OnUpdateThemes(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bThemesChecked ? 1 : 0); }

void CMainFrame::OnViewOption(UINT nId) {
  int& option = m_viewOptions[nId - ID_VIEW_OPTION_FIRST];
  option = option ? 0 : 1;
}

void CMainFrame::OnUpdateViewOption(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(m_viewOptions[pCmdUI->m_nID - ID_VIEW_OPTION_FIRST]);
}

void CMainFrame::OnViewLayout(UINT nId) {
  if (auto* layouts = dynamic_cast<CTKStatusBarSwitchPane*>(m_wndStatusBar.FindPane(ID_PANE_VIEW_LAYOUT)))
    layouts->SetChecked(nId);
}

void CMainFrame::OnUpdateCapsIndicator(CCmdUI* pCmdUI) {
  CTKStatusBarPane* pane = m_wndStatusBar.FindPane(pCmdUI->m_nID);
  if (!pane) return;
  const bool on = (::GetKeyState(VK_CAPITAL) & 1) != 0;
  if ((pane->IsVisible() != FALSE) != on) pane->SetVisible(on);
  pane->SetText(on ? u"On" : u"Off");
}

void CMainFrame::OnShowProgress() {
  // The status bar has no progress pane to run: the command is handled
  // and changes nothing.
}
