// The modal mouse loop that moves or copies a control between bars while
// the user customises the command bars: the bars registered as drop targets,
// the drag with its cursors and Ctrl switching between moving and copying,
// and the customise window's context menu.
#pragma once

#include "platform/base/collections.h"
#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"
#include "toolkit/common/refptr.h"

class CTKCommandBar;
class CTKCommandBars;
class CTKControl;
class CTKPopupBar;

// What a customise drag did (a target's drop may change it), and what a
// bar under the dragged control offers.
enum class TKCustomizeDropEffect : int {
  // A bar took the drag without choosing how.
  Unchosen = -1,
  // Released where no bar took the control: it goes. From a bar: no drop
  // here.
  None = 0,
  Copy = 1,
  Move = 2,
  // Escape, the right button, lost capture, a quit, or a drop that left
  // everything as it was.
  Cancel = 5,
};

class CTKCustomizeDragTracker {
 public:
  explicit CTKCustomizeDragTracker(CTKCommandBars* pCommandBars);
  ~CTKCustomizeDragTracker();
  CTKCustomizeDragTracker(const CTKCustomizeDragTracker&) = delete;
  CTKCustomizeDragTracker& operator=(const CTKCustomizeDragTracker&) = delete;

  // Bars register as drop targets when their window is made and leave when
  // it goes; unregistering removes every entry of the bar.
  void Register(CTKCommandBar* pBar);
  void Unregister(CTKCommandBar* pBar);
  int GetTargetCount() const { return static_cast<int>(m_arrTargets.GetSize()); }
  CTKCommandBar* GetTarget(int nIndex) const;

  // Drags the control with the mouse captured until the left button is
  // released. Cancel without a capture window or when the loop is cut
  // short; None when released over no bar that took it.
  TKCustomizeDropEffect DoDragDrop(CTKControl* pControl, BOOL bCopyOnly = FALSE);
  BOOL IsDragging() const { return m_pDragControl != nullptr; }

  // The customise window: it holds the mouse during drags, and its context
  // menu (a reference is held; null for none) opens on a bar's right click.
  // The window clears itself here before it goes.
  void SetCustomizeWindow(HWND hwnd, CTKPopupBar* pContextMenu = nullptr);
  HWND GetCustomizeWindow() const { return m_hwndCustomize; }
  CTKPopupBar* GetCustomizeContextMenu() const { return m_pContextMenu.Get(); }
  // Opens the customise window's context menu at the screen point; FALSE
  // when there is none.
  BOOL ShowCustomizeMenu(CPoint ptScreen);

  // The cursors of a drag: no bar under the cursor, moving, copying; and
  // the one over the edge of a control that may be resized. Loaded once:
  // every load of a resource cursor makes a new one.
  HCURSOR GetNoDropCursor() const { return m_hcurNoDrop; }
  HCURSOR GetMoveCursor() const { return m_hcurMove; }
  HCURSOR GetCopyCursor() const { return m_hcurCopy; }
  HCURSOR GetResizeCursor() const { return m_hcurResize; }

 private:
  // The bar under the screen point that took the drag, told of each move;
  // the cursor follows.
  void TrackStep(CPoint ptScreen);
  // The registered, visible bar whose window (or its child) lies under the
  // point; the last registered first.
  CTKCommandBar* FindTargetAt(CPoint ptScreen) const;
  void LeaveTarget();
  void UpdateCursor();

  CTKCommandBars* m_pCommandBars;
  CArray<CTKCommandBar*, CTKCommandBar*> m_arrTargets;
  CTKControl* m_pDragControl = nullptr;
  CTKCommandBar* m_pTarget = nullptr;
  BOOL m_bMove = FALSE;
  BOOL m_bCopyOnly = FALSE;
  HWND m_hwndCustomize = nullptr;
  CTKRefPtr<CTKPopupBar> m_pContextMenu;
  CPoint m_ptStart;
  HCURSOR m_hcurNoDrop = nullptr;
  HCURSOR m_hcurMove = nullptr;
  HCURSOR m_hcurCopy = nullptr;
  HCURSOR m_hcurResize = nullptr;
};
