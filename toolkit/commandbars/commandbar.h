// The window base of the command bars. It owns the bar's controls, gives
// them what they need of a window (redraw, the hot control, the open popup)
// and resolves the bar's owner window, look and icons through the chain of
// parent bars up to the frame-wide command bars. It also holds what the
// thread's mouse and keyboard managers need of a bar: tracking mode, the
// lock count, the selection and the hit test of its window.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/afxcom.h"
#include "platform/framework/afxmsg.h"
#include "platform/framework/afxwnd.h"
#include "toolkit/commandbars/commandbarsdefs.h"
#include "toolkit/commandbars/customizedragtracker.h"
#include "toolkit/common/accessible.h"
#include "toolkit/common/hookmanager.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/trackedbar.h"

class CTKBarPaintManager;
class CTKCommandBars;
class CTKCommandBarAnimation;
class CTKCommandBarKeyboardTip;
class CTKControl;
class CTKControls;
class CTKImageManager;
class CTKToolTipContext;

// Bar flags (the dock sides and the layout switches).
constexpr DWORD kTKBarFlagAlignTop = 0x01;
constexpr DWORD kTKBarFlagAlignBottom = 0x02;
constexpr DWORD kTKBarFlagAlignLeft = 0x04;
constexpr DWORD kTKBarFlagAlignRight = 0x08;
constexpr DWORD kTKBarFlagFloating = 0x10;
constexpr DWORD kTKBarFlagHideWrap = 0x20;
constexpr DWORD kTKBarFlagStretched = 0x40;
constexpr DWORD kTKBarFlagStretchedShared = 0x100000;
constexpr DWORD kTKBarFlagSmartLayout = 0x200000;
// The bar style bit that shows the gripper.
constexpr DWORD kTKBarStyleShowGripper = 0x400000;
// The bar's layout-state bits.
constexpr DWORD kTKBarLayoutDirty = 0x1;
constexpr DWORD kTKBarRedrawPending = 0x2;
// A preferred width that is no width.
constexpr int kTKNoMRUWidth = 32767;

class CTKCommandBar : public CWnd, public CTKHookManagerHookAble, public CTKTrackedBar, public CTKAccessible {
  DECLARE_DYNAMIC(CTKCommandBar)

 public:
  // The command-UI object of a bar's idle update: handlers reach the
  // control at the index through it.
  class CCommandBarCmdUI : public CCmdUI {
   public:
    // On: a linked control follows its action again; off disables and, when
    // no check was set in this update, unchecks it.
    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int nCheck = 1) override;
    // A tab in the text sets the automatic shortcut text.
    void SetText(LPCTSTR lpszText) override;

