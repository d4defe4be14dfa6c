// The groups of one ribbon tab, and their layout across the groups row:
// measuring, reducing step by step until they fit (or can give up nothing
// more), widening one gallery into spare room, scrolling and placing.
#pragma once

#include "platform/base/cmdtarget.h"
#include "platform/base/collections.h"
#include "platform/base/cstring.h"
#include "platform/base/geometry.h"

class CDC;
class CTKPropExchange;
class CTKRibbonGroup;
class CTKRibbonTab;

class CTKRibbonGroups : public CCmdTarget {
 public:
  explicit CTKRibbonGroups(CTKRibbonTab* pTab);
  ~CTKRibbonGroups() override;
  CTKRibbonGroups(const CTKRibbonGroups&) = delete;
  CTKRibbonGroups& operator=(const CTKRibbonGroups&) = delete;

  int GetCount() const { return static_cast<int>(m_arrGroups.GetSize()); }
  CTKRibbonGroup* GetAt(int nIndex) const;
  CTKRibbonTab* GetParentTab() const { return m_pParentTab; }
  // A new group with the caption and id, then the controls of the tool-bar
  // resource of the id.
  CTKRibbonGroup* Add(const CString& strCaption, int nId = -1);
  CTKRibbonGroup* Insert(int nIndex, const CString& strCaption, int nId = -1);
  // The same with the id's string already read (empty when it has none).
  CTKRibbonGroup* Insert(int nIndex, const CString& strCaption, int nId, const CString& strPrompt);
  // Takes the caller's reference.
  CTKRibbonGroup* InsertAt(int nIndex, CTKRibbonGroup* pGroup);
  void RemoveAll();
  CTKRibbonGroup* HitTest(CPoint point) const;
  CTKRibbonGroup* Find(int nId) const;
  void Copy(CTKRibbonGroups* pSource);
  // Loading reads every stored group (of a group class) before the current
  // ones go.
  void DoPropExchange(CTKPropExchange* pPX);

  // The layout across the width with the margins (left, top, right,
  // bottom) and the scroll offset the bar asks for (clamped to the
  // groups); answers how many reduction steps the pass took.
  int RepositionGroups(CDC* pDC, int nWidth, CRect rcMargins, int nAskedOffset);
  // What lies beyond the right edge after the last layout.
  int GetScrollOverflow() const { return m_nScrollOverflow; }
  int GetScrollPos() const { return m_nScrollPos; }
  void SetScrollPos(int nPos) { m_nScrollPos = nPos; }
  // The groups' total width after the last layout.
  int GetTotalWidth() const { return m_nTotalWidth; }

 private:
  void RefreshIndexes();
  CArray<CTKRibbonGroup*, CTKRibbonGroup*> m_arrGroups;
  CTKRibbonTab* m_pParentTab;
  int m_nScrollPos = 0;
  int m_nTotalWidth = 0;
  int m_nScrollOverflow = 0;
};
