// What keeps a rolled-up node open and what its caption's buttons do, the
// same for a side panel and a floating frame: open, the node stays while
// the user works in its window (the focus), points at it or drags something
// (the capture); after a count of quiet ticks it is due to collapse. Both
// time their roll-up alike.
#pragma once

#include <algorithm>

#include "platform/base/wintypes.h"

class CTKDockingPaneCaptionButton;

class CTKDockingPaneStayOpen {
 public:
  // A 100-ms leave watch, then a collapse of 8 steps of 16 ms.
  static constexpr UINT_PTR kTimerLeave = 1;
  static constexpr UINT_PTR kTimerCollapse = 3;
  static constexpr UINT kLeaveInterval = 100;
  static constexpr UINT kStepInterval = 16;
  static constexpr UINT kAnimationLength = 128;
  static constexpr int kStepsCount = std::max(1, static_cast<int>(kAnimationLength / kStepInterval));
  static constexpr int kLeaveTicksExpanded = 8;  // after an expansion
  static constexpr int kLeaveTicksRetry = 6;     // after roll-up is switched on or a collapse refused

  // The node's side of its caption buttons.
  class Node {
   public:
    virtual void CloseFromCaption() = 0;
    virtual void ToggleRollUp() = 0;

   protected:
    ~Node() = default;
  };
  // The close button closes, the pin switches roll-up; others do nothing here.
  static void OnCaptionButtonClick(CTKDockingPaneCaptionButton* pButton, Node& node);

  enum class Tick {
    Stopped,  // the node is not open and rolled up: the watch ended
    Waiting,  // held open, collapsing already, or still counting
    Due,      // the count ran out: the node may collapse
  };

  // Counts the ticks anew and, with a window, runs the watch's timer.
  void Watch(HWND hwnd, int nTicks);
  // One tick of the watch over the window of a node open while rolled up
  // (`bOpen`).
  Tick OnLeaveTimer(HWND hwnd, BOOL bOpen, BOOL bCollapsing);
  // A refused collapse waits the retry's count.
  void CollapseRefused() { m_nTicksLeft = kLeaveTicksRetry; }
  // Whether the user works in the window, points at it or drags something.
  static BOOL IsHeldOpen(HWND hwnd);
  // The collapse begins: its step timer runs and the watch ends.
  static void BeginCollapse(HWND hwnd);

 private:
  int m_nTicksLeft = 0;
};