    CTKControl* m_pControl = nullptr;
    BOOL m_bCheckChanged = FALSE;
  };

  // The code a bar answers first, before the ordinary update of the id.
  static constexpr int kUpdateCommandUICode = static_cast<int>(0xBD11FFFF);

  CTKCommandBar();
  ~CTKCommandBar() override;
  CTKCommandBar(const CTKCommandBar&) = delete;
  CTKCommandBar& operator=(const CTKCommandBar&) = delete;

  // Entering a tracking mode tracks the bar with the thread's mouse manager
  // and hooks it to the keyboard manager; leaving (Off) releases both and
  // clears the lock count. FALSE when the bar already tracks or the mode is
  // unchanged.
  virtual BOOL SetTrackingMode(TKTrackingMode mode, BOOL bSelectFirst = TRUE, BOOL bKeyboard = FALSE);
  virtual BOOL SetSelected(int nSelected, BOOL bKeyboard = FALSE);
  // Leaves tracking mode; the bar stops being tracked on the way.
  void OnTrackLost() override;
  void ClearSelection() override;
  // 1 inside the bar's window rectangle (and, for a popup with a window
  // region, inside the region), else 0.
  int HitTestScreenPoint(POINT ptScreen) const override;
  // The bar's WM_MOUSEMOVE handler; the mouse manager calls it for the
  // tracked bars with the point in client coordinates. The control under
  // the point becomes the hot one.
  virtual void OnMouseMove(UINT nFlags, CPoint point);
  // Leaves tracking mode; the popup closes and, with bSelectFirst, the
  // selection goes too.
  virtual void LeaveTrackingMode() { SetTrackingMode(TKTrackingMode::Off, TRUE); }
  virtual void DeselectControl() { SetSelected(-1); }

  HWND GetTrackedBarWindow() const override { return GetSafeHwnd(); }
  void OnTrackedMouseMove(UINT nFlags, CPoint ptClient) override { OnMouseMove(nFlags, ptClient); }

  int HandleHookedMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;
  // The last release destroys the window, then the bar.
  void OnFinalRelease() override;
  // Every message is shown to the tooltip context first.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  TKTrackingMode GetTrackingMode() const { return m_tracking; }
  BOOL IsTrackingMode() const { return m_tracking != TKTrackingMode::Off; }
  TKBarPosition GetPosition() const { return m_barPosition; }
  TKBarType GetType() const { return m_barType; }
  int GetSelected() const { return m_nSelected; }
  // Tracking entered by the mouse alone (no keyboard, no first selection):
  // the bar's first popup may animate; later ones open at once.
  BOOL IsMouseTrackingEntered() const { return m_bMouseTracking; }
  void ClearMouseTrackingEntered() { m_bMouseTracking = FALSE; }

  // ---- controls ----
  CTKControls* GetControls() const { return m_pControls.Get(); }
  // Releases the held collection, takes the caller's reference to the new
  // one and becomes its parent.
  void SetControls(CTKControls* pControls);
  int GetControlCount() const;
  CTKControl* GetControl(int nIndex) const;
  // The index of the control whose popup is open; -1 for none.
  int GetPopupedIndex() const { return m_nPopuped; }
  // Closes the open popup (-1) or opens the control's: the bar enters
  // tracking mode on the way. FALSE for a missing or disabled control and
  // when the control's popup does not open.
  virtual BOOL SetPopupedControl(int nPopuped, BOOL bKeyboard = FALSE);

  // ---- what popup bars add ----
  // Shows the bar as the popup of the control (null: at its popup point).
  // Only popup bars show themselves.
  virtual BOOL Popup(CTKControl* /*pControlPopup*/, BOOL /*bSelectFirst*/ = FALSE) { return FALSE; }
  // The right button released over a control of one of this bar's popups.
  virtual void OnPopupRButtonUp(CTKCommandBar* /*pBar*/, CPoint /*point*/) {}
  void SetRightButtonTracking(BOOL bRightButton) { m_bRightButtonTracking = bRightButton; }
  BOOL IsRightButtonTracking() const { return m_bRightButtonTracking; }
  BOOL IsPopupOnHover() const { return m_bPopupOnHover; }
  void SetPopupOnHover(BOOL bPopupOnHover) { m_bPopupOnHover = bPopupOnHover; }
  // The move lock of the thread's mouse manager, unless the bar is exempt.
  BOOL IsMouseLocked() const;
  // The controls changed: the layout is dirty, nothing is selected and no
  // popup is open.
  virtual int OnControlsChanged();
  // A control's enabled value as the bar sees it; -1 leaves it alone.
  virtual int IsControlEnabled(const CTKControl* /*pControl*/) const { return -1; }
  // A control was selected (hot) or deselected: the site hears of it and the
  // status bar shows its description.
  virtual void OnControlSelected(BOOL bSelected, CTKControl* pControl);
  void SetStatusText(const CString& strText);
  // The control whose description stays off the status bar until it has
  // been deselected once more (a clicked button); -1 none.
  void SetStatusControl(int nIndex) { m_nStatusControl = nIndex; }
  int GetStatusControl() const { return m_nStatusControl; }

  // ---- the chain up to the command bars ----
  CTKCommandBars* GetCommandBars() const;
  void SetCommandBars(CTKCommandBars* pCommandBars) { m_pCommandBars = pCommandBars; }
  // The bar of the control that opened this one; null for a top bar.
  virtual CTKCommandBar* GetParentCommandBar() const { return nullptr; }
  // The control whose popup this bar is; null for a top bar.
  virtual CTKControl* GetControlPopup() const { return nullptr; }
  CTKCommandBar* GetTopParentBar() const;
  BOOL IsCustomizeMode() const;
  virtual BOOL IsCustomizable() const { return m_bCustomizable; }
  void SetCustomizable(BOOL bCustomizable) { m_bCustomizable = bCustomizable; }
  // The command bars' site, else the top bar's owner, its window's owner or
  // parent, else the thread's main window.
  CWnd* GetSite() const;
  // Where notifications and commands go: the first notify window up the
  // chain, a window owner, else the site.
  CWnd* GetOwnerWindow() const;
  void SetOwner(CWnd* pOwner) { m_pOwner = pOwner; }
  void SetNotifyWindow(CWnd* pWnd) { m_pNotifyWnd = pWnd; }
  // The bar's own look, else the command bars', else the top bar's own,
  // else the process-wide one.
  CTKBarPaintManager* GetPaintManager() const;
  // Takes over the caller's reference.
  void SetPaintManager(CTKBarPaintManager* pPaintManager);
  CTKImageManager* GetImageManager() const;
  void SetImageManager(CTKImageManager* pImageManager);
  virtual BOOL IsKeyboardCuesVisible() const;
  // The command bars' tips level while they show this bar's tips; else 0.
  int GetKeyboardTipsLevel() const;
  // Adds a tip to the command bars for each visible, captioned control
  // that keyboard navigation reaches; a top bar also one for every other
  // visible tool bar.
  virtual void CreateKeyboardTips();
  // Asked before the command bars act on an Alt+key access key; TRUE when
  // the bar handled the key itself.
  virtual BOOL PreviewAccelKey(UINT /*nChar*/) { return FALSE; }

  // ---- sizes and settings ----
  virtual CSize GetIconSize() const;
  void SetIconSize(CSize szIcon) { m_szIcons = szIcon; }
  virtual CSize GetButtonSize() const;
  void SetButtonSize(CSize szButton) { m_szButtons = szButton; }
  TKButtonStyle GetDefaultButtonStyle() const { return m_defaultButtonStyle; }
  void SetDefaultButtonStyle(TKButtonStyle style) { m_defaultButtonStyle = style; }
  TKTextOrientation GetTextOrientation() const { return m_textOrientation; }
  void SetTextOrientation(TKTextOrientation orientation) { m_textOrientation = orientation; }
  DWORD GetFlags() const { return m_dwFlags; }
  void ModifyFlags(DWORD dwAdd, DWORD dwRemove);
  BOOL GetShowGripper() const { return (m_dwStyle & kTKBarStyleShowGripper) != 0; }
  void SetShowGripper(BOOL bShow);
  CString GetTitle() const { return m_strTitle; }
  void SetTitle(const CString& strTitle) { m_strTitle = strTitle; }
  int GetBarID() const { return m_nBarID; }
  void SetBarID(int nBarID) { m_nBarID = nBarID; }
  int GetMRUWidth() const { return m_nMRUWidth; }
  void SetMRUWidth(int nWidth) { m_nMRUWidth = nWidth; }
  void SetReturnCommand(int* pReturnCommand, BOOL bRecursive = FALSE);
  int* GetReturnCommand() const { return m_pReturnCmd; }
  BOOL IsRecursivePopup() const { return m_bRecursePopup; }
  BOOL IsNoNotify() const { return m_bNoNotify; }
  void SetNoNotify(BOOL bNoNotify) { m_bNoNotify = bNoNotify; }
  // The tracking loop: takes and dispatches the thread's messages while the
  // bar tracks. A click outside the tracked bars ends tracking; a quit
  // message ends it too and is posted again for the program's own loop.
  void PumpMessage();
  virtual BOOL IsPopupBar() const { return FALSE; }
  virtual BOOL IsRibbonBar() const { return FALSE; }
  // The rectangle (client coordinates) lies on the frame's glass: only a
  // ribbon's caption on a composited desktop can be.
  virtual BOOL IsRectOnGlass(const CRect& /*rc*/) const { return FALSE; }
  // The bar draws the frame's caption (a ribbon with the frame theme that
  // shows); the frame hook then leaves the caption to it.
  virtual BOOL IsFrameCaptionDrawn() const { return FALSE; }
  // Such a bar's own lines of the frame beside it, drawn into the frame's
  // window DC while the frame is drawn.
  virtual void DrawFrameBorders(CDC* /*pDC*/) {}
  virtual BOOL IsDialogBar() const { return FALSE; }
  virtual BOOL IsVisible() const;
  virtual void SetVisible(BOOL) {}
  // The bar's size for a length and a layout mode when it is not docked;
  // a plain bar has none.
  virtual CSize CalcDynamicLayout(int /*nLength*/, DWORD /*dwMode*/) { return CSize(0, 0); }
  // A floating bar has a close button and the user may hide it.
  BOOL IsCloseable() const { return m_bCloseable; }
  void SetCloseable(BOOL bCloseable) { m_bCloseable = bCloseable; }
  // The bar is offered in the customise dialog's list.
  BOOL IsCustomizeDialogPresent() const { return m_bCustomizeDialogPresent; }
  void SetCustomizeDialogPresent(BOOL bPresent) { m_bCustomizeDialogPresent = bPresent; }

  // ---- buttons from a tool-bar resource or a list of ids (commandbar_buttons.cpp) ----
  // Replaces the controls with the resource's buttons (a separator starts
  // a group on the next one); with bLoadIcons the bitmap of the same id
  // gives their icons, and a width other than 16 becomes the bar's icon
  // size. FALSE, with no controls, for an id with a zero low word or a
  // missing or damaged resource; FALSE, keeping the buttons, when the
  // icons cannot be loaded.
  virtual BOOL LoadToolBar(UINT nIDResource, BOOL bLoadIcons = TRUE);
  // The ids of a tool-bar resource (0 for a group break) and its icon size;
  // FALSE for an id with a zero low word or a missing or damaged resource.
  static BOOL ReadToolBarResource(UINT nIDResource, std::vector<UINT>* pIds, CSize* pIconSize);
  // The bitmap of the resource's id as the icons of its non-zero ids.
  static BOOL LoadToolBarIcons(CTKImageManager* pImageManager, UINT nIDResource, const std::vector<UINT>& ids,
                               CSize iconSize);
  // Replaces the controls with one per id (0: the next begins a group); the
  // site may supply or adjust each (messages 10334 and 10335). TRUE.
  BOOL SetButtons(const UINT* pButtons, int nCount);
  // The look's automatic small or large icon size.
  CSize GetAutoIconSize(BOOL bLarge) const;
  // 0 or 1: the bar's own setting, else (2) the command bars' option.
  int GetShowTextBelowIcons() const;
  void SetShowTextBelowIcons(int nShow) { m_nShowTextBelowIcons = nShow; }
  // The tooltip of the control under the point; -1 for none.
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override;

  // ---- the idle cycle ----
  // Changes only mark the bar; its next idle update applies them.
  void DelayLayout() { m_dwLayoutState |= kTKBarLayoutDirty; }
  virtual void DelayRedraw() { m_dwLayoutState |= kTKBarRedrawPending; }
  BOOL IsLayoutDirty() const { return (m_dwLayoutState & kTKBarLayoutDirty) != 0; }
  BOOL IsRedrawPending() const { return (m_dwLayoutState & kTKBarRedrawPending) != 0; }
  // While locked, redraw requests only mark the bar.
  void LockRedraw() { ++m_nLockRedraw; }
  void UnlockRedraw();
  // Redraws the rectangle (null: all).
  virtual void Redraw(const CRect* pRect = nullptr, BOOL bAnimate = FALSE);
  // The background, the gripper, then every visible control meeting the
  // clip rectangle with the separators before groups.
  virtual void DrawCommandBar(CDC* pDC, CRect rcClipBox);
  virtual void FillCommandBarEntry(CDC* pDC);
  virtual CRect GetBorders();
  virtual void OnRecalcLayout() {}
  // A bar with a visible window hides its controls for the active document
  // template, updates their states through the owner window's command
  // routing, then runs the pending redraw and layout.
  virtual void OnIdleUpdate();
  // Hide flag 0x40 from each control's template maps and the command bars'
  // active document template.
  void UpdateDocTemplateControls();
  // Each control's state through the command-UI mechanism: the bar first,
  // then the owner window.
  void UpdateCommandUI();
  virtual void EnsureVisible(CTKControl* /*pControl*/) {}

  // ---- copies ----
  // Takes the source's type, position, bar id, flags, style, title,
  // customisability, preferred width, icon and button sizes, command bars
  // and default button style, then a copy of its controls (recursive:
  // with copies of the bars their popups open).
  virtual void Copy(CTKCommandBar* pSource, BOOL bRecursive = FALSE);
  // A new bar with Copy applied; the caller holds its one reference.
  virtual CTKCommandBar* Clone(BOOL bRecursive = FALSE);

  // ---- stored form (commandbar_exchange.cpp) ----
  // Stores the bar's settings and controls, or loads them into a new bar:
  // a value no bar can take raises an archive exception. With the state
  // record as the exchange's user data a loaded bar takes its command bars.
  virtual void DoPropExchange(CTKPropExchange* pPX);
  // Appends the bar (once) and every bar its controls open; a popup bar
  // without an id of its own takes the next one from the counter.
  virtual void CollectCommandBars(int* pnNextId, CTKCommandBarList* pBars, const TK_COMMANDBARS_STATE_PARAMS* pParams);
  // Gives the loaded popup controls their bars from the loaded list. FALSE
  // when a link would close a cycle (a bar on pPath, the bars being linked
  // from the outermost in) or nest too deep; that link is not made.
  virtual BOOL LinkLoadedCommandBars(CTKCommandBarList* pBars, const TKLinkPath* pPath = nullptr);

  // ---- what the layout engine reads and writes ----
  // The last layout made more than one row or column.
  BOOL IsMultiLine() const { return m_bMultiLine; }
  void SetMultiLine(BOOL bMultiLine) { m_bMultiLine = bMultiLine; }
  // The gaps between the controls of a row and between rows.
  int GetHorizontalSpacing() const { return m_nHorizontalSpacing; }
  int GetVerticalSpacing() const { return m_nVerticalSpacing; }
  void SetSpacing(int nHorizontal, int nVertical);
  // The icon size of large buttons: an own button size keeps the bar's
  // icon size; else the command bars' large size, the look's automatic
  // large size when asked, or twice the icon size.
  virtual CSize GetLargeIconSize(BOOL bAutomatic) const;

  // Where a control dropped at the client point would go: the index of the
  // nearest visible customisable control (-1 for none), whether after it,
  // and the 6-pixel insert marker (empty on the dragged control itself).
  virtual void FindInsertPosition(CTKControl* pDragged, CPoint point, CRect& rcMarker, int& nIndex, BOOL& bAfter);

  // ---- customise drop target (commandbar_droptarget.cpp) ----
  // While the bars are customised, a bar takes controls dragged onto it.
  // Entering clears the marker, then is a drag over; TRUE when the bar
  // takes the drag.
  virtual BOOL OnCustomizeDragEnter(CTKControl* pDragged, CPoint point);
  // The insert marker follows the client point; None when the bar takes no
  // drop, Unchosen when it takes one without choosing how.
  virtual TKCustomizeDropEffect OnCustomizeDragOver(CTKControl* pDragged, CPoint point);
  virtual void OnCustomizeDragLeave();
  // A copy of the dragged control goes where the marker stood and becomes
  // the customise selection. Dropped on itself, the control only starts or
  // ends a group (a move of more than 4 pixels), and the effect becomes
  // Cancel so that nothing is taken away.
  virtual void OnCustomizeDrop(CTKControl* pDragged, TKCustomizeDropEffect& effect, CPoint point, CPoint ptStart);
  // The marker in client coordinates; empty while none shows.
  CRect GetInsertMarker() const { return m_rcMarker; }
  // The marker lies across a bar that stacks its controls top to bottom.
  BOOL IsVerticalMarker() const { return m_bVerticalMarker; }

 protected:
  // Inverts the marker's outline with the 3-D face colour.
  virtual void DrawInsertMarker(CDC* pDC);
  CRect m_rcMarker;
  BOOL m_bVerticalMarker = FALSE;

 public:
  // The bar's own switch for cross-fading changed parts (stored with its
  // controls); the look's switch also turns it on.
  BOOL IsAnimationEnabled() const;
  void SetAnimationEnabled(BOOL bEnable);

  // The tooltip service the bar's messages are shown to; a reference is held.
  void SetToolTipContext(CTKToolTipContext* pContext);
  CTKToolTipContext* GetToolTipContext() const { return m_pToolTipContext.Get(); }

  // ---- keys while the bar tracks (commandbar_keys.cpp) ----
  // What ProcessNavigationKey is asked to do; the numbers are the codes the
  // bars hand each other.
  enum class Navigation : int {
    Next = 0,
    Previous = 1,
    // Closes the open popup; in a grid bar, the row above.
    Up = 2,
    // Opens the selected control's popup; in a grid bar, the row below.
    Down = 3,
    // Out one level: a popup closes, its parent bar tracks again.
    Escape = 4,
    Execute = 5,
    First = 6,
    Last = 7,
    // The horizontal arrows: Previous and Next.
    Left = 8,
    Right = 9,
    // The frame's system menu, from a menu bar.
    SystemMenu = 10,
  };
  // A key pressed while the bar tracks: kTKKeyTaken, kTKKeyToWindow or
  // kTKKeyRefused (the bar beneath may take it).
  virtual int OnHookKeyDown(UINT nChar, LPARAM lParam);
  // FALSE when the bar refuses the move.
  virtual BOOL ProcessNavigationKey(Navigation code);
  // The control the key types the mnemonic of (else the first letter of its
  // caption), searching from the one after the selection and wrapping; -1
  // for none. Ambiguous when another control matches the same way.
  int FindMnemonic(UINT nChar, BOOL& bAmbiguous) const;
  // A letter typed while keyboard tips show: a tip completed by it reaches
  // its target, one it continues narrows the tips; else a beep.
  void OnKeyboardTipChar(UINT nChar);
  // A control target is executed; a bar target tracks from the keyboard.
  virtual void OnKeyboardTip(CTKCommandBarKeyboardTip* pTip);

  static constexpr UINT_PTR kHoverTimerId = 112223;
  static constexpr UINT_PTR kExpandTimerId = 112224;
  static constexpr UINT_PTR kKeyboardTipsTimerId = 52426;
  static constexpr UINT_PTR kAnimationTimerId = 707907;
  // Resting on a control opens its popup; resting on an open popup's item
  // expands it. Process-wide, never changed.
  static constexpr UINT kHoverDelay = 300;
  static constexpr UINT kExpandDelay = 5000;

  // ---- animation and accessibility ----
  // Paints the bar through an image of its client area and cross-fades the
  // parts that change; owned.
  CTKCommandBarAnimation* GetAnimation() const { return m_pAnimation; }
  // Paint through the image even with animation off.
  void SetAlwaysAnimatedPaint(BOOL bAlways);
  // The bar answers for itself (child 0) and for its controls (child n is
  // the control at index n - 1).
  CCmdTarget* GetCmdTarget() override { return this; }
  HRESULT GetAccessibleParent(IDispatch** ppParent) override;
  HRESULT GetAccessibleChildCount(LONG* pCount) override;
  HRESULT GetAccessibleChild(VARIANT varChild, IDispatch** ppChild) override;
  HRESULT GetAccessibleName(VARIANT varChild, BSTR* pName) override;
  HRESULT GetAccessibleRole(VARIANT varChild, VARIANT* pRole) override;
  HRESULT GetAccessibleState(VARIANT varChild, VARIANT* pState) override;
  HRESULT AccessibleLocation(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight, VARIANT varChild) override;
  HRESULT AccessibleHitTest(LONG x, LONG y, VARIANT* pChild) override;

 protected:
  // WM_GETOBJECT: a control's command id gives that control's interface,
  // the client and menu ids the bar's.
  LRESULT OnGetObject(WPARAM wParam, LPARAM lParam);
  CTKCommandBarAnimation* m_pAnimation = nullptr;
  DECLARE_INTERFACE_MAP()

 public:
