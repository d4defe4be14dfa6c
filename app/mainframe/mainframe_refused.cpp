// Stored parts of the window refused at start: kept aside, named once in
// the status bar, and left stored as they were unless the user changes
// what the program put in their place.
#include "app/mainframe/mainframe.h"
#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/framework/afxapp.h"
#include "platform/system/registry.h"
#include "toolkit/commandbars/commandbarlist.h"
#include "toolkit/common/propexchange_backends.h"
#include "toolkit/docking/dockingpanelayout.h"
#include "toolkit/ribbon/ribbonbar.h"

namespace {

// A key holding a value, itself or below it. Reading a section makes its
// keys on the way: empty keys store nothing.
bool HoldsAValue(HKEY hKey, int nDepth) {
  DWORD nKeys = 0, nValues = 0;
  if (RegQueryInfoKeyW(hKey, nullptr, nullptr, nullptr, &nKeys, nullptr, nullptr, &nValues, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  if (nValues > 0) return true;
  // Deeper than any stored part nests is no part of one.
  if (nDepth > 8) return false;
  for (DWORD i = 0; i < nKeys; ++i) {
    WCHAR name[256];
    DWORD nChars = 256;
    if (RegEnumKeyExW(hKey, i, name, &nChars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
    HKEY hSub = nullptr;
    bool bHolds = false;
    if (RegOpenKeyExW(hKey, name, 0, KEY_READ, &hSub) == ERROR_SUCCESS) bHolds = HoldsAValue(hSub, nDepth + 1);
    if (hSub) RegCloseKey(hSub);
    if (bHolds) return true;
  }
  return false;
}

}  // namespace

bool CMainFrame::IsStored(LPCTSTR lpszSection) {
  HKEY hApp = AfxGetApp() ? AfxGetApp()->GetAppRegistryKey() : nullptr;
  if (!hApp) return false;
  HKEY hSection = nullptr;
  bool bStored = false;
  if (RegOpenKeyExW(hApp, lpszSection, 0, KEY_READ, &hSection) == ERROR_SUCCESS) bStored = HoldsAValue(hSection, 0);
  if (hSection) RegCloseKey(hSection);
  RegCloseKey(hApp);
  return bStored;
}

void CMainFrame::NoteRefused(RefusedPart part, LPCTSTR lpszSection) {
  m_refused.Refuse(part, lpszSection);
  m_refusedSnapshots[part] = Snapshot(part);
}

bool CMainFrame::ShouldStore(RefusedPart part) {
  if (!m_refused.IsRefused(part)) return true;
  if (Snapshot(part) == m_refusedSnapshots[part]) return false;
  m_refused.Release(part);
  return true;
}

// The part as it stands, in its archive form: equal bytes, the same state.
std::vector<BYTE> CMainFrame::Snapshot(RefusedPart part) {
  CMemFile file;
  try {
    CArchive ar(&file, CArchive::store);
    CTKPropExchangeArchive px(ar);
    switch (part) {
      case RefusedPart::PaneLayout: {
        CTKDockingPaneLayout layout(&m_paneManager);
        m_paneManager.GetLayout(&layout);
        layout.DoPropExchange(&px);
        break;
      }
      case RefusedPart::Ribbon:
        if (m_pRibbonBar) {
          px.m_pOwner = GetCommandBars();
          m_pRibbonBar->DoPropExchange(&px);
        }
        break;
      case RefusedPart::CommandBars:
        if (CTKCommandBars* pBars = GetCommandBars()) {
          // Every bar's place and the controls of all of them.
          for (int i = 0; i < pBars->GetCount(); ++i) {
            CTKToolBar::CToolBarInfo info;
            pBars->GetAt(i)->GetBarLayoutInfo(&info);
            int values[] = {info.m_nBarID, info.m_bVisible, info.m_bFloating, info.m_ptPos.x, info.m_ptPos.y,
                            info.m_nMRUWidth, info.m_uMRUDockID};
            for (int& v : values) PropExchangeInt(&px, u"", &v);
          }
          TK_COMMANDBARS_STATE_PARAMS params;
          params.pCommandBars = pBars;
          px.m_pOwner = &params;
          CTKCommandBarList bars;
          pBars->GenerateCommandBarList(&bars, &params);
          pBars->SaveCommandBarList(&px, &bars);
        }
        break;
    }
    ar.Close();
  } catch (CException* e) {
    e->Delete();
  }
  const ULONGLONG nBytes = file.GetLength();
  std::vector<BYTE> bytes(static_cast<size_t>(nBytes));
  file.SeekToBegin();
  if (nBytes) file.Read(bytes.data(), static_cast<UINT>(nBytes));
  return bytes;
}
