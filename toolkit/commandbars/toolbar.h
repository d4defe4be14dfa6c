// A tool bar: the bars the command bars keep in their list (the menu bar
// among them), docked in one of the four dock bars, floating in a small
// window of its own with a caption, or placed directly by the frame's bar
// layout. It lays its controls out within a length and hides what does not
// fit behind a chevron that also offers "Add or Remove Buttons"; a floating
// bar has a close button. Dragging, docking and floating go through its
// dock context.
#pragma once

#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/controlbutton.h"
#include "toolkit/commandbars/controlpopup.h"

class CTKDockBar;
class CTKDockContext;
class CTKPopupBar;

class CTKToolBar : public CTKCommandBar {
  DECLARE_SERIAL(CTKToolBar)

 public:
  class CControlButtonExpand;
  class CControlButtonHide;
  class CControlButtonCustomize;

  // A new tool bar may dock on every side, float and hide what does not fit.
  static constexpr DWORD kDefaultFlags = kTKBarFlagAlignTop | kTKBarFlagAlignBottom | kTKBarFlagAlignLeft |
                                         kTKBarFlagAlignRight | kTKBarFlagFloating | kTKBarFlagHideWrap;
  // Any of these lets the user drag the bar.
  static constexpr DWORD kDragFlags =
      kTKBarFlagAlignTop | kTKBarFlagAlignBottom | kTKBarFlagAlignLeft | kTKBarFlagAlignRight | kTKBarFlagFloating;
  // The room along a docked bar kept for its chevron.
  static constexpr int kExpandButtonReserve = 11;
  // A floating bar's border on every side.
  static constexpr int kFloatingBorder = 3;

  CTKToolBar();
  ~CTKToolBar() override;

  // Makes the bar's window when it has none or has one of the other kind
  // (docked: a child of the parent; floating: a window the parent owns).
  // FALSE only when the window cannot be made.
  virtual BOOL CreateBarWindow(CWnd* pParent, BOOL bFloating);
  // 0-3 docks the bar on that side, 4 floats it; FALSE for any other
  // position, without command bars or when the bar's window cannot be made.
  virtual BOOL SetPosition(TKBarPosition position);
  // The position the command bars gave the bar when they placed it.
  void SetBarPosition(TKBarPosition position) { m_barPosition = position; }

  // The bar's own visibility: hiding leaves tracking, the window follows,
  // the site hears of it and a torn-off bar goes away.
  void SetVisible(BOOL bVisible) override;
  BOOL IsVisible() const override { return m_bVisible; }
  // The flag alone, for a bar being taken away.
  void SetVisibleFlag(BOOL bVisible) { m_bVisible = bVisible; }
  // Visible and with a window that shows a non-empty rectangle.
  BOOL IsVisibleOnScreen() const;

  CTKDockBar* GetDockBar() const { return m_pDockBar; }
  void SetDockBar(CTKDockBar* pDockBar) { m_pDockBar = pDockBar; }
  // Made with the bar, deleted with it.
  CTKDockContext* GetDockContext() const { return m_pDockContext; }
  BOOL IsBuiltIn() const { return m_bBuiltIn; }
  void SetBuiltIn(BOOL bBuiltIn) { m_bBuiltIn = bBuiltIn; }
  BOOL IsTearOff() const { return m_bTearOff; }
  void SetTearOff(BOOL bTearOff) { m_bTearOff = bTearOff; }
  BOOL IsContextMenuPresent() const { return m_bContextMenuPresent; }
  void SetContextMenuPresent(BOOL bPresent) { m_bContextMenuPresent = bPresent; }
  // Keeps the bar out of the list of bars a save writes.
  BOOL IsNotSaved() const { return m_bNotSaved; }
  void SetNotSaved(BOOL bNotSaved) { m_bNotSaved = bNotSaved; }
  // The bar may show its chevron.
  BOOL IsShowExpandButton() const { return m_bShowExpandButton; }
  void SetShowExpandButton(BOOL bShow) { m_bShowExpandButton = bShow; }

