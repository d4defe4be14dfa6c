// The ribbon's system button and the application menu it opens: the menu
// (a pop-up bar with its foot buttons in the bottom border), the side pages
// opened from its commands, and the foot buttons themselves. The ribbon
// makes the button from the first sub-menu of the menu it loads; the
// site's control-creation answers supply the menu's special items.
#pragma once

#include "toolkit/commandbars/controlbutton.h"
#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/commandbars/popupbar.h"

class CTKRibbonBar;

// The round button at the top left of a ribbon with a caption row, or, in
// a caption style (any style but automatic), a "File" button in the tab row.
class CTKRibbonControlSystemButton : public CTKControlPopup {
  DECLARE_SERIAL(CTKRibbonControlSystemButton)

 public:
  // Manual update, and hidden from customisation.
  static constexpr DWORD kSystemButtonFlags = 0x18;
  // The least size of a caption-style button.
  static constexpr int kCaptionMinWidth = 56;
  static constexpr int kCaptionMinHeight = 23;
  // How far a round button's menu moves up over the tab row.
  static constexpr int kMenuOverlap = 18;
  // The system command of a double click on a frame's icon.
  static constexpr UINT kCloseFromIcon = 61539;

  CTKRibbonControlSystemButton();
  ~CTKRibbonControlSystemButton() override;
  // How many system buttons exist: with none, no ribbon need search its
  // controls for one (asked for every control measured or drawn).
  static int GetInstanceCount() { return s_nInstances; }

  BOOL IsCaptionStyle() const;
  BOOL IsCloseOnDblClick() const { return m_bCloseOnDblClick; }
  void SetCloseOnDblClick(BOOL bClose) { m_bCloseOnDblClick = bClose; }
  CTKRibbonBar* GetRibbonBar() const;

  // A button that opens a backstage view opens or closes it itself: the
  // view is no menu the ribbon tracks.
  void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
  void Execute() override;
  // The pressed look while the backstage view is open.
  void ShowPopuped(BOOL bPopuped);

  CSize GetSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;
  void AdjustDropDownRect(CRect& rc, BOOL bVertical) const override;
  // Closes every pop-up; a caption-style button, one on a child window's
  // site or one told not to close runs its command, any other closes the
  // frame as a double click on its icon does.
  BOOL OnLButtonDblClk(CPoint point) override;
  BOOL IsCustomizable() const override { return FALSE; }
  void SetBeginGroup(BOOL) override {}
  void Copy(CTKControl* pSource, BOOL bRecursive = FALSE) override;

 private:
  BOOL m_bCloseOnDblClick = TRUE;
  static inline int s_nInstances = 0;
};

// The application menu: commands on the left, lists beside them, and foot
// buttons in the bottom border lined up from the right.
class CTKRibbonSystemPopupBar : public CTKPopupBar {
  DECLARE_SERIAL(CTKRibbonSystemPopupBar)

 public:
  static constexpr int kFootButtonGap = 6;

  CTKRibbonSystemPopupBar();
  static CTKRibbonSystemPopupBar* CreateSystemPopupBar(CTKCommandBars* pCommandBars);

  CRect GetBorders() override;
  CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
  void DrawCommandBar(CDC* pDC, CRect rcClipBox) override;
  CTKPopupBar* Clone(BOOL bRecursive = FALSE) override;

 protected:
  // The point over the button that opened the menu passes through to it.
  LRESULT OnNcHitTest(CPoint point);
  DECLARE_MESSAGE_MAP()
};

// A side page of the application menu, at least as tall as the menu's
// inner part.
class CTKRibbonSystemPopupBarPage : public CTKPopupBar {
  DECLARE_SERIAL(CTKRibbonSystemPopupBarPage)

 public:
  CTKRibbonSystemPopupBarPage();
  static CTKRibbonSystemPopupBarPage* CreateSystemPopupBarPage(CTKCommandBars* pCommandBars);

  void AdjustExcludeRect(CRect& rc, BOOL bVertical) override;
  CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
  CTKPopupBar* Clone(BOOL bRecursive = FALSE) override;
  int GetMinimumHeight() const { return m_nMinHeight; }

 private:
  CTKRibbonSystemPopupBar* GetSystemPopupBar() const;
  int m_nMinHeight = 0;
};

// A button at the foot of the application menu ("Options", "Exit").
class CTKRibbonControlSystemPopupBarButton : public CTKControlButton {
  DECLARE_SERIAL(CTKRibbonControlSystemPopupBarButton)

 public:
  CTKRibbonControlSystemPopupBarButton();
  BOOL IsSystemPopupButton() const;
  CSize GetSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;
  CSize GetIconSize() const override;
  CSize GetButtonSize() const override;
};
