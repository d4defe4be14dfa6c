/*
 * Keeps extra data, such as a pinned mark, beside each name of the recent file list. Slot i of
 * m_arrItems belongs to slot i of the base class's m_arrNames, so whatever moves or drops a name
 * must do the same to its extras. Pinned marks are stored in the profile by slot, next to the
 * names.
 */
#include "toolkit/ribbon/pinablerecentfilelist.h"

namespace {
constexpr const char16_t* kPinnedFormat = u"Pinned%d";
}  // namespace

CTKPinableRecentFileList::CTKPinableRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                                                   int nMaxDispLen)
    : CRecentFileList(nStart, lpszSection, lpszEntryFormat, nSize, nMaxDispLen),
      m_arrItems(static_cast<size_t>(m_nSize)) {}

CTKPinableRecentFileList::CItem* CTKPinableRecentFileList::GetItem(int nIndex) {
  // The pointer stands for a slot, not a file: after Add or Remove it may describe another file.
  return nIndex >= 0 && nIndex < m_nSize ? &m_arrItems[static_cast<size_t>(nIndex)] : nullptr;
}

void CTKPinableRecentFileList::SetPinned(int nIndex, BOOL bPinned) {
  if (CItem* pItem = GetItem(nIndex)) pItem->bPinned = bPinned;
}

BOOL CTKPinableRecentFileList::IsPinned(int nIndex) const {
  return nIndex >= 0 && nIndex < m_nSize && m_arrItems[static_cast<size_t>(nIndex)].bPinned;
}

void CTKPinableRecentFileList::Add(LPCTSTR lpszPathName) {
  if (m_nSize == 0 || !lpszPathName || !*lpszPathName) return;
  const CString name(lpszPathName);
  // A name not found takes the last slot, whose entry drops out. With A, B, C, adding C moves its
  // extras to the front, giving C, A, B; adding D drops C's extras and gives D, A, B.
  int nFound = m_nSize - 1;
  for (int i = 0; i < m_nSize; ++i)
    if (m_arrNames[static_cast<size_t>(i)].CompareNoCase(name) == 0) {
      nFound = i;
      break;
    }
  // The file's own extras come along; a new file starts plain.
  CItem item = m_arrNames[static_cast<size_t>(nFound)].CompareNoCase(name) == 0
                   ? m_arrItems[static_cast<size_t>(nFound)]
                   : CItem();
  for (int i = nFound; i > 0; --i) m_arrItems[static_cast<size_t>(i)] = m_arrItems[static_cast<size_t>(i - 1)];
  m_arrItems[0] = item;
  // Called last, since the search above needs the names in their old order.
  CRecentFileList::Add(lpszPathName);
}

void CTKPinableRecentFileList::Remove(int nIndex) {
  if (nIndex < 0 || nIndex >= m_nSize) return;
  for (int i = nIndex; i < m_nSize - 1; ++i)
    m_arrItems[static_cast<size_t>(i)] = m_arrItems[static_cast<size_t>(i + 1)];
  m_arrItems[static_cast<size_t>(m_nSize - 1)] = CItem();
  CRecentFileList::Remove(nIndex);
}

void CTKPinableRecentFileList::ReadList() {
  CRecentFileList::ReadList();
  CWinApp* pApp = AfxGetApp();
  for (int i = 0; i < m_nSize; ++i) {
    CString strEntry;
    strEntry.Format(kPinnedFormat, i + 1);
    // Needs the names already read: an empty slot is never pinned, whatever the profile holds.
    m_arrItems[static_cast<size_t>(i)].bPinned = pApp && !m_arrNames[static_cast<size_t>(i)].IsEmpty() &&
                                                 pApp->GetProfileInt(m_strSectionName, strEntry, 0) != 0;
  }
}

void CTKPinableRecentFileList::WriteList() {
  CRecentFileList::WriteList();
  CWinApp* pApp = AfxGetApp();
  if (!pApp) return;
  for (int i = 0; i < m_nSize; ++i) {
    // Only pinned slots are written, because ReadList takes a missing entry as 0.
    if (m_arrNames[static_cast<size_t>(i)].IsEmpty() || !m_arrItems[static_cast<size_t>(i)].bPinned) continue;
    CString strEntry;
    strEntry.Format(kPinnedFormat, i + 1);
    pApp->WriteProfileInt(m_strSectionName, strEntry, 1);
  }
}
