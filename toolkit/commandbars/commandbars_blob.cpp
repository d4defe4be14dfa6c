// The customised bars stored as one compressed blob: in the profile's
// "<profile>-Controls" section, or, when large, in a hidden file whose path
// the section names. A blob is read whole and checked (every bar and
// control made, every popup linked) before any live bar changes; a file is
// replaced only by a complete new one.
#include <cstdlib>
#include <memory>

#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/framework/afxapp.h"
#include "platform/system/files.h"
#include "toolkit/commandbars/commandbarlist.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/menubar.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/propexchange_backends.h"
#include "toolkit/common/zipmemfile.h"

namespace {

// Popup bars without an id of their own are numbered from here on save.
constexpr int kFirstCollectedBarId = 0x1000000;
constexpr int kArchiveBufferSize = 4096;

CString ControlsSection(LPCTSTR lpszProfileName) {
  CString strSection;
  strSection.Format(u"%s-Controls", lpszProfileName ? lpszProfileName : u"");
  return strSection;
}

struct FreeBytes {
  void operator()(BYTE* p) const { std::free(p); }
};

// Writes the bytes to a new file beside the path and renames it over the
// path, so the path holds either the old file or the whole new one.
BOOL ReplaceFile(const CString& strPath, const BYTE* pBytes, DWORD nBytes) {
  const CString strNew = strPath + u".new";
  try {
    CFile file;
    if (!file.Open(strNew, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return FALSE;
    file.Write(pBytes, nBytes);
    file.Flush();
    file.Close();
  } catch (CException* e) {
    e->Delete();
    ::DeleteFile(strNew);
    return FALSE;
  }
  if (!::MoveFileEx(strNew, strPath, MOVEFILE_REPLACE_EXISTING)) {
    ::DeleteFile(strNew);
    return FALSE;
  }
  ::SetFileAttributes(strPath, FILE_ATTRIBUTE_HIDDEN);
  return TRUE;
}

// The section's two values: the blob itself, or the path of its file.
BOOL WriteControlsSection(LPCTSTR lpszProfileName, BYTE* pBytes, DWORD nBytes, const CString* pstrPath) {
  CTKPropExchangeProfileSection px(FALSE, ControlsSection(lpszProfileName));
  if (!px.GetExchange()) return FALSE;
  // Both values are written even when they equal their defaults.
  px->UseDefaultOnSave(FALSE);
  int nFromFile = pstrPath ? 1 : 0;
  if (pstrPath) {
    CString strPath = *pstrPath;
    if (!PropExchangeStringDefault(px, u"Controls", &strPath, u"")) return FALSE;
  } else if (!px->ExchangeBlob(u"Controls", &pBytes, &nBytes)) {
    return FALSE;
  }
  return PropExchangeIntDefault(px, u"LoadFromFile", &nFromFile, 0);
}

}  // namespace

// ---- the bar list ----

void CTKCommandBars::GenerateCommandBarList(CTKCommandBarList* pBars, const TK_COMMANDBARS_STATE_PARAMS* pParams) {
  if (!pBars || !pParams) return;
  int nNextId = kFirstCollectedBarId;
  for (int i = 0; i < GetCount(); ++i) {
    CTKToolBar* pBar = GetAt(i);
    if (pBar->IsNotSaved()) continue;
    if (pParams->bOnlyCustomized && pBar->IsBuiltIn() && !pBar->IsChanged()) continue;
    pBar->CollectCommandBars(&nNextId, pBars, pParams);
  }
  for (int i = 0; i < m_pContextMenus->GetCount(); ++i) {
    CTKCommandBar* pMenu = m_pContextMenus->GetAt(i);
    if (!pParams->bOnlyCustomized || pMenu->GetControls()->IsChanged())
      pMenu->CollectCommandBars(&nNextId, pBars, pParams);
  }
}

BOOL CTKCommandBars::SaveCommandBarList(CTKPropExchange* pPX, CTKCommandBarList* pBars) {
  if (!pPX || !pBars) return FALSE;
  // A bar of a class no load can make again would make the whole blob
  // unreadable.
  for (int i = 0; i < pBars->GetCount(); ++i) {
    const CRuntimeClass* pClass = pBars->GetAt(i)->GetRuntimeClass();
    if (!pClass->m_pfnCreateObject || pClass->m_wSchema == 0xFFFF) return FALSE;
  }
  try {
    CTKPropExchangeSection section(pPX->GetSection(u"CommandBars"));
    CTKPropExchangeEnumeratorHolder enumerator(section->GetEnumerator(u"CommandBar"));
    POSITION pos = enumerator->GetPosition(static_cast<DWORD>(pBars->GetCount()));
    for (int i = 0; pos; ++i) {
      CTKPropExchangeSection entry(enumerator->GetNext(pos));
      CObject* pObject = pBars->GetAt(i);
      if (!entry->ExchangeObject(&pObject, RUNTIME_CLASS(CTKCommandBar))) return FALSE;
      pBars->GetAt(i)->DoPropExchange(entry);
    }
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

BOOL CTKCommandBars::LoadCommandBarList(CTKPropExchange* pPX, CTKCommandBarList* pBars) {
  if (!pPX || !pBars) return FALSE;
  CTKCommandBarList loaded;
  try {
    CTKPropExchangeSection section(pPX->GetSection(u"CommandBars"));
    CTKPropExchangeEnumeratorHolder enumerator(section->GetEnumerator(u"CommandBar"));
    POSITION pos = enumerator->GetPosition();
    if (enumerator->GetCount() > static_cast<DWORD>(kMaxStoredBars)) return FALSE;
    while (pos) {
      CTKPropExchangeSection entry(enumerator->GetNext(pos));
      CObject* pObject = nullptr;
      // Only bars are made from the stored class names.
      if (!entry->ExchangeObject(&pObject, RUNTIME_CLASS(CTKCommandBar)) || !pObject) return FALSE;
      auto* pBar = static_cast<CTKCommandBar*>(pObject);
      loaded.Add(pBar);
      pBar->DoPropExchange(entry);
    }
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
  for (int i = 0; i < loaded.GetCount(); ++i) pBars->Add(CTKRefPtr(loaded.GetAt(i)).Detach());
  return TRUE;
}

void CTKCommandBars::RestoreCommandBarList(CTKCommandBarList* pBars, BOOL bSilent) {
  if (!pBars) return;
  // The frame lays the changed bars out once, at its next idle time.
  BOOL bChanged = FALSE;
  for (int i = 0; i < pBars->GetCount(); ++i) {
    CTKCommandBar* pBar = pBars->GetAt(i);
    if (auto* pToolBar = dynamic_cast<CTKToolBar*>(pBar)) {
      if (!pToolBar->LinkLoadedCommandBars(pBars)) continue;
      if (CTKToolBar* pLive = FindToolBar(pToolBar->GetBarID())) {
        pLive->MergeLoadedToolBar(pToolBar, bSilent);
        bChanged = TRUE;
        continue;
      }
      // A bar the user made: it joins the bars.
      pToolBar->SetCommandBars(this);
      m_arrToolBars.Add(CTKRefPtr<CTKToolBar>(pToolBar));
      pToolBar->CreateBarWindow(m_pSite, FALSE);
      OnToolBarAdded(pToolBar);
      bChanged = TRUE;
      continue;
    }
    auto* pPopup = dynamic_cast<CTKPopupBar*>(pBar);
    if (!pPopup || !pPopup->m_bContextMenu || !pPopup->LinkLoadedCommandBars(pBars)) continue;
    pPopup->SetCommandBars(this);
    if (CTKCommandBar* pLive = m_pContextMenus->FindBar(pPopup->GetBarID())) {
      // The user's controls, compared from now on with the program's own.
      // Both are held while the bars trade controls: the live bar's old
      // controls held its originals, the loaded bar held the loaded ones.
      CTKRefPtr holdOriginal(pLive->GetControls()->GetOriginalControls());
      CTKRefPtr holdLoaded(pPopup->GetControls());
      CTKControls* pLoaded = holdLoaded.Get();
      pPopup->SetControls(new CTKControls());
      pLive->SetControls(holdLoaded.Detach());
      pLoaded->SetOriginalControls(holdOriginal.Detach());
    } else {
      m_pContextMenus->AddPopup(CTKRefPtr(pPopup).Detach());
      if (!pPopup->GetControls()->GetOriginalControls()) pPopup->GetControls()->CreateOriginalControls();
    }
  }
  if (bChanged) RecalcFrameLayout(TRUE);
}

BOOL CTKCommandBars::LoadCommandBarsFromFile(CFile* pFile, TK_COMMANDBARS_STATE_PARAMS* pParams) {
  if (!pFile || !pParams) return FALSE;
  CTKCommandBarList bars;
  BOOL bLoaded = FALSE;
  // The controls' own icons wait until the whole blob is accepted.
  CTKImageManager::CStagedLoad stagedIcons(GetImageManager());
  try {
    CArchive ar(pFile, CArchive::load, kArchiveBufferSize);
    CTKPropExchangeArchive px(ar);
    px.m_pOwner = pParams;
    bLoaded = LoadCommandBarList(&px, &bars);
    ar.Abort();
  } catch (CException* e) {
    e->Delete();
    bLoaded = FALSE;
  }
  if (!bLoaded) return FALSE;
  // Every popup finds its bar before any live bar changes: a link that
  // would close a cycle refuses the whole blob.
  for (int i = 0; i < bars.GetCount(); ++i)
    if (!bars.GetAt(i)->LinkLoadedCommandBars(&bars)) return FALSE;
  stagedIcons.Commit();
  RestoreCommandBarList(&bars, pParams->bSilent);
  return TRUE;
}

// ---- the blob in the profile or its file ----

BOOL CTKCommandBars::SaveControlsBlob(LPCTSTR lpszProfileName, BOOL bOnlyCustomized) {
  TK_COMMANDBARS_STATE_PARAMS params;
  params.bOnlyCustomized = bOnlyCustomized;
  params.pCommandBars = this;
  CTKCommandBarList bars;
  GenerateCommandBarList(&bars, &params);

  BYTE* pRaw = nullptr;
  DWORD nBytes = 0;
  BOOL bStored = FALSE;
  {
    CTKZipMemFile file;
    try {
      CArchive ar(&file, CArchive::store, kArchiveBufferSize);
      CTKPropExchangeArchive px(ar);
      px.m_pOwner = &params;
      bStored = SaveCommandBarList(&px, &bars);
      if (bStored) ar.Close();
      else ar.Abort();
    } catch (CException* e) {
      e->Delete();
      bStored = FALSE;
    }
    if (bStored) file.DetachCompressedBuffer(pRaw, nBytes);
  }
  std::unique_ptr<BYTE, FreeBytes> bytes(pRaw);
  // Storing showed the menu bar's default menu; the document's comes back.
  if (auto* pMenuBar = dynamic_cast<CTKMenuBar*>(GetMenuBar())) pMenuBar->RestoreAfterSave();
  // A failed save keeps what was stored before.
  if (!bStored || !bytes) return FALSE;

  if (nBytes > kMaxProfileBlob) {
    const CString strPath = GetControlsFileName(lpszProfileName);
    if (!ReplaceFile(strPath, bytes.get(), nBytes)) return FALSE;
    return WriteControlsSection(lpszProfileName, nullptr, 0, &strPath);
  }
  return WriteControlsSection(lpszProfileName, bytes.get(), nBytes, nullptr);
}

BOOL CTKCommandBars::LoadControlsBlob(LPCTSTR lpszProfileName, BOOL bSilent) {
  TK_COMMANDBARS_STATE_PARAMS params;
  params.bOnlyCustomized = TRUE;
  params.bSilent = bSilent;
  params.pCommandBars = this;

  CTKZipMemFile file;
  {
    CTKPropExchangeProfileSection px(TRUE, ControlsSection(lpszProfileName));
    if (!px.GetExchange()) return TRUE;
    int nFromFile = 0;
    PropExchangeIntDefault(px, u"LoadFromFile", &nFromFile, 0);
    if (nFromFile) {
      CString strPath;
      PropExchangeStringDefault(px, u"Controls", &strPath, u"");
      if (strPath.IsEmpty()) return TRUE;
      // Only the file this program writes is read: a stored path could
      // name any file.
      if (strPath != GetControlsFileName(lpszProfileName)) return FALSE;
      // A blob file that is not there is no blob.
      if (!::PathFileExists(strPath)) return TRUE;
      if (!file.OpenCompressedFile(strPath)) return FALSE;
    } else {
      BYTE* pBytes = nullptr;
      DWORD nBytes = 0;
      if (!px->ExchangeBlob(u"Controls", &pBytes, &nBytes) || !pBytes || nBytes == 0) {
        std::free(pBytes);
        return TRUE;
      }
      if (!file.AttachCompressedBuffer(pBytes, nBytes, TRUE)) return FALSE;
    }
  }
  return LoadCommandBarsFromFile(&file, &params);
}

CString CTKCommandBars::GetControlsFileName(LPCTSTR lpszProfileName) const {
  if (!m_strControlsFileName.IsEmpty()) return m_strControlsFileName;
  // The profile name is the file's name: separators would make it a path.
  CString strName(lpszProfileName ? lpszProfileName : u"");
  strName.Replace(u'\\', u'_');
  strName.Replace(u'/', u'_');
  WCHAR szFolder[MAX_PATH] = {};
  if (SUCCEEDED(::SHGetFolderPath(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, szFolder))) {
    CString strFolder(szFolder);
    const CString strApp(AfxGetAppName());
    if (!strApp.IsEmpty()) strFolder += u"/" + strApp;
    if (!::PathIsDirectory(strFolder)) ::CreateDirectory(strFolder, nullptr);
    if (::PathIsDirectory(strFolder)) return strFolder + u"/" + strName;
  }
  WCHAR szModule[MAX_PATH] = {};
  ::GetModuleFileName(nullptr, szModule, MAX_PATH);
  CString strPath;
  strPath.Format(u"%s-%s", szModule, strName.GetString());
  return strPath;
}
