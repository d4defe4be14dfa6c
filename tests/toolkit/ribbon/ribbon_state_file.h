// A ribbon's state stored into and read back from a file of the temporary
// folder, as a frame keeps it; the file goes with the object. The name
// carries the process id: the same test program may run twice at once.
#pragma once

#include <unistd.h>

#include "platform/base/cstring.h"
#include "platform/system/files.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchange_backends.h"
#include "toolkit/ribbon/ribbonbar.h"

namespace ribbontest {

class RibbonStateFile {
 public:
  explicit RibbonStateFile(const char16_t* pszName) {
    char16_t szPath[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, szPath);
    CString strProcess;
    strProcess.Format(u"%d-", static_cast<int>(::getpid()));
    m_strFile = CString(szPath) + strProcess + pszName;
    ::DeleteFileW(m_strFile);
  }
  ~RibbonStateFile() { ::DeleteFileW(m_strFile); }
  RibbonStateFile(const RibbonStateFile&) = delete;
  RibbonStateFile& operator=(const RibbonStateFile&) = delete;

  const CString& Path() const { return m_strFile; }
  void Store(CTKRibbonBar* pRibbon, CTKCommandBars* pOwner) const {
    CTKPropExchangeIniFile px(FALSE, nullptr, u"Ribbon");
    px.AssignFile(m_strFile);
    px.m_pOwner = pOwner;
    pRibbon->DoPropExchange(&px);
  }
  // False when the load was refused.
  bool Load(CTKRibbonBar* pRibbon, CTKCommandBars* pOwner) const {
    try {
      CTKPropExchangeIniFile px(TRUE, nullptr, u"Ribbon");
      px.AssignFile(m_strFile);
      px.m_pOwner = pOwner;
      pRibbon->DoPropExchange(&px);
    } catch (CException* e) {
      e->Delete();
      return false;
    }
    return true;
  }

 private:
  CString m_strFile;
};

}  // namespace ribbontest
