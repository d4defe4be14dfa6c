/*
 * Keeps the ordered groups of one ribbon tab, holding one reference to each, and lays them out in
 * a row. InsertAt alone puts groups into the array and RemoveAll alone takes them out, so owner,
 * bars, index and references are dealt with in those two places. RepositionGroups measures the
 * visible groups, shrinks them step by step while they are too wide, offers spare room to one,
 * then places them and records the scroll figures. Each stage relies on the widths left by the
 * stage before it.
 */
#include "toolkit/ribbon/ribbongroups.h"

#include <algorithm>
#include <vector>

#include "toolkit/commandbars/commandbar.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbonpaintmanager.h"
#include "toolkit/ribbon/ribbontab.h"

namespace {

// The gap after every group that has something in it.
constexpr int kGroupGap = 7;
// More groups than a tab could show is a damaged store.
constexpr DWORD kMaxStoredGroups = 1024;

}  // namespace

CTKRibbonGroups::CTKRibbonGroups(CTKRibbonTab* pTab) : m_pParentTab(pTab) {}

CTKRibbonGroups::~CTKRibbonGroups() { RemoveAll(); }

CTKRibbonGroup* CTKRibbonGroups::GetAt(int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? m_arrGroups[nIndex] : nullptr;
}

CTKRibbonGroup* CTKRibbonGroups::Add(const CString& strCaption, int nId) { return Insert(GetCount(), strCaption, nId); }

CTKRibbonGroup* CTKRibbonGroups::Insert(int nIndex, const CString& strCaption, int nId) {
  return Insert(nIndex, strCaption, nId, GetResourceManager()->LoadIdString(nId));
}

CTKRibbonGroup* CTKRibbonGroups::Insert(int nIndex, const CString& strCaption, int nId, const CString& strPrompt) {
  auto* pGroup = new CTKRibbonGroup();
  pGroup->SetID(nId, strPrompt);
  pGroup->SetCaption(strCaption);
  // The group is placed before its tool bar loads, so LoadToolBar works on a group whose owner and
  // bars are already set. The default id -1 loads nothing.
  InsertAt(nIndex, pGroup);
  // A group id without a tool-bar resource simply adds no controls.
  if (nId > 0) pGroup->LoadToolBar(static_cast<UINT>(nId), TRUE);
  return pGroup;
}

CTKRibbonGroup* CTKRibbonGroups::InsertAt(int nIndex, CTKRibbonGroup* pGroup) {
  if (!pGroup) return nullptr;
  if (nIndex < 0 || nIndex > GetCount()) nIndex = GetCount();
  CTKRibbonBar* pRibbon = m_pParentTab ? m_pParentTab->GetRibbonBar() : nullptr;
  // Owner and bars come before the array entry, and the indexes are renewed before OnGroupAdded,
  // so that call and TakeLoadedControls see a group that is fully in place.
  pGroup->m_pGroups = this;
  pGroup->SetBars(m_pParentTab ? m_pParentTab->GetParentBar() : nullptr, pRibbon);
  m_arrGroups.InsertAt(nIndex, pGroup);
  RefreshIndexes();
  pGroup->OnGroupAdded();
  pGroup->TakeLoadedControls();
  if (pRibbon) pRibbon->DelayLayout();
  return pGroup;
}

void CTKRibbonGroups::RemoveAll() {
  for (int i = 0; i < GetCount(); ++i) {
    // Adopt takes over the array's reference without adding one, so it is released at the end of
    // each turn. OnGroupRemoved runs while m_pGroups still points here; the pointer is cleared
    // after it because a group held elsewhere can outlive this collection.
    const auto pGroup = CTKRefPtr<CTKRibbonGroup>::Adopt(m_arrGroups[i]);
    pGroup->OnGroupRemoved();
    pGroup->m_pGroups = nullptr;
  }
  m_arrGroups.RemoveAll();
  RefreshIndexes();
}

void CTKRibbonGroups::RefreshIndexes() {
  for (int i = 0; i < GetCount(); ++i) m_arrGroups[i]->m_nIndex = i;
}

