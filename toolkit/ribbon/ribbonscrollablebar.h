// What the three bars that show ribbon groups share (the ribbon, the tab
// pop-up of a minimised ribbon and the pop-up of a reduced group): the
// horizontal scroll of the groups with its two buttons, the highlighted
// group, and keeping a control in view.
#pragma once

#include "platform/base/geometry.h"
#include "toolkit/commandbars/controlbutton.h"

class CTKCommandBar;
class CTKRibbonGroup;
class CTKRibbonGroups;

class CTKRibbonScrollableBar {
 public:
  // One of the two group-scroll buttons. Held down it scrolls a step at
  // once, then on timer 17821: first after 4/5 of the double-click time,
  // then every 1/10 of it, until the button is released or disappears.
  class CControlGroupsScroll : public CTKControlButton {
   public:
    explicit CControlGroupsScroll(BOOL bLeft);
    BOOL IsLeft() const { return m_bLeft; }
    void Draw(CDC* pDC) override;
    void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
    BOOL IsCustomizable() const override { return FALSE; }
    static constexpr UINT_PTR kTimerId = 17821;

   private:
    BOOL m_bLeft;
  };

  static constexpr int kScrollStep = 40;
  static constexpr int kScrollButtonWidth = 12;

  CTKRibbonScrollableBar() = default;
  virtual ~CTKRibbonScrollableBar() = default;
  CTKRibbonScrollableBar(const CTKRibbonScrollableBar&) = delete;
  CTKRibbonScrollableBar& operator=(const CTKRibbonScrollableBar&) = delete;

  // Makes the two buttons and appends them to the bar's controls.
  void InitScrollableBar(CTKCommandBar* pParent);
  virtual void OnGroupsScroll(BOOL bLeft) = 0;
  virtual CRect GetGroupsRect() const = 0;
  virtual CTKRibbonGroup* HitTestGroup(CPoint point) const = 0;

  // A scroll step for the groups: closes pop-ups, moves the offset by 40
  // (not below 0) and lays the bar out again when it changed.
  void ScrollGroups(CTKRibbonGroups* pGroups, BOOL bLeft);
  void ShowScrollButtons(BOOL bLeft, BOOL bRight);
  void EnsureVisible(CTKRibbonGroups* pGroups, CTKControl* pControl);
  CTKRibbonGroup* GetHighlightedGroup() const { return m_pHighlightedGroup; }
  void SetHighlightedGroup(CTKRibbonGroup* pGroup);
  CControlGroupsScroll* GetScrollButton(BOOL bLeft) const { return bLeft ? m_pScrollLeft : m_pScrollRight; }
  int GetScrollOffset() const { return m_nScrollOffset; }
  // The owner lays out again (through its own layout path).
  virtual void OnScrollLayout() = 0;

 protected:
  int m_nScrollOffset = 0;
  CTKCommandBar* m_pParent = nullptr;
  CControlGroupsScroll* m_pScrollLeft = nullptr;
  CControlGroupsScroll* m_pScrollRight = nullptr;
  CTKRibbonGroup* m_pHighlightedGroup = nullptr;
};