  // While set, the bar's window is being destroyed only to be made again
  // of the other kind (docked or floating): the bar itself stays.
  BOOL IsRecreatingWindow() const { return m_bRecreatingWindow; }

  // Entering hides a visible bar and remembers it was; leaving shows it again.
  void OnSetPreviewMode(BOOL bPreview);

  // ---- layout ----
  CRect GetBorders() override;
  // The bar's size in its dock bar for a length along it, a layout mode
  // (LM_* and the toolkit's bits) and the thickness it must at least have.
  virtual CSize CalcDockingLayout(int nLength, DWORD dwMode, int nMinThickness = 0);
  // The floating bar's size: caption, close button and chevron included.
  CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
  // A floating bar takes its size; a docked one asks for the frame's layout.
  void OnRecalcLayout() override;

  // ---- loading and customising ----
  // The resource's buttons become the bar's, and its original controls.
  BOOL LoadToolBar(UINT nIDResource, BOOL bLoadIcons = TRUE) override;
  // Back to the original controls (or the resource), after asking when
  // bAsk; only for a built-in, customisable bar with an id.
  virtual void Reset(BOOL bAsk);
  // Customisable and different from its original controls.
  virtual BOOL IsChanged();
  // The "Add or Remove Buttons" list of the bar's controls into the popup.
  void BuildCustomizePopup(CTKPopupBar* pPopup);
  // Copies of the controls that went into the overflow, shown and without
  // group starts, at the end of the popup.
  void AddWrappedControlsTo(CTKPopupBar* pPopup) const;
  // Called for each control while that list is built.
  virtual void OnCustomizeBuildControl(CTKControl* /*pControl*/) {}

  // ---- copies ----
  void Copy(CTKCommandBar* pSource, BOOL bRecursive = FALSE) override;
  CTKCommandBar* Clone(BOOL bRecursive = FALSE) override;

  // ---- stored form (commandbar_exchange.cpp) ----
  // The bar's values, then the tool bar's own.
  void DoPropExchange(CTKPropExchange* pPX) override;
  // Takes what the loaded bar of the same id holds. When the program's
  // default controls changed since the save and the user had customised
  // the bar, asks (unless bSilent) whether to keep the new defaults; the
  // answer No keeps the user's controls.
  virtual void MergeLoadedToolBar(CTKToolBar* pLoaded, BOOL bSilent);
  // The loaded bar's values and its very controls (the loaded bar is
  // left without any).
  void TakeLoadedBar(CTKToolBar* pLoaded);

  // Keys while the bar tracks go to the bar base.
  int OnHookKeyDown(UINT nChar, LPARAM lParam) override;

  static constexpr const char16_t* kWindowClass = u"TKToolBar";

#ifndef NDEBUG
  // The command bar's invariants; the bar and its dock bar agree; the
  // chevron and close button are temporary controls of the bar.
  std::string CheckInvariants() const;
#endif

  // ---- stored layout (commandbars_state.cpp) ----
  // One bar's place as the profile keeps it: the position is the window's
  // top-left corner in its dock bar (docked) or on the screen (floating),
  // -1, -1 for none; the remembered dock side, rectangle and floating
  // corner are the dock context's.
  struct CToolBarInfo {
    int m_nBarID = 0;
    BOOL m_bVisible = FALSE;
    BOOL m_bFloating = FALSE;
    CPoint m_ptPos{-1, -1};
    int m_nMRUWidth = kTKNoMRUWidth;
    int m_uMRUDockID = 0;
    CRect m_rectMRUDockPos;
    CPoint m_ptMRUFloatPos;
    CTKToolBar* m_pBar = nullptr;  // the live bar; never stored
    BOOL m_bDialogBar = FALSE;
    CSize m_szDialogBarDockingClient{200, 200};
    CSize m_szDialogBarFloatingClient{200, 200};
  };
  virtual void GetBarLayoutInfo(CToolBarInfo* pInfo) const;
  // Applies a record to a bar already docked or floating as the record says.
  virtual void SetBarLayoutInfo(CToolBarInfo* pInfo);