CTKRibbonGroup* CTKRibbonGroups::HitTest(CPoint point) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_arrGroups[i]->IsVisible() && m_arrGroups[i]->GetRect().PtInRect(point)) return m_arrGroups[i];
  return nullptr;
}

CTKRibbonGroup* CTKRibbonGroups::Find(int nId) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_arrGroups[i]->GetID() == nId) return m_arrGroups[i];
  return nullptr;
}

void CTKRibbonGroups::Copy(CTKRibbonGroups* pSource) {
  // Copying from itself has to stop here, since RemoveAll would empty the source before it is
  // read.
  if (!pSource || pSource == this) return;
  RemoveAll();
  for (int i = 0; i < pSource->GetCount(); ++i) {
    CTKRibbonGroup* pSourceGroup = pSource->GetAt(i);
    // Creating from the source's runtime class keeps the type of a derived group.
    auto* pGroup = static_cast<CTKRibbonGroup*>(pSourceGroup->GetRuntimeClass()->CreateObject());
    InsertAt(GetCount(), pGroup);
    pGroup->Copy(pSourceGroup);
  }
}

void CTKRibbonGroups::DoPropExchange(CTKPropExchange* pPX) {
  CTKPropExchangeEnumeratorHolder enumerator(pPX->GetEnumerator(u"Group"));
  if (pPX->IsStoring()) {
    POSITION pos = enumerator->GetPosition(static_cast<DWORD>(GetCount()));
    for (int i = 0; pos; ++i) {
      CTKPropExchangeSection section(enumerator->GetNext(pos));
      CObject* pObject = m_arrGroups[i];
      section->ExchangeObject(&pObject, RUNTIME_CLASS(CTKRibbonGroup));
      m_arrGroups[i]->DoPropExchange(section);
    }
    return;
  }
  // Every group (with its controls) is read before any present one goes.
  std::vector<CTKRefPtr<CTKRibbonGroup>> loaded;
  POSITION pos = enumerator->GetPosition();
  // Checked before the first group is created: 1025 entries throw and leave the present groups as
  // they are, 1024 are still read.
  if (enumerator->GetCount() > kMaxStoredGroups) AfxThrowArchiveException(CArchiveException::badIndex);
  CTKRibbonBar* pRibbon = m_pParentTab ? m_pParentTab->GetRibbonBar() : nullptr;
  while (pos) {
    CTKPropExchangeSection section(enumerator->GetNext(pos));
    CObject* pObject = nullptr;
    if (!section->ExchangeObject(&pObject, RUNTIME_CLASS(CTKRibbonGroup)) || !pObject)
      AfxThrowArchiveException(CArchiveException::badClass);
    auto* pGroup = static_cast<CTKRibbonGroup*>(pObject);
    // Adopted before its content is read, so an exception in DoPropExchange releases this group
    // and those read earlier.
    loaded.push_back(CTKRefPtr<CTKRibbonGroup>::Adopt(pGroup));
    // The stored controls join the ribbon's collection once placed.
    pGroup->SetBars(pRibbon, pRibbon);
    pGroup->DoPropExchange(section);
    pGroup->SetBars(nullptr, nullptr);
  }
  RemoveAll();
  // The groups take the loaded references.
  for (CTKRefPtr<CTKRibbonGroup>& pGroup : loaded) InsertAt(GetCount(), pGroup.Detach());
}

