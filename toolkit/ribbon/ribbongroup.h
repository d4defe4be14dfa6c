// A ribbon group: a labelled box of controls on a tab, laid out in columns
// of up to three rows (or in free rows with controls grouping), with an
// optional option button in its caption row and a pop-up button that stands
// for the whole group once it is reduced. The controls belong to the bar
// that shows the group and stand there contiguously, just before the
// group's option button; the group holds a reference on each.
#pragma once

#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "platform/base/cmdtarget.h"
#include "platform/base/collections.h"
#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "toolkit/commandbars/controlbutton.h"
#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/common/refptr.h"

class CDC;
class CTKCommandBar;
class CTKPropExchange;
class CTKRibbonBar;
class CTKRibbonGroup;
class CTKRibbonGroups;
class CTKRibbonTab;

// The layout's size classes (the container style it gives a control).
enum class TKRibbonSize : int { None = 0, Small = 2, SmallCaption = 3, Large = 4 };

// Control flag 0x80: the control starts a new column or row.
constexpr DWORD kTKRibbonControlFlagBreak = 0x80;

// The dialog launcher in a group's caption row.
class CTKRibbonGroupOption : public CTKControlButton {
  DECLARE_SERIAL(CTKRibbonGroupOption)

 public:
  CTKRibbonGroupOption();
  CSize GetSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;
  BOOL IsCustomizable() const override { return FALSE; }
};

// The reduced group's one large button; it opens the group in a pop-up bar.
class CTKRibbonGroupControlPopup : public CTKControlPopup {
  DECLARE_SERIAL(CTKRibbonGroupControlPopup)

 public:
  explicit CTKRibbonGroupControlPopup(CTKRibbonGroup* pGroup = nullptr);
  ~CTKRibbonGroupControlPopup() override;
  CTKRibbonGroup* GetGroup() const { return m_pGroup; }
  void SetGroup(CTKRibbonGroup* pGroup) { m_pGroup = pGroup; }
  // The group it opens: its own, else (a copy on the quick-access toolbar,
  // which keeps no pointer that could outlive the group) the group of its
  // id in its ribbon; null when there is none.
  CTKRibbonGroup* FindShownGroup() const;
  BOOL IsVisible(DWORD dwSkipFlags = 0) const override;
  CSize GetSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;
  BOOL SetPopuped(BOOL bPopuped) override;
  void Copy(CTKControl* pSource, BOOL bRecursive = FALSE) override;

 private:
  CTKRibbonGroup* m_pGroup;
};

class CTKRibbonGroup : public CCmdTarget {
  DECLARE_SERIAL(CTKRibbonGroup)

 public:
  CTKRibbonGroup();
  ~CTKRibbonGroup() override;
  CTKRibbonGroup(const CTKRibbonGroup&) = delete;
  CTKRibbonGroup& operator=(const CTKRibbonGroup&) = delete;

  // ---- controls ----
  int GetCount() const { return static_cast<int>(m_arrControls.GetSize()); }
  CTKControl* GetAt(int nIndex) const;
  // Made (or taken) through the parent bar's collection at the bar position
  // of the group position (end when out of range), referenced and hidden
  // with 0x80 while the group is not shown.
  CTKControl* AddByType(TKControlType type, int nId, const CString& strParameter = CString(), int nBefore = -1,
                        BOOL bTemporary = FALSE);
  CTKControl* Add(CTKControl* pControl, int nId, const CString& strParameter = CString(), int nBefore = -1,
                  BOOL bTemporary = FALSE);
  CTKControl* AddClone(CTKControl* pSource, int nBefore = -1, BOOL bRecursive = TRUE);
  // One control per id (0: the next begins a group); the site may supply
  // or adjust each (messages 10334 and 10335).
  void AddControls(const UINT* pIds, int nCount);
  // The RT_TOOLBAR resource of the id; FALSE when it is missing or the
  // icons fail.
  BOOL LoadToolBar(UINT nIDResource, BOOL bLoadIcons = TRUE);
  void RemoveAt(int nIndex);
  void Remove(CTKControl* pControl);
  void RemoveAll();
  // -1 when the control belongs to another group.
  int IndexOf(const CTKControl* pControl) const;
  // The bar position a group position stands at (before the option button).
  int GetBarIndex(int nIndex) const;