#ifndef NDEBUG
  // Every control of the bar knows its index, collection and parent; the
  // selection and the open popup are controls of the bar or -1.
  std::string CheckInvariants() const;
#endif

 protected:
  // ---- the window's messages ----
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnPaint();
  LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnTimer(UINT_PTR nIDEvent);
  void OnMouseLeave();
  void OnNcMouseMove(UINT nHitTest, CPoint point);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  void OnRButtonDown(UINT nFlags, CPoint point);
  void OnRButtonUp(UINT nFlags, CPoint point);
  LRESULT OnNcHitTest(CPoint point);
  void OnNcLButtonDown(UINT nHitTest, CPoint point);
  LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);
  // The visible control under the client point; null for none.
  CTKControl* HitTestControl(CPoint point) const;
  DECLARE_MESSAGE_MAP()

 protected:
  BOOL m_bMouseLockExempt = FALSE;
  BOOL m_bPopupOnHover = TRUE;
  BOOL m_bHideCaret = TRUE;
  int m_nMRUWidth = kTKNoMRUWidth;
  int m_nSelected = -1;
  int m_nPopuped = -1;
  HWND m_hwndCaret = nullptr;
  int m_nBarID = 0;
  TKTrackingMode m_tracking = TKTrackingMode::Off;
  CWnd* m_pOwner = nullptr;
  DWORD m_dwLayoutState = 0;
  DWORD m_dwFlags = 0;
  DWORD m_dwStyle = kTKBarStyleShowGripper;
  CString m_strTitle;
  TKBarType m_barType = TKBarType::Normal;
  CTKRefPtr<CTKControls> m_pControls;
  TKBarPosition m_barPosition = TKBarPosition::None;
  CTKCommandBars* m_pCommandBars = nullptr;
  CWnd* m_pNotifyWnd = nullptr;
  CSize m_szIcons;
  CSize m_szButtons;
  int m_nShowTextBelowIcons = 2;
  BOOL m_bRightButtonTracking = FALSE;
  BOOL m_bNoNotify = FALSE;
  BOOL m_bRecursePopup = FALSE;
  BOOL m_bKeyboardSelect = FALSE;
  BOOL m_bCustomizable = TRUE;
  BOOL m_bCloseable = TRUE;
  BOOL m_bCustomizeDialogPresent = TRUE;
  int* m_pReturnCmd = nullptr;
  BOOL m_bMouseTracking = FALSE;
  int m_nLockRedraw = 0;
  CTKRefPtr<CTKBarPaintManager> m_pPaintManager;
  CTKRefPtr<CTKImageManager> m_pImageManager;
  BOOL m_bMultiLine = FALSE;
  TKButtonStyle m_defaultButtonStyle = TKButtonStyle::Automatic;
  int m_nHorizontalSpacing = 0;
  int m_nVerticalSpacing = 0;
  int m_nStatusControl = -1;
  CTKRefPtr<CTKToolTipContext> m_pToolTipContext;
  BOOL m_bEnableAnimation = FALSE;
  // Explicit caption orientation; Automatic follows the position.
  TKTextOrientation m_textOrientation = TKTextOrientation::Automatic;

 private:
  // Set while the last release deletes the bar: a hold taken and let go on
  // the way out (leaving tracking) ends at zero again and must not delete
  // it a second time.
  bool m_bDeleting = false;
  // Set while the site looks at a key first; the destructor clears it, so
  // the key handling learns that a handler there freed the bar.
  bool* m_pAlive = nullptr;
};
