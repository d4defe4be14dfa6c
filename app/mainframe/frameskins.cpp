// What the main frame keeps of its looks across skins.
#include "app/mainframe/frameskins.h"

#include <cstdlib>

#include "platform/framework/afxapp.h"
#include "platform/system/files.h"
#include "platform/system/sysutil.h"
#include "toolkit/common/resourceimages.h"

CString CFrameSkins::DefaultStylesPath() {
  // PRAVENOR_STYLES_DIR names another Styles folder (a check of missing or
  // changed skin libraries).
  if (const char* pValue = std::getenv("PRAVENOR_STYLES_DIR"); pValue && *pValue)
    return CString(pv::sys::FromUtf8(pValue).c_str());
  // Beside the executable: the libraries ship with the program, while
  // PRAVENOR_HOME moves only the user's data.
  return CString(pv::JoinPath(pv::InstalledFolder(), u"Styles").c_str());
}

CSkinLibraries& CFrameSkins::Libraries() {
  if (!m_pSkinLibraries) m_pSkinLibraries.reset(new CSkinLibraries(m_strStylesPath));
  return *m_pSkinLibraries;
}

void CFrameSkins::SkinLibrariesRelease::operator()(CSkinLibraries* pLibraries) const {
  // The images' store outlives the frame: it must not keep a library
  // about to be freed. The libraries go only with the frame, when nothing
  // is drawn any more, so the looks are not read again from the package
  // put back: the next frame sets its own look.
  CTKResourceImages* pImages = GetResourceImages();
  const HMODULE hOwn = AfxGetResourceHandle();
  if (pImages && pImages->GetModule() && pImages->GetModule() != hOwn)
    if (const SkinSource* pOwn = FindStyleSource(SkinStyle::Office2007Blue)) pImages->SetModule(hOwn, pOwn->ini, FALSE);
  delete pLibraries;
}