int CTKRibbonGroups::RepositionGroups(CDC* pDC, int nWidth, CRect rcMargins, int nAskedOffset) {
  CTKRibbonBar* pRibbon = m_pParentTab ? m_pParentTab->GetRibbonBar() : nullptr;
  CTKRibbonPaintManager* pPaintManager = pRibbon ? pRibbon->GetRibbonPaintManager() : nullptr;
  const int nSpacing = pPaintManager ? pPaintManager->GetGroupSpacing() : 2;
  const int nCount = GetCount();
  // Visibility is sampled once, so the whole pass works with the same set of groups. A hidden
  // group keeps width 0 and is never reduced, extended or placed.
  std::vector<int> widths(static_cast<size_t>(nCount), 0);
  std::vector<BOOL> visible(static_cast<size_t>(nCount), FALSE);
  for (int i = 0; i < nCount; ++i) {
    CTKRibbonGroup* pGroup = m_arrGroups[i];
    visible[static_cast<size_t>(i)] = pGroup->m_bVisible;
    if (visible[static_cast<size_t>(i)]) pGroup->OnBeforeReposition(pDC);
  }
  for (int i = 0; i < nCount; ++i)
    if (visible[static_cast<size_t>(i)]) widths[static_cast<size_t>(i)] = m_arrGroups[i]->CalcWidth(pDC);

  const int nAvailable = nWidth - rcMargins.left - rcMargins.right;
  // The last non-empty group adds no gap: widths 100, 0 and 80 need 100 + 7 + 80 = 187.
  auto needed = [&] {
    int nTotal = 0;
    int nLast = -1;
    for (int i = 0; i < nCount; ++i)
      if (visible[static_cast<size_t>(i)] && widths[static_cast<size_t>(i)] > 0) nLast = i;
    for (int i = 0; i < nCount; ++i) {
      nTotal += widths[static_cast<size_t>(i)];
      if (widths[static_cast<size_t>(i)] > 0 && i != nLast) nTotal += kGroupGap;
    }
    return nTotal;
  };
  int nSteps = 0;
  int nNeeded = needed();
  // Each turn makes one reduction and then starts again at level 0 with the last group, so a
  // higher level is tried only when no group gives way at the lower ones. Only the reduced group
  // is measured again. The loop ends when the groups fit or when levels 0 to 3 find nothing left
  // to reduce.
  while (nNeeded > nAvailable) {
    BOOL bReduced = FALSE;
    for (int nLevel = 0; nLevel <= 3 && !bReduced; ++nLevel) {
      for (int i = nCount - 1; i >= 0 && !bReduced; --i) {
        if (!visible[static_cast<size_t>(i)]) continue;
        CTKRibbonGroup* pGroup = m_arrGroups[i];
        if (!pGroup->OnReduceSize(nLevel, nNeeded - nAvailable)) continue;
        widths[static_cast<size_t>(i)] = pGroup->CalcWidth(pDC);
        bReduced = TRUE;
      }
    }
    if (!bReduced) break;
    ++nSteps;
    nNeeded = needed();
  }
  // The first group to accept, counted from the right, ends the search. This can also follow a
  // reduction that freed more than was missing.
  if (nNeeded < nAvailable) {
    for (int i = nCount - 1; i >= 0; --i) {
      if (!visible[static_cast<size_t>(i)]) continue;
      if (!m_arrGroups[i]->OnExtendSize(nAvailable - nNeeded)) continue;
      widths[static_cast<size_t>(i)] = m_arrGroups[i]->CalcWidth(pDC);
      break;
    }
  }

  // Starting at minus one gap cancels the gap behind the last group. With the fallback spacing of
  // 2, widths 100 and 80 give -7 + 107 + 87 = 187.
  int nTotal = -kGroupGap;
  for (int i = 0; i < nCount; ++i)
    if (visible[static_cast<size_t>(i)]) nTotal += nSpacing + widths[static_cast<size_t>(i)] + 5;
  m_nTotalWidth = nTotal;
  int nOffset = 0;
  if (nTotal > nAvailable) {
    // The offset is held between 0 and the excess. With a total of 500 in 400, an asked 150
    // becomes 100 and leaves no overflow, while 30 stays and leaves 70.
    nOffset = std::max(0, std::min(nAskedOffset, nTotal - nAvailable));
  }
  m_nScrollPos = nOffset;
  int x = rcMargins.left - nOffset;
  for (int i = 0; i < nCount; ++i) {
    if (!visible[static_cast<size_t>(i)]) continue;
    m_arrGroups[i]->SetPosition(widths[static_cast<size_t>(i)], x, rcMargins.top);
    x += nSpacing + widths[static_cast<size_t>(i)] + 5;
  }
  for (int i = 0; i < nCount; ++i)
    if (visible[static_cast<size_t>(i)]) m_arrGroups[i]->OnAfterReposition();
  m_nScrollOverflow = std::max(0, nTotal - nOffset - nAvailable);
  return nSteps;
}
