/*
 * Expands two placeholders into live menu items whenever their bar is laid out: buttons for the
 * visible MDI children, and buttons that toggle tool bars. A layout first removes the items that
 * the previous one left directly behind the placeholder, then reads the windows or bars again and
 * inserts new temporary controls, so no list of items is kept between layouts. The placeholder is
 * hidden while its items stand in for it. Both kinds get their captions from
 * FormatNumberedMenuText.
 */
#include "toolkit/commandbars/controllists.h"

#include "platform/framework/afxframe.h"
#include "platform/framework/afxwnd.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/resourcemanager.h"

IMPLEMENT_SERIAL(CTKControlWindowList, CTKControlButton, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKControlToolbars, CTKControlButton, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

namespace {

// Where the search for MDI children starts, shared by all window lists of the process. A layout
// moves it when the active child's id lies in one of the ranges below.
UINT g_nFirstMDIChildId = 0xFF00;

// The Window menu lists this many children at most.
constexpr int kMaxWindowItems = 9;
// Dialog ids of MDI children made by hand rather than by the framework.
constexpr int kLowChildIdFirst = 1;
constexpr int kLowChildIdLast = 46;
constexpr int kHighChildIdFirst = 0x8000;
constexpr int kHighChildIdLast = 0x802E;

// What marks the tool-bar list's items among the bar's controls.
constexpr const char16_t* kToolbarItemParameter = u"CTKControlToolbar";

// The placeholder stands in for its items outside customisation; while the
// user customises, it shows as itself and inserts nothing. TRUE when the
// items are wanted.
BOOL ShowPlaceholder(CTKControl* pPlaceholder, BOOL bShowSelf) {
  // Showing clears all hide flags, while hiding adds the generic one to those already set.
  pPlaceholder->SetHideFlags(bShowSelf ? 0 : (pPlaceholder->GetHideFlags() | kTKHideGeneric));
  return !bShowSelf;
}

// Null unless the bar's site is an MDI frame with a live client window; the window list then shows
// its placeholder, as it does during customisation.
HWND FindMDIClient(const CTKCommandBar* pBar) {
  CWnd* pSite = pBar ? pBar->GetSite() : nullptr;
  auto* pFrame = dynamic_cast<CMDIFrameWnd*>(pSite);
  return pFrame && ::IsWindow(pFrame->m_hWndMDIClient) ? pFrame->m_hWndMDIClient : nullptr;
}

}  // namespace

// Ampersands in the text are doubled so that they show as such and only the digit becomes the
// access key. "R&D" gives "&3 R&&D" for 3, "1&0 R&&D" for 10, "12 R&&D" for 12 and "R&&D" for 0.
CString FormatNumberedMenuText(const CString& strText, int nNumber) {
  CString strEscaped(strText);
  strEscaped.Replace(u"&", u"&&");
  CString strResult;
  if (nNumber == 0) return strEscaped;
  if (nNumber >= 1 && nNumber <= 9) strResult.Format(u"&%i %s", nNumber, strEscaped.GetString());
  else if (nNumber == 10) strResult.Format(u"1&0 %s", strEscaped.GetString());
  else strResult.Format(u"%i %s", nNumber, strEscaped.GetString());
  return strResult;
}

// ---- the window list ----

UINT CTKControlWindowList::GetFirstMDIChildId() { return g_nFirstMDIChildId; }
void CTKControlWindowList::SetFirstMDIChildId(UINT nId) { g_nFirstMDIChildId = nId; }

void CTKControlWindowList::OnCalcDynamicSize(DWORD) {
  CTKControls* pControls = GetControls();
  CTKCommandBar* pBar = GetParent();
  if (!pControls || !pBar) return;
  const int nIndex = GetIndex();
  // Only the items the list made go: once the first id has moved down to
  // 1, a command of the menu after the list has such an id too.
  while (CTKControl* pNext = pControls->GetAt(nIndex + 1)) {
    if (!pNext->IsTemporary() || static_cast<UINT>(pNext->GetID()) < g_nFirstMDIChildId) break;
    // Removal moves the next control up to the same index, so the loop keeps asking for nIndex +
    // 1.
    pControls->Remove(pNext);
  }

  const HWND hwndClient = FindMDIClient(pBar);
  // Tested after the removal, so that no old items remain beside the placeholder when it shows
  // itself.
  if (!ShowPlaceholder(this, IsCustomizeMode() || !hwndClient)) return;

  const HWND hwndActive = reinterpret_cast<HWND>(::SendMessage(hwndClient, WM_MDIGETACTIVE, 0, 0));
  if (hwndActive) {
    // Children made with ids of their own move the first id for good.
    const int nActiveId = ::GetDlgCtrlID(hwndActive);
    // An active child with id 0x8003 moves the start to 0x8000, one with id 5 moves it to 1; ids
    // outside both ranges leave it alone.
    if (nActiveId >= kHighChildIdFirst && nActiveId <= kHighChildIdLast) g_nFirstMDIChildId = kHighChildIdFirst;
    else if (nActiveId >= kLowChildIdFirst && nActiveId <= kLowChildIdLast) g_nFirstMDIChildId = kLowChildIdFirst;
  }

  CString strPrompt;
  const BOOL bPrompt = GetResourceManager()->LoadString(&strPrompt, TK_IDS_MDICHILD);
  int nItems = 0;
  // Ids are taken to be consecutive, and the first one without a window ends the search. A hidden
  // child is passed over without using up a number: if the second of three is hidden, the others
  // become 1 and 2.
  for (UINT nId = g_nFirstMDIChildId; nItems < kMaxWindowItems; ++nId) {
    const HWND hwndChild = ::GetDlgItem(hwndClient, static_cast<int>(nId));
    if (!hwndChild) break;
    if (!::IsWindowVisible(hwndChild)) continue;
    CTKControl* pItem =
        pControls->AddByType(TKControlType::Button, static_cast<int>(nId), CString(), nIndex + 1 + nItems, TRUE);
    if (!pItem) break;
    ++nItems;
    pItem->SetCaption(FormatNumberedMenuText(CTKDrawHelpers::GetWindowTextDefault(hwndChild), nItems));
    DWORD dwFlags = kTKControlFlagManualUpdate;
    if (nItems == 1) {
      // The first item stands where the hidden placeholder was, so it opens the group and takes
      // over the placeholder's wrap flag.
      pItem->SetBeginGroup(TRUE);
      dwFlags |= GetFlags() & kTKControlFlagWrapRow;
    }
    pItem->SetFlags(dwFlags);
    pItem->SetChecked(hwndChild == hwndActive ? 1 : 0);
    pItem->SetHelpId(static_cast<int>(TK_IDS_MDICHILD));
    if (bPrompt) pItem->SetPrompt(strPrompt);
  }
}

CTKControl* CTKControlWindowList::Clone(BOOL bRecursive) { return CTKControlButton::Clone(bRecursive); }

// ---- the tool-bar list ----

void CTKControlToolbars::CTKControlToolbar::SetToolBar(const CTKCommandBar* pBar) {
  // Going through UINT keeps the tag free of sign extension, and FindToolBar reverses it: -1 is
  // stored as 0xFFFFFFFF and comes back as -1.
  SetTag(static_cast<ULONG_PTR>(static_cast<UINT>(pBar->GetBarID())));
  // Needed for bars with id 0, which FindToolBar cannot look up by id. The pointer may outlive its
  // bar, so it must not be dereferenced.
  m_pBarIdentity = pBar;
}

CTKCommandBar* CTKControlToolbars::CTKControlToolbar::FindToolBar(CTKCommandBars* pCommandBars) const {
  if (!pCommandBars) return nullptr;
  const int nBarID = static_cast<int>(static_cast<UINT>(GetTag()));
  if (nBarID != 0) return pCommandBars->FindToolBar(nBarID);
  // The remembered bar is only compared with the live ones.
  for (int i = 0; i < pCommandBars->GetCount(); ++i)
    if (pCommandBars->GetAt(i) == m_pBarIdentity) return pCommandBars->GetAt(i);
  return nullptr;
}

void CTKControlToolbars::CTKControlToolbar::OnExecute() {
  // Closing the popups may let go of this item's bar: take what is needed
  // first.
  CTKCommandBars* pCommandBars = GetCommandBars();
  CTKCommandBars::ClosePopups();
  if (CTKCommandBar* pBar = FindToolBar(pCommandBars)) pCommandBars->ToggleVisible(pCommandBars->IndexOf(pBar));
}

void CTKControlToolbars::OnCalcDynamicSize(DWORD) {
  CTKControls* pControls = GetControls();
  if (!pControls || !GetParent()) return;
  const int nIndex = GetIndex();
  while (CTKControl* pNext = pControls->GetAt(nIndex + 1)) {
    // The items share the placeholder's id, so the parameter is what tells them from other
    // controls.
    if (pNext->GetParameter() != kToolbarItemParameter) break;
    pControls->Remove(pNext);
  }
  if (!ShowPlaceholder(this, IsCustomizeMode())) return;
  AddToolbarItems(GetParent(), nIndex + 1, GetID(), FALSE, GetBeginGroup());
}

CTKControl* CTKControlToolbars::Clone(BOOL bRecursive) { return CTKControlButton::Clone(bRecursive); }

void CTKControlToolbars::AddToolbarItems(CTKCommandBar* pBar, int nIndex, int nId, BOOL bAddCustomizeButton,
                                         BOOL bBeginGroup) {
  CTKCommandBars* pCommandBars = pBar ? pBar->GetCommandBars() : nullptr;
  if (!pCommandBars) return;
  CTKControls* pControls = pBar->GetControls();
  BOOL bFirst = TRUE;
  for (int i = 0; i < pCommandBars->GetCount(); ++i) {
    CTKToolBar* pToolBar = pCommandBars->GetAt(i);
    // Bars that are kept out of the context menu or cannot be closed get no item to toggle them.
    if (!pToolBar->IsContextMenuPresent() || !pToolBar->IsCloseable()) continue;
    auto* pItem = new CTKControlToolbar();
    pControls->Add(pItem, nId, kToolbarItemParameter, nIndex++, TRUE);
    pItem->SetToolBar(pToolBar);
    pItem->SetBeginGroup(bFirst && bBeginGroup);
    // Cleared only once an item is in, so bars skipped earlier do not cost the list its group
    // start.
    bFirst = FALSE;
    pItem->SetCaption(FormatNumberedMenuText(pToolBar->GetTitle(), 0));
    pItem->SetFlags(kTKControlFlagManualUpdate);
    pItem->SetChecked(pToolBar->IsVisible() ? 1 : 0);
  }
  if (!bAddCustomizeButton) return;
  CWnd* pSite = pBar->GetSite();
  AFX_CMDHANDLERINFO info{};
  // Given a handler info, OnCmdMsg only looks for a handler and does not run the command, so the
  // button appears only where customising is handled.
  if (!pSite || !pSite->OnCmdMsg(TK_ID_CUSTOMIZE, CN_COMMAND, nullptr, &info)) return;
  if (CTKControl* pCustomize =
          pControls->AddByType(TKControlType::Button, static_cast<int>(TK_ID_CUSTOMIZE), CString(), nIndex, TRUE))
    pCustomize->SetBeginGroup(TRUE);
}
