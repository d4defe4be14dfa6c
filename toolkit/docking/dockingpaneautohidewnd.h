// The slide-out window of an auto-hide panel: it holds the hidden container
// over the frame's other content while the user looks at it, slides out of
// the panel's side in steps, watches the mouse and slides back a while after
// it left both the window and the panel. Its inner edge resizes it.
#pragma once

#include "platform/framework/afxframe.h"
#include "platform/base/geometry.h"
#include "toolkit/common/refptr.h"

class CTKDockingPaneAutoHidePanel;
class CTKDockingPaneTabbedContainer;

class CTKDockingPaneAutoHideWnd : public CMiniFrameWnd {
 public:
  // Timers: the mouse check, a step out, a step back, the delayed close.
  static constexpr UINT_PTR kTimerMouseCheck = 1;
  static constexpr UINT_PTR kTimerSlideOut = 2;
  static constexpr UINT_PTR kTimerSlideBack = 3;
  static constexpr UINT_PTR kTimerClose = 4;
  static constexpr UINT kCloseDelay = 50;
  static constexpr int kResizeEdge = 4;
  static constexpr int kCountdown = 6;  // mouse checks outside before sliding back
  static constexpr int kMaxExtent = 32000;

  // Shared by every slide-out window (and the floating frames' roll-up):
  // speed 0 slides in one step, above 0 by the extent, below 0 in the
  // animation duration.
  static double m_dAnimationSpeed;
  static UINT m_nAnimationInterval;
  static UINT m_nAnimationDuration;
  static BOOL m_bCloseAutomatically;
  static int m_nMouseHoverDelay;  // -1: the system's hover time
  static UINT m_nMouseCheckInterval;

  // Shows the container out of the panel's side (the window starts sliding).
  CTKDockingPaneAutoHideWnd(CTKDockingPaneAutoHidePanel* pPanel, CTKDockingPaneTabbedContainer* pContainer);
  ~CTKDockingPaneAutoHideWnd() override;

  // Places the container at its full size inside the window.
  void RecalcLayout(BOOL bNotify = TRUE) override;
  // Hides the window, gives the container back, and closes it later.
  void CloseWindow();
  // Gives the container back to the manager's site, hidden.
  void ReturnContainer();
  // The window keeps this reference on its object while it exists and lets
  // go of it when it is destroyed.
  void HoldUntilDestroyed(CTKRefPtr<CTKDockingPaneAutoHideWnd> self) { m_pWindowHold = std::move(self); }
  // The panel is going away: the window lets go of it.
  void ForgetPanel() { m_pPanel = nullptr; }
  // Timer 1: counts down outside, reverses a slide back inside.
  void CheckMouse();

  CTKDockingPaneTabbedContainer* GetContainer() const { return m_pContainer; }
  CTKDockingPaneAutoHidePanel* GetPanel() const { return m_pPanel; }
  BOOL IsClosing() const { return m_bClosing; }
  BOOL IsResizing() const { return m_bResizing; }
  int GetStep() const { return m_nStep; }
  int GetStepCount() const { return m_nStepsCount; }
  // The window's rectangle when fully out (site client coordinates).
  CRect GetFullRect() const { return m_rcFull; }

 protected:
  void PostNcDestroy() override;
  // The last reference: the window is gone by then (it held one itself).
  void OnFinalRelease() override { delete this; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnSlideTimer(UINT_PTR nIDEvent);
  void PlaceStep();
  void Paint(CDC* pDC);
  // The extent's limits along the sliding axis; FALSE when there is no room.
  BOOL GetLimits(int* pnMin, int* pnMax, BOOL bResizing) const;
  void BeginResize(CPoint ptScreen);
  void ApplyEdge(int nExtent);
  void EndResize();
  int ExtentFromCursor(CPoint ptScreen) const;
  CWnd* GetSiteWnd() const;

  CTKRefPtr<CTKDockingPaneAutoHideWnd> m_pWindowHold;  // the window's own reference
  CTKDockingPaneAutoHidePanel* m_pPanel = nullptr;
  CTKDockingPaneTabbedContainer* m_pContainer = nullptr;
  int m_nDirection = 0;
  BOOL m_bHoriz = FALSE;  // top and bottom windows
  int m_nStep = 0;
  int m_nStepsCount = 1;
  BOOL m_bClosing = FALSE;
  CRect m_rcFull{0, 0, 0, 0};
  int m_nCountdown = kCountdown;
  BOOL m_bResizing = FALSE;
  BOOL m_bLiveResize = FALSE;  // following the mouse under capture
  HCURSOR m_hCursor = nullptr;
};
