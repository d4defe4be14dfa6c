// The drag of a pane, a tabbed container or a floating frame's content: a
// modal loop that follows the mouse (or the arrow keys), decides where the
// object would land (floating at a rectangle, docked at a side of a
// container, or attached as a tab), shows that place as an outline, and
// moves the object there when the drag is accepted.
//
// The outline is drawn as drag loops draw it, on the desktop's DC under a
// window-update lock; the platform shows such outlines on its screen
// outline (a topmost click-through window), since nobody sees the desktop's
// own surface.
#pragma once

#include <vector>

#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"
#include "toolkit/docking/dockingpanedefs.h"

class CDC;
class CTKDockingPane;
class CTKDockingPaneBase;
class CTKDockingPaneManager;
class CTKDockingPaneMiniWnd;
class CTKDockingPaneTabbedContainer;

class CTKDockingPaneContext {
 public:
  // How far the mouse must move before a drag moves anything, the step of
  // the arrow keys, and how far a floating rectangle stays inside the work
  // area.
  static constexpr int kDragThreshold = 4;
  static constexpr int kKeyStep = 10;
  static constexpr int kWorkAreaKeep = 10;
  static constexpr int kEdgeSensitivity = 20;
  static constexpr int kOutlineWidth = 4;

  explicit CTKDockingPaneContext(CTKDockingPaneManager* pManager);
  virtual ~CTKDockingPaneContext();
  CTKDockingPaneContext(const CTKDockingPaneContext&) = delete;
  CTKDockingPaneContext& operator=(const CTKDockingPaneContext&) = delete;

  // The manager's entry point: drags the object from the screen point
  // ((-1, -1) starts a keyboard drag).
  virtual void Drag(CTKDockingPaneBase* pNode, CPoint pt);
  virtual void Track();
  virtual void Move(CPoint pt);
  virtual void InitLoop();
  virtual void CancelLoop();
  virtual void DrawPreview(BOOL bErase);
  virtual void FindTarget(CPoint pt);
  virtual void SnapFloatingRect(CRect& rc);

  // Docking at the nearest edge of a rectangle (inside it, or in a band of
  // kEdgeSensitivity around it); TRUE when a place was found and allowed.
  BOOL HitTestEdges(CRect rc, CPoint pt, CTKDockingPaneBase* pContainer, BOOL bInside);

  // ---- what the drag would do now ----
  BOOL IsDragging() const { return m_pDragged != nullptr; }
  CTKDockingPaneBase* GetTarget() const { return m_pTarget; }
  TKDockingDirection GetDirection() const { return m_direction; }
  BOOL IsAttach() const { return m_bAttach; }
  CRect GetFloatingRect() const { return m_rcFloating; }
  CRect GetDockingRect() const { return m_rcDocking; }
  BOOL CanFloat() const { return m_bCanFloat; }
  BOOL CanDock() const { return m_bCanDock; }

 protected:
  void BeginDrag(CTKDockingPaneBase* pNode, CPoint pt, CRect rc);
  // The dragged object's panes (held while the drag lasts).
  std::vector<CTKDockingPane*> DraggedPanes() const;
  // A query to the owner for every pane of the dragged object; TRUE when
  // one refuses.
  BOOL Refused(TKDockingPaneAction action, CTKDockingPaneBase* pTarget, LONG_PTR extra = 0) const;
  // Whether the dragged object is still where it was (nothing closed it
  // while messages were dispatched).
  BOOL IsDraggedAlive() const;
  BOOL BelongsToDragged(const CTKDockingPaneBase* pNode) const;
  CTKDockingPaneTabbedContainer* FindFloatingContainer(CPoint pt) const;
  void Drop();
  void ReleaseDragged();
  static CRect WorkAreaOf(const CRect& rc);

  CTKDockingPaneManager* m_pManager;
  CTKDockingPaneBase* m_pDragged = nullptr;
  std::vector<CTKDockingPane*> m_lstHeld;  // one reference each
  CPoint m_ptCurrent{0, 0};
  CPoint m_ptThreshold{0, 0};
  BOOL m_bThresholdPassed = FALSE;
  CRect m_rcFloating{0, 0, 0, 0};
  CRect m_rcMoving{0, 0, 0, 0};
  BOOL m_bKeyboard = FALSE;
  CTKDockingPaneBase* m_pTarget = nullptr;
  CRect m_rcDocking{0, 0, 0, 0};
  BOOL m_bAttach = FALSE;
  BOOL m_bCanFloat = TRUE;
  BOOL m_bCanDock = TRUE;
  CRect m_rcLastPreview{0, 0, 0, 0};
  TKDockingDirection m_direction = TKDockingDirection::None;
  CDC* m_pDC = nullptr;  // the desktop's, while the classic outline shows
  BOOL m_bLocked = FALSE;
};