  // ---- properties ----
  CString GetCaption() const { return m_strCaption; }
  void SetCaption(const CString& strCaption);
  int GetID() const { return m_nId; }
  void SetID(int nId);
  // The same with the id's string already read (empty when it has none).
  void SetID(int nId, const CString& strPrompt);
  int GetIconId() const { return m_nIconId; }
  void SetIconId(int nIconId) { m_nIconId = nIconId; }
  int GetIndex() const { return m_nIndex; }
  CRect GetRect() const { return m_rcGroup; }
  CRect GetCaptionRect() const;
  BOOL IsVisible() const;
  void SetVisible(BOOL bVisible);
  BOOL IsReduced() const { return m_bReduced; }
  BOOL IsHighlighted() const;
  BOOL IsOptionButtonVisible() const { return m_bShowOptionButton && !m_bReduced; }
  void ShowOptionButton(BOOL bShow);
  BOOL IsControlsGrouping() const { return m_bControlsGrouping; }
  void SetControlsGrouping(BOOL bGrouping);
  BOOL IsControlsCentering() const { return m_bControlsCentering; }
  void SetControlsCentering(BOOL bCentering);
  BOOL IsAlignLabels() const { return m_bAlignLabels; }
  void SetAlignLabels(BOOL bAlign) { m_bAlignLabels = bAlign; }
  int GetAllowReduceLevels() const { return m_nAllowReduceLevels; }
  void SetAllowReduceLevels(int nLevels) { m_nAllowReduceLevels = nLevels; }
  int GetGroupingRows() const { return m_nGroupingRows; }
  CTKRibbonGroups* GetGroups() const { return m_pGroups; }
  CTKRibbonTab* GetParentTab() const;
  CTKCommandBar* GetParentBar() const { return m_pParent; }
  CTKRibbonBar* GetRibbonBar() const { return m_pRibbonBar; }
  void SetBars(CTKCommandBar* pParent, CTKRibbonBar* pRibbonBar) {
    m_pParent = pParent;
    m_pRibbonBar = pRibbonBar;
  }
  CTKRibbonGroupOption* GetControlGroupOption() const { return m_pControlGroupOption.Get(); }
  CTKRibbonGroupControlPopup* GetControlGroupPopup() const { return m_pControlGroupPopup.Get(); }

  // ---- what every group may change ----
  virtual void SetRect(CRect rc);
  virtual void Copy(CTKRibbonGroup* pSource);
  virtual void Draw(CDC* pDC, CRect rcClipBox);
  // Loading reads every stored control into new objects first, each of a
  // control class; only a whole list replaces the group's controls.
  virtual void DoPropExchange(CTKPropExchange* pPX);
  virtual void ArrangeInRow();
  virtual void OnGroupAdded();
  virtual void OnGroupRemoved();
  virtual int GetCaptionWidth(CDC* pDC);

  // ---- the layout pass (ribbongroup_layout.cpp) ----
  // A: the layout record from the unreduced state.
  virtual void OnBeforeReposition(CDC* pDC);
  // F: the record applied to the controls, then freed.
  virtual void OnAfterReposition();
  // B: the width at the current reduction.
  virtual int CalcWidth(CDC* pDC);
  // D: one reduction step of the level; TRUE when something changed.
  virtual BOOL OnReduceSize(int nLevel, int nExcess);
  // E: widens the last resizable gallery; TRUE when it grew.
  virtual BOOL OnExtendSize(int nSpare);
  // C: the controls and the group placed.
  virtual void SetPosition(int nWidth, int x, int y);

#ifndef NDEBUG
  // Controls stand contiguously before the option button, each knowing
  // the group; the buttons belong to the parent bar's collection.
  std::string CheckInvariants() const;
#endif

 protected:
  friend class CTKRibbonGroups;
  struct LayoutItem;
  struct LayoutRecord;
  void InsertControl(CTKControl* pControl, int nBefore);
  void CalcGroupingWidth(CDC* pDC);
  int LayoutGroupingRows(int nRows, int nBreakWidth, BOOL bApply);
  int CountRowsAt(int nBreakWidth) const;
  static void ShareLabelWidths(LayoutRecord& record);
  BOOL ReduceColumn(BOOL bLargeOnly, TKRibbonSize from, TKRibbonSize to, BOOL bSameLeft);
  // The controls' hide flag 0x80 from whether the group shows now.
  void UpdateControlsVisibility();

  BOOL m_bControlsCentering = FALSE;
  BOOL m_bControlsGrouping = FALSE;
  CString m_strCaption;
  int m_nIndex = -1;
  CTKRibbonGroups* m_pGroups = nullptr;
  CRect m_rcGroup;
  CArray<CTKRefPtr<CTKControl>> m_arrControls;
  CTKCommandBar* m_pParent = nullptr;
  CTKRibbonBar* m_pRibbonBar = nullptr;
  int m_nId = -1;
  // The string of the id m_nPromptId, kept for the group's action.
  CString m_strPrompt;
  int m_nPromptId = -1;
  int m_nIconId = -1;
  CTKRefPtr<CTKRibbonGroupOption> m_pControlGroupOption;
  CTKRefPtr<CTKRibbonGroupControlPopup> m_pControlGroupPopup;
  BOOL m_bReduced = FALSE;
  BOOL m_bShowOptionButton = FALSE;
  BOOL m_bVisible = TRUE;
  int m_nAllowReduceLevels = 4;
  int m_nGroupingRows = 2;
  BOOL m_bAlignLabels = TRUE;
  std::unique_ptr<LayoutRecord> m_pLayout;
  // Galleries widened by the last pass, with their widths before it.
  std::vector<std::pair<CTKControl*, int>> m_arrExtended;
  // Controls read by a load, waiting for the group to join its bar.
  std::vector<CTKRefPtr<CTKControl>> m_arrLoaded;
  void TakeLoadedControls();
  void ReleaseLoadedControls();
};
