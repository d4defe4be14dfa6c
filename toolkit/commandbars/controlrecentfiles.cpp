#include "toolkit/commandbars/controlrecentfiles.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/framework/afxapp.h"
#include "platform/framework/afxframe.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/controllists.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/common/propexchangeschema.h"

IMPLEMENT_SERIAL(CTKControlRecentFileList, CTKControlButton, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKControlOleItems, CTKControlButton, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKControlWorkspaceActions, CTKControlButton, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

namespace {

// The menu item the object verbs take the place of.
constexpr int kFirstOleVerbId = 0xE210;
constexpr const char16_t* kOleVerbsCaption = u"<<OLE VERBS GO HERE>>";

// The placeholders belong in menus: a drag over any other bar drops nothing.
BOOL AcceptsPlaceholderOver(const CTKCommandBar* pBar, TKCustomizeDropEffect& effect) {
  if (pBar && pBar->GetType() == TKBarType::Popup) return TRUE;
  effect = TKCustomizeDropEffect::None;
  return FALSE;
}

// Removes the controls after the placeholder that it inserted: temporary
// ones whose ids lie in the range.
void RemoveInsertedItems(CTKControls* pControls, int nIndex, int nFirstId, int nLastId) {
  while (CTKControl* pNext = pControls->GetAt(nIndex + 1)) {
    if (!pNext->IsTemporary() || pNext->GetID() < nFirstId || pNext->GetID() > nLastId) break;
    pControls->Remove(pNext);
  }
}

// The folder file names are shown relative to, with a separator at the end;
// empty when it cannot be read.
CString CurrentFolder() {
  std::error_code error;
  const std::u16string folder = std::filesystem::current_path(error).u16string();
  if (error || folder.empty()) return CString();
  CString strFolder(folder.c_str(), static_cast<int>(folder.size()));
  if (strFolder[strFolder.GetLength() - 1] != u'/') strFolder += u"/";
  return strFolder;
}

}  // namespace

// ---- recent files ----

void CTKControlRecentFileList::OnCalcDynamicSize(DWORD) {
  CWinApp* pApp = AfxGetApp();
  CRecentFileList* pList = pApp ? pApp->m_pRecentFileList : nullptr;
  CTKControls* pControls = GetControls();
  if (!pList || !pControls) return;
  const int nIndex = GetIndex();
  const int nSize = pList->GetSize();
  RemoveInsertedItems(pControls, nIndex, kFirstFileId, kFirstFileId + nSize);

  // Shown as itself while customising, so that it can be moved, and greyed
  // for an empty list. A placeholder made from a menu item shares its
  // action with the first file: it is enabled again whenever files show.
  const BOOL bEmpty = nSize == 0 || (*pList)[0].IsEmpty();
  const BOOL bShowSelf = IsCustomizeMode() || bEmpty;
  SetHideFlag(kTKHideGeneric, !bShowSelf);
  SetEnabled(IsCustomizeMode() || !bEmpty);
  if (bShowSelf) return;

  const CString strFolder = CurrentFolder();
  for (int c = 0; c < nSize; ++c) {
    CString strName;
    if (!pList->GetDisplayName(strName, c, strFolder, strFolder.GetLength(), TRUE)) break;
    CTKControl* pItem = pControls->AddByType(TKControlType::Button, kFirstFileId + c, CString(), nIndex + 1 + c, TRUE);
    if (!pItem) break;
    pItem->SetCaption(FormatNumberedMenuText(strName, c + 1));
    DWORD dwFlags = kTKControlFlagManualUpdate;
    if (c == 0) {
      // At the very top of its bar no line goes above the first file.
      pItem->SetBeginGroup(nIndex > 0);
      dwFlags |= GetFlags() & kTKControlFlagWrapRow;
    }
    pItem->SetFlags(dwFlags);
    pItem->SetParameter((*pList)[c]);
  }
}

CTKControl* CTKControlRecentFileList::Clone(BOOL bRecursive) { return CTKControlButton::Clone(bRecursive); }

BOOL CTKControlRecentFileList::IsCustomizeDragOverAvail(CTKCommandBar* pBar, CPoint, TKCustomizeDropEffect& effect) {
  return AcceptsPlaceholderOver(pBar, effect);
}

// ---- object verbs ----

void CTKControlOleItems::OnCalcDynamicSize(DWORD) {
  CTKControls* pControls = GetControls();
  if (!pControls) return;
  CTKControl* pNext = pControls->GetAt(GetIndex() + 1);
  if (pNext && pNext->GetParameter() == kPopupParameter) pControls->Remove(pNext);
  // No document embeds objects, so there is never a verb to offer.
  SetHideFlag(kTKHideGeneric, !IsCustomizeMode());
}

CTKControl* CTKControlOleItems::Clone(BOOL bRecursive) { return CTKControlButton::Clone(bRecursive); }

BOOL CTKControlOleItems::IsCustomizeDragOverAvail(CTKCommandBar* pBar, CPoint, TKCustomizeDropEffect& effect) {
  return AcceptsPlaceholderOver(pBar, effect);
}

// ---- tab-group commands ----

void CTKControlWorkspaceActions::OnCalcDynamicSize(DWORD) {
  CTKControls* pControls = GetControls();
  if (!pControls || !GetParent()) return;
  RemoveInsertedItems(pControls, GetIndex(), static_cast<int>(TK_ID_TABGROUP_MOVEPREVIOUS),
                      static_cast<int>(TK_ID_TABGROUP_NEWVERTICAL));
  // Shown as itself only while the user customises, so that it can be moved.
  SetHideFlag(kTKHideGeneric, !IsCustomizeMode());
  if (IsCustomizeMode()) return;
  CTKCommandBars* pCommandBars = GetParent()->GetCommandBars();
  auto* pFrame = pCommandBars ? dynamic_cast<CMDIFrameWnd*>(pCommandBars->GetSite()) : nullptr;
  if (!pFrame || !pFrame->m_hWndMDIClient) return;
  auto* pSource = dynamic_cast<CTKTabGroupCommandSource*>(CWnd::FromHandlePermanent(pFrame->m_hWndMDIClient));
  if (!pSource) return;
  int nInserted = 0;
  for (UINT nID = TK_ID_TABGROUP_MOVEPREVIOUS; nID <= TK_ID_TABGROUP_NEWVERTICAL; ++nID) {
    if (!pSource->IsGroupCommandEnabled(nID)) continue;
    CTKControl* pItem =
        pControls->AddByType(TKControlType::Button, static_cast<int>(nID), CString(), GetIndex() + 1 + nInserted, TRUE);
    if (!pItem) break;
    if (nInserted == 0) pItem->SetBeginGroup(GetBeginGroup());
    ++nInserted;
  }
}

CTKControl* CTKControlWorkspaceActions::Clone(BOOL bRecursive) { return CTKControlButton::Clone(bRecursive); }

BOOL CTKControlWorkspaceActions::IsCustomizeDragOverAvail(CTKCommandBar* pBar, CPoint,
                                                          TKCustomizeDropEffect& effect) {
  return AcceptsPlaceholderOver(pBar, effect);
}

// ---- made from menus ----

CTKControl* CreateMenuListPlaceholder(TKControlType type, int nId, const CString& strCaption) {
  if (type != TKControlType::Button) return nullptr;
  if (nId == CTKControlRecentFileList::kFirstFileId) return new CTKControlRecentFileList();
  if (nId == kFirstOleVerbId && strCaption == kOleVerbsCaption) return new CTKControlOleItems();
  return nullptr;
}