 protected:
  // The chevron or close button, made when first needed.
  CTKControl* FindOrCreateExpandButton();
  CTKControl* FindOrCreateHideButton();
  // The chevron or close button when the bar has one; null otherwise.
  CTKControl* FindSpecialButton(int nId) const;
  // Where the chevron goes in the room kept for it along a docked bar of
  // the size and borders (the borders with that room).
  void PlaceExpandButton(CTKControl* pExpand, CSize sz, const CRect& rcBorders, BOOL bHorizontal);
  // The site's client size as WM_SIZE, for a bar without command bars.
  void SendSizeToSite();
  // Handlers that may run a control's command keep the bar alive.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  void OnRButtonDown(UINT nFlags, CPoint point);
  BOOL OnNcCreate(LPCREATESTRUCT lpCreateStruct);
  BOOL OnNcActivate(BOOL bActive);
  LRESULT OnFloatStatus(WPARAM wParam, LPARAM lParam);
  int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  void OnLButtonDown(UINT nFlags, CPoint point);
  LRESULT OnNcHitTest(CPoint point);
  void OnNcLButtonDown(UINT nHitTest, CPoint point);
  void OnSetFocus(CWnd* pOldWnd);
  void OnClose();
  LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 protected:
  CTKDockBar* m_pDockBar = nullptr;
  CTKDockContext* m_pDockContext = nullptr;
  BOOL m_bBuiltIn = TRUE;
  BOOL m_bTearOff = FALSE;
  BOOL m_bPreviewVisible = FALSE;
  BOOL m_bPreviewHidden = FALSE;
  BOOL m_bNotSaved = FALSE;
  BOOL m_bShowExpandButton = TRUE;
  BOOL m_bContextMenuPresent = TRUE;
  BOOL m_bInRecalcLayout = FALSE;
  BOOL m_bVisible = TRUE;
  BOOL m_bRecreatingWindow = FALSE;
};

// The chevron: opens a popup with what the bars of the row hid for want of
// room and the "Add or Remove Buttons" lists.
class CTKToolBar::CControlButtonExpand : public CTKControlPopup {
 public:
  CControlButtonExpand();
  // Also notes whether any control of the bar went into the overflow.
  void SetRect(CRect rcControl) override;
  void Draw(CDC* pDC) override;
  BOOL SetPopuped(BOOL bPopuped) override;
  // Its text is the tooltip alone.
  CString GetCaption() const override { return CString(); }
  void SetBeginGroup(BOOL) override {}
  BOOL IsCaptionVisible() override { return FALSE; }
  BOOL IsCustomizable() const override { return FALSE; }
  // Some control of the bar is hidden for want of room.
  BOOL HasHiddenControls() const { return m_bHiddenExists; }

 protected:
  // The popup the chevron opens, filled with its lines.
  CTKPopupBar* CreateExpandPopup(CTKToolBar* pBar);

  BOOL m_bHiddenExists = FALSE;
};

// The close button in a floating bar's caption: it hides the bar.
class CTKToolBar::CControlButtonHide : public CTKControlButton {
 public:
  CControlButtonHide();
  void Draw(CDC* pDC) override;
  void OnExecute() override;
  void SetBeginGroup(BOOL) override {}
  BOOL IsCaptionVisible() override { return FALSE; }
  BOOL IsCustomizable() const override { return FALSE; }
};

// A line of the "Add or Remove Buttons" list: linked to a control of a bar
// it shows or hides it; linked to a bar (id 9123) it resets the bar.
class CTKToolBar::CControlButtonCustomize : public CTKControlButton {
 public:
  CControlButtonCustomize();
  ~CControlButtonCustomize() override;
  void OnExecute() override;
  // The line holds a reference on its control. The bar is only named: its
  // chevron owns the list, and a line acts on a bar the command bars still
  // list.
  void SetLinkedControl(CTKControl* pControl);
  void SetLinkedBar(CTKToolBar* pBar);
  CTKControl* GetLinkedControl() const { return m_pLinkedControl.Get(); }
  CTKToolBar* GetLinkedBar() const { return m_pLinkedBar; }

 protected:
  CTKRefPtr<CTKControl> m_pLinkedControl;
  CTKToolBar* m_pLinkedBar = nullptr;
};
