// The process-wide image store shows a package while a scope lives; the
// package it showed before comes back when the scope ends.
#pragma once

#include "platform/base/cstring.h"
#include "toolkit/common/resourceimages.h"

namespace imagetest {

class ImagePackageScope {
 public:
  ImagePackageScope(HMODULE hModule, LPCTSTR lpszIni)
      : m_hOldModule(GetResourceImages()->GetModule()), m_strOldIni(GetResourceImages()->GetIniName()) {
    GetResourceImages()->SetModule(hModule, lpszIni, FALSE);
  }
  ~ImagePackageScope() {
    GetResourceImages()->SetModule(m_hOldModule, m_strOldIni.IsEmpty() ? nullptr : m_strOldIni.GetString(), FALSE);
  }
  ImagePackageScope(const ImagePackageScope&) = delete;
  ImagePackageScope& operator=(const ImagePackageScope&) = delete;

 private:
  HMODULE m_hOldModule;
  CString m_strOldIni;
};

}  // namespace imagetest
