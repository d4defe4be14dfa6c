// The skinned frame: a client of the hook manager that makes a top-level
// frame draw its own non-client area (borders, caption, caption buttons,
// window region) through the frame painter of the command bars' look. With
// desktop composition on, the desktop draws the frame instead and the hook
// only shapes the client area. Other parts find a frame's hook by sending
// it the registered message "WM_GETFRAMEHOOK".
#pragma once

#include "platform/base/wintypes.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/common/hookmanager.h"
#include "toolkit/common/refptr.h"

class CDC;
class CTKCommandBar;
class CTKCommandBars;
class CTKControls;
class CTKBarPaintManager;
class CTKBarFramePaintManager;
class CTKNotifySink;

// The hooked frame's window timers: the hot caption button is checked
// (50 ms), and the system frame is recomputed after a change of z-order
// (100 ms).
constexpr UINT_PTR kTKFrameHookHotTimer = 44209;
constexpr UINT_PTR kTKFrameHookResetTimer = 44241;

class CTKCommandBarsFrameHook : public CTKHookManagerHookAble {
 public:
  // A caption button: its id is the system command, its help id the
  // hit-test code the frame reports over it. Hot and pressed follow the
  // hook.
  class CControlCaptionButton : public CTKControl {
   public:
    explicit CControlCaptionButton(CTKCommandBarsFrameHook* pHook) : m_pHook(pHook) {}
    int GetSelected() const override;
    int GetPressed() const override;

   private:
    CTKCommandBarsFrameHook* m_pHook;
  };

  // Desktop composition as the hook sees it; the system's wrapper unless a
  // test puts another in (null puts the system's back).
  class CCompositionApi {
   public:
    virtual ~CCompositionApi() = default;
    virtual BOOL IsCompositionEnabled();
    // TRUE when the desktop answered the message (into the result).
    virtual BOOL DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual void ExtendFrameIntoClientArea(HWND hwnd, int nLeft, int nRight, int nTop, int nBottom);
  };
  static void SetCompositionApi(CCompositionApi* pApi);
  // Process-wide; on by default.
  static void AllowComposition(BOOL bAllow);

  CTKCommandBarsFrameHook();
  ~CTKCommandBarsFrameHook() override;
  CTKCommandBarsFrameHook(const CTKCommandBarsFrameHook&) = delete;
  CTKCommandBarsFrameHook& operator=(const CTKCommandBarsFrameHook&) = delete;

  // Non-null: hooks the command bars' site; null: lets it go.
  void EnableFrameTheme(CTKCommandBars* pCommandBars);
  void DisableFrameTheme();
  int HandleHookedMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;
  CTKHookMessageSet GetHookedMessages() const override;

  // ---- what the painters and the bars read ----
  // The frame draws its own caption (no ribbon draws it).
  BOOL IsCaptionVisible() const;
  // From the window's top edge, border included.
  int GetCaptionHeight() const;
  // The look draws a visible status bar inside the bottom border; its
  // height when asked.
  BOOL HasStatusBar(int* pHeight = nullptr) const;
  CTKBarFramePaintManager* GetFramePaintManager() const;
  CTKBarPaintManager* GetPaintManager() const;
  DWORD GetStyle(BOOL bExStyle = FALSE) const;
  BOOL IsMDIMaximized() const;
  HWND GetSite() const { return m_hwndSite; }
  BOOL IsFrameActive() const { return m_bActive; }
  BOOL IsDwmEnabled() const { return m_bDwmEnabled; }
  int GetFrameBorder() const { return m_nFrameBorder; }
  CTKControls* GetCaptionButtons() const { return m_pCaptionButtons.Get(); }
  CTKControl* GetHotButton() const { return m_pHotButton; }
  BOOL IsEnabled() const { return m_bEnabled; }

  // ---- actions for other parts ----
  // Paints the non-client area now (nothing under composition).
  void RedrawFrame();
  void RefreshFrameRegion();
  void RecalcFrameLayout();
  // The layout at the frame's next idle update.
  void PostFrameUpdate();
  void UpdateDwmFrame();
  // The ribbon's look draws the frame's lines beside the ribbon (the frame
  // painter calls it while drawing the frame).
  void DrawRibbonFrameBorder(CDC* pDC);

  // While above 0 (composition off) the hook swallows the style and
  // position messages its own temporary style changes cause; the tab
  // client raises it around a WM_NCCALCSIZE of its own.
  int m_nLockCount = 0;

  // The registered "WM_GETFRAMEHOOK": answered with the hook.
  static UINT GetFrameHookMessage();

 private:
  void AddCaptionButton(int nId, int nHitCode);
  // The command bars' menu bar when it is a ribbon (it draws the caption
  // band when the frame's own caption is hidden).
  CTKCommandBar* GetRibbonBar() const;
  void RedrawRibbon();
  // Lays the frame's bars out again and redraws the ribbon, the frame's
  // edges and region left as they are.
  void RecalcSiteLayout();
  // The frame is going: the hook lets go of it without touching it again,
  // so its handle cannot reach a later window.
  void ForgetFrame();
  void UpdateFrameRegion(int cx, int cy, BOOL bForce);
  void ResetSystemFrame();
  void UpdateCaptionButtons();
  void TrackCaptionButton(CTKControl* pButton);
  void FrameRefresh();
  void DrawFrameNow(HDC hdc);
  CPoint ScreenToFrame(CPoint pt) const;
  // The visible caption button at a point in frame coordinates.
  CTKControl* HitTestCaptionButton(CPoint pt, BOOL bEnabledOnly) const;
  void SetHotButton(CTKControl* pButton);
  BOOL ComputeComposition() const;
  CSize WindowSize() const;

  LRESULT OnNcHitTest(LPARAM lParam);
  void OnNcCalcSize(WPARAM wParam, LPARAM lParam, LRESULT& lResult);
  BOOL OnNcActivate(WPARAM wParam, LPARAM lParam, LRESULT& lResult);

  void OnResourceImagesChanged(UINT nCode, WPARAM wParam, LPARAM lParam);

  static void AddWinEventHookRef();
  static void ReleaseWinEventHookRef();
  static void OnWinEvent(HWINEVENTHOOK hHook, DWORD event, HWND hWnd, LONG idObject, LONG idChild, DWORD dwThread,
                         DWORD dwTime);

  HWND m_hwndSite = nullptr;
  CTKCommandBars* m_pCommandBars = nullptr;
  BOOL m_bActive = TRUE;
  CSize m_szFrameRegion{0, 0};
  BOOL m_bDelayReloadFrame = FALSE;
  CTKRefPtr<CTKControls> m_pCaptionButtons;
  CTKControl* m_pHotButton = nullptr;
  BOOL m_bButtonPressed = FALSE;
  BOOL m_bEnabled = FALSE;
  int m_nSkipNCPaint = 0;
  BOOL m_bInUpdateRegion = FALSE;
  // While the switch-on's own frame change runs: the region made just
  // before it still fits a window of the same size and styles.
  BOOL m_bRegionJustMade = FALSE;
  DWORD m_dwRegionStyle = 0;
  DWORD m_dwRegionExStyle = 0;
  int m_nFrameBorder = 0;
  BOOL m_bDwmEnabled = FALSE;
  UINT m_nMsgUpdateSkinState = 0;
  UINT m_nMsgQuerySkinState = 0;
  CTKNotifySink* m_pSink = nullptr;
  // Set by a running caption-button loop; cleared by the destructor so the
  // loop knows the hook went while it dispatched.
  bool* m_pAlive = nullptr;
};
