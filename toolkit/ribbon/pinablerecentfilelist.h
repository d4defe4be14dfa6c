// The application's recent-file list with a pin, an icon and an optional
// caption per entry. Pinned flags travel with their file when the list
// reorders and are stored beside the names ("Pinned%d").
#pragma once

#include <vector>

#include "platform/framework/afxapp.h"

class CTKPinableRecentFileList : public CRecentFileList {
 public:
  // The section a list must be stored under to offer its pins.
  static constexpr const char16_t* kSectionName = u"PinableRecentFileList";

  struct CItem {
    CString strCaption;
    int nIconId = 0;
    BOOL bPinned = FALSE;
  };

  CTKPinableRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize, int nMaxDispLen = 30);

  // The entry's extras; null outside the list.
  CItem* GetItem(int nIndex);
  void SetPinned(int nIndex, BOOL bPinned);
  BOOL IsPinned(int nIndex) const;

  void Add(LPCTSTR lpszPathName) override;
  void Remove(int nIndex) override;
  void ReadList() override;
  void WriteList() override;

 private:
  std::vector<CItem> m_arrItems;
};
