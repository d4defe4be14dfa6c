// The pop-up bars that show ribbon groups: a tab's groups while the ribbon
// is minimised, and one reduced group. Each shows copies: executing a
// copied control runs the command of the control it copies.
#pragma once

#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/refptr.h"
#include "toolkit/ribbon/ribbonscrollablebar.h"

class CTKRibbonBar;
class CTKRibbonGroup;
class CTKRibbonTab;

class CTKRibbonTabPopupToolBar : public CTKPopupToolBar, public CTKRibbonScrollableBar {
 public:
  explicit CTKRibbonTabPopupToolBar(CTKRibbonTab* pTab);
  ~CTKRibbonTabPopupToolBar() override;
  CTKRibbonTab* GetTabCopy() const { return m_pTab.Get(); }
  CTKRibbonBar* GetRibbonBar() const { return m_pRibbonBar; }

  // Below the tab row, or above it when it would pass the work area's
  // bottom; as wide as the ribbon within the work area.
  CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
  CRect CalcPopupRect(CPoint pt, CSize sz) override;
  void DrawCommandBar(CDC* pDC, CRect rcClipBox) override;
  CSize GetIconSize() const override;
  CSize GetButtonSize() const override;
  BOOL Popup(CTKControl* pControlPopup, BOOL bSelectFirst = FALSE) override;
  BOOL SetTrackingMode(TKTrackingMode mode, BOOL bSelectFirst = TRUE, BOOL bKeyboard = FALSE) override;
  // The tab's group controls get tips; arrows move by position; Escape
  // closes every pop-up unless the ribbon was entered by a tab's letter
  // (ribbonkeytips.cpp).
  void CreateKeyboardTips() override;
  BOOL ProcessNavigationKey(Navigation code) override;

  void OnGroupsScroll(BOOL bLeft) override;
  CRect GetGroupsRect() const override { return m_rcGroups; }
  CTKRibbonGroup* HitTestGroup(CPoint point) const override;
  void OnScrollLayout() override;

 private:
  void LayoutGroups();
  CTKRefPtr<CTKRibbonTab> m_pTab;
  CTKRibbonBar* m_pRibbonBar;
  CRect m_rcGroups;
  CRect m_rcPopup;
};

class CTKRibbonGroupPopupToolBar : public CTKPopupToolBar, public CTKRibbonScrollableBar {
 public:
  explicit CTKRibbonGroupPopupToolBar(CTKRibbonGroup* pGroup = nullptr);
  ~CTKRibbonGroupPopupToolBar() override;
  CTKRibbonGroup* GetGroupCopy() const { return m_pGroup.Get(); }
  CTKRibbonGroup* GetShownGroup() const { return m_pShownGroup; }

  CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
  void DrawCommandBar(CDC* pDC, CRect rcClipBox) override;
  CSize GetIconSize() const override;
  CSize GetButtonSize() const override;
  // The group's controls get tips; arrows move by position
  // (ribbonkeytips.cpp).
  void CreateKeyboardTips() override;
  BOOL ProcessNavigationKey(Navigation code) override;

  void OnGroupsScroll(BOOL) override {}
  CRect GetGroupsRect() const override;
  CTKRibbonGroup* HitTestGroup(CPoint point) const override;
  void OnScrollLayout() override {}

 private:
  CTKRefPtr<CTKRibbonGroup> m_pGroup;
  CTKRibbonBar* m_pRibbonBar = nullptr;
  CTKRibbonGroup* m_pShownGroup = nullptr;
};
