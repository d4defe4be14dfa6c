/*
 * Keeps bars in the order they were added and finds them by pointer, id or index; each entry owns
 * one reference until RemoveAll, which the destructor also runs.
 */
#include "toolkit/commandbars/commandbarlist.h"

#include "toolkit/commandbars/commandbar.h"

CTKCommandBarList::CTKCommandBarList() = default;

CTKCommandBarList::~CTKCommandBarList() { RemoveAll(); }

void CTKCommandBarList::Add(CTKCommandBar* pBar) {
  // Nulls are dropped here, which lets FindBar use each entry untested. Duplicates are not: a bar
  // added twice needs two references.
  if (pBar) m_arrBars.push_back(CTKRefPtr<CTKCommandBar>::Adopt(pBar));
}

BOOL CTKCommandBarList::Contains(const CTKCommandBar* pBar) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_arrBars[i].Get() == pBar) return TRUE;
  return FALSE;
}

CTKCommandBar* CTKCommandBarList::FindBar(int nBarID) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_arrBars[i]->GetBarID() == nBarID) return m_arrBars[i].Get();
  return nullptr;
}

CTKCommandBar* CTKCommandBarList::GetAt(int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? m_arrBars[nIndex].Get() : nullptr;
}

void CTKCommandBarList::RemoveAll() {
  // Emptied first: a bar's last release may ask the list again.
  std::vector<CTKRefPtr<CTKCommandBar>> bars = std::exchange(m_arrBars, {});
  for (CTKRefPtr<CTKCommandBar>& pBar : bars) pBar.Reset();
}
