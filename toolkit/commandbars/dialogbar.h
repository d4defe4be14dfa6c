// A tool bar whose body is one hosted child window (typically a dialog)
// instead of a row of buttons. It docks and floats like any tool bar, is
// resized by its edges, and has a caption row with a caption control, which
// can open a popup of the application's choosing, and a hide button.
#pragma once

#include "toolkit/commandbars/controlbutton.h"
#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/commandbars/toolbar.h"

class CTKDialogBar : public CTKToolBar {
  DECLARE_SERIAL(CTKDialogBar)

 public:
  // The caption row's hide button (draws the Marlett cross itself).
  class CControlButtonHide : public CTKControlButton {
   public:
    CControlButtonHide();
    void Draw(CDC* pDC) override;
    void OnExecute() override;
  };
  // The caption, with a drop-down triangle while its popup has items.
  class CControlCaptionPopup : public CTKControlPopup {
   public:
    CControlCaptionPopup();
    void Draw(CDC* pDC) override;
    // Opens nothing (and succeeds) while the popup is disabled.
    BOOL SetPopuped(BOOL bPopuped) override;
    BOOL m_bPopupEnabled = FALSE;
  };
  // The caption's popup, opening below the caption, right-aligned with it.
  class CCaptionPopupBar : public CTKPopupBar {
   public:
    CCaptionPopupBar();
    void UpdateLocation() override;
  };

  static constexpr int kCaptionPopupId = 9147;
  static constexpr int kHideButtonId = 9149;

  CTKDialogBar();
  ~CTKDialogBar() override;

  BOOL IsDialogBar() const override { return TRUE; }
  CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
  CSize CalcDockingLayout(int nLength, DWORD dwMode, int nMinThickness = 0) override;
  // 1 in the caption row, -2 elsewhere: the hosted window is not the bar's.
  int IsPointInBar(POINT ptScreen) const override;
  void OnIdleUpdate() override;
  CTKCommandBar* Clone(BOOL bRecursive = FALSE) override;
  // Keeps the hosted window when docking or floating makes the bar a new
  // window.
  BOOL CreateBarWindow(CWnd* pParent, BOOL bFloating) override;

  // The hosted window (not owned; it becomes a child of the bar's window)
  // and where it goes.
  void SetChild(CWnd* pChild);
  CWnd* GetChild() const { return m_pChild; }
  CRect GetClientMargins();
  void PlaceChildWindow(int cx, int cy);
  // The dock context's resize step; ignored below the minimum size.
  void ResizeToRect(int left, int top, int right, int bottom, int nHitTest);
  // The caption row's layout.
  CSize CalcBarLayout(int nLength, DWORD dwMode, int nClientWidth, int nClientHeight);

  void SetCaption(const CString& strCaption) { m_strCaption = strCaption; }
  CString GetCaption() const { return m_strCaption; }
  void SetCaptionVisible(BOOL bVisible) { m_bCaptionVisible = bVisible; }
  BOOL IsCaptionVisible() const { return m_bCaptionVisible; }
  void SetCaptionPopupAllowed(BOOL bAllowed) { m_bCaptionPopup = bAllowed; }
  void SetResizable(BOOL bResizable) { m_bResizable = bResizable; }
  BOOL IsResizable() const { return m_bResizable; }
  void SetSize(CSize sz) { m_szDockingClient = m_szFloatingClient = sz; }
  CSize GetDockedSize() const { return m_szDockingClient; }
  CSize GetFloatingSize() const { return m_szFloatingClient; }
  // The client sizes apart, as a stored layout gives them.
  void SetDockedSize(CSize sz) { m_szDockingClient = sz; }
  void SetFloatingSize(CSize sz) { m_szFloatingClient = sz; }
  void SetMinimumSize(CSize sz) { m_szMinSize = sz; }
  CCaptionPopupBar* GetCaptionPopupBar() const { return m_pPopupBar.Get(); }
  BOOL IsActive() const { return m_bActive; }
  int GetCaptionHeight() const { return m_nCaptionHeight; }

 protected:
  // The caption row as the look measures the bar's gripper.
  CSize MeasureCaption();
  LRESULT OnNcHitTest(CPoint point);
  void OnSize(UINT nType, int cx, int cy);
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 protected:
  CRect m_rcBorders{3, 3, 3, 3};
  BOOL m_bResizable = TRUE;
  CSize m_szMinSize{50, 50};
  BOOL m_bCaptionVisible = TRUE;
  BOOL m_bCaptionPopup = TRUE;
  int m_nCaptionHeight = 0;
  CSize m_szDockingClient{200, 200};
  CSize m_szFloatingClient{200, 200};
  CWnd* m_pChild = nullptr;
  CString m_strCaption;
  CTKRefPtr<CCaptionPopupBar> m_pPopupBar;
  BOOL m_bActive = FALSE;
};
