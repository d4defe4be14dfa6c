// The drag of a pane, a tabbed container or a floating frame's content: a
// modal loop that follows the mouse (or the arrow keys), decides where the
// object would land (floating at a rectangle, docked at a side of a
// container, or attached as a tab), shows that place as an outline, and
// moves the object there when the drag is accepted.
//
// The place is shown in one of two ways. The classic outline is drawn as
// drag loops draw it, on the desktop's DC under a window-update lock; the
// platform shows such outlines on its screen outline (a topmost
// click-through window), since nobody sees the desktop's own surface. With
// the manager's translucent option the place is a translucent window, and
// with its guides option docking guides (arrows at the frame's edges, a
// compass over the container under the cursor) choose the place.
#pragma once

#include <map>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"
#include "toolkit/common/refptr.h"
#include "toolkit/docking/dockingpanecontextalphawnd.h"
#include "toolkit/docking/dockingpanedefs.h"
#include "toolkit/docking/dockingpanesplittercontainer.h"

class CDC;
class CTKDockingPane;
class CTKDockingPaneBase;
class CTKDockingPaneContextStickerWnd;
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
  // The sizing edges of SnapResizeRect (as WM_SIZING numbers them).
  static constexpr int kSizeLeft = 1;
  static constexpr int kSizeRight = 2;
  static constexpr int kSizeTop = 3;
  static constexpr int kSizeTopLeft = 4;
  static constexpr int kSizeTopRight = 5;
  static constexpr int kSizeBottom = 6;
  static constexpr int kSizeBottomLeft = 7;
  static constexpr int kSizeBottomRight = 8;

  explicit CTKDockingPaneContext(CTKDockingPaneManager* pManager);
  virtual ~CTKDockingPaneContext();
  CTKDockingPaneContext(const CTKDockingPaneContext&) = delete;
  CTKDockingPaneContext& operator=(const CTKDockingPaneContext&) = delete;

  // The manager's entry point: drags the object from the screen point
  // ((-1, -1) starts a keyboard drag).
  void Drag(CTKDockingPaneBase* pNode, CPoint pt) { Drag(pNode, pt, pt); }
  // The same for a press that was already dragging something else (a tab
  // pulled off its row): the drag starts where the button went down and the
  // mouse's place now is its first move, for all the moves may have been
  // taken before this drag began, the release next in the queue.
  virtual void Drag(CTKDockingPaneBase* pNode, CPoint pt, CPoint ptPressed);
  virtual void Track();
  virtual void Move(CPoint pt);
  virtual void InitLoop();
  virtual void CancelLoop();
  virtual void DrawPreview(BOOL bErase);
  virtual void FindTarget(CPoint pt);
  virtual void SnapFloatingRect(CRect& rc);
  // Snapping of the dragged edges while a floating frame is resized
  // (sizing edge as WM_SIZING numbers it, 1-8).
  virtual void SnapResizeRect(CTKDockingPaneMiniWnd* pFrame, int nSide, CRect& rc);
  // Moves the whole rectangle onto an edge of the window's rectangle within
  // the snapping distance.
  void SnapToWindow(CRect& rc, HWND hWnd) const;
  // Docking as a side panel: the floating rectangle near an edge of the
  // client container's window (less the manager's side-panel margins).
  BOOL HitTestFrameEdges(CTKDockingPaneBase* pClient, const CRect& rcFloating);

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
  BOOL IsSideDocking() const { return m_bSideDocking; }
  BOOL IsLiveFloating() const { return m_bLiveFloating; }
  // The translucent way and its guides, as this drag uses them.
  BOOL IsAlphaPreview() const { return m_bUseAlpha; }
  BOOL IsShowingStickers() const { return m_bUseStickers; }
  const std::vector<CTKDockingPaneContextStickerWnd*>& GetStickers() const { return m_lstStickers; }
  CTKDockingPaneBase* GetStickerContainer() const { return m_pStickerContainer; }
  size_t GetCachedStickerRegions() const { return m_mapStickerRegions.size(); }

 protected:
  void BeginDrag(CTKDockingPaneBase* pNode, CPoint pt, CRect rc, CPoint ptPressed);
  // Whether the mouse at the screen point is past the drag distance.
  BOOL PastThreshold(CPoint pt) const;
  // The dragged object's panes (held while the drag lasts).
  std::vector<CTKDockingPane*> DraggedPanes() const;
  // A query to the owner for every pane of the dragged object; TRUE when
  // one refuses.
  BOOL Refused(TKDockingPaneAction action, CTKDockingPaneBase* pTarget, LONG_PTR extra = 0) const;
  // Whether the dragged object is still where it was (nothing closed it
  // while messages were dispatched).
  BOOL IsDraggedAlive() const;
  BOOL BelongsToDragged(const CTKDockingPaneBase* pNode) const;
  CTKDockingPaneTabbedContainer* FindFloatingContainer(CPoint pt);
  // The places a move may land on, read once per drag from the layout and
  // read again after anything was dispatched (a handler may change the
  // layout): every move then tests points against rectangles, not windows.
  struct TargetEntry {
    CTKDockingPaneTabbedContainer* pTabbed;
    CRect rcWindow;
    BOOL bInFrame;    // in a floating frame
    BOOL bSidePanel;  // in a side panel
    int zOrder;       // of its top-level window (0 the topmost)
  };
  void InvalidateTargets();
  const std::vector<TargetEntry>& Targets();
  // The manager's docking rectangle for the object at a side of the node,
  // asked once per node and side while the targets stay valid.
  CRect DockingRectFor(TKDockingDirection direction, CTKDockingPaneBase* pNode);
  void Drop();
  void ReleaseDragged();
  static CRect WorkAreaOf(const CRect& rc);
  // The work area of the floating rectangle's monitor, asked again only
  // when the rectangle leaves that monitor.
  CRect FloatingWorkArea();
  // The guides: made for the guide container (kept while it stays the
  // same), one guide window with its region from the cache, all destroyed.
  void UpdateStickers();
  void CreateSticker(CRect rc, int nParts);
  void DestroyStickers();
  void FreeStickerRegions();
  // The part of a guide under the point decides the target of a move.
  void HitTestStickers(CPoint pt);
  void DrawAlphaPreview(CRect rc);
  void DrawClassicPreview(CRect rc);
  // Live floating: the object floats at once and its frame follows the
  // mouse (FALSE when it could not float: the outline shows instead); a
  // cancelled drag puts it back.
  BOOL DrawLivePreview();
  void PutBack();
  // The classic outline's desktop lock and DC, taken and given back.
  void LockDesktop();
  void UnlockDesktop();
  TKDockingStickerStyle StickerStyle() const;

  CTKDockingPaneManager* m_pManager;
  CTKDockingPaneBase* m_pDragged = nullptr;
  std::vector<CTKRefPtr<CTKDockingPane>> m_lstHeld;
  CPoint m_ptCurrent{0, 0};
  CPoint m_ptThreshold{0, 0};
  CPoint m_ptMouse{0, 0};  // where the mouse was as the drag began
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
  BOOL m_bSideDocking = FALSE;
  BOOL m_bLiveFloating = FALSE;      // the object shows itself, no outline
  BOOL m_bLiveFloated = FALSE;       // floated by this drag from a docked place
  CRect m_rcFrameStart{0, 0, 0, 0};  // a dragged frame's rectangle before the drag
  mutable int m_nOwnerCalls = 0;     // queries sent: the owner's code may have run
  // The translucent way: previews, guides and their region cache.
  CTKDockingPaneContextAlphaWnd::SetLayeredProc m_pfnSetLayeredWindowAttributes = nullptr;
  BOOL m_bLooping = FALSE;
  BOOL m_bUseAlpha = FALSE;
  BOOL m_bUseStickers = FALSE;
  CTKDockingPaneContextAlphaWnd m_wndPreview;
  CTKDockingPaneContextAlphaWnd m_wndTabPreview;
  BOOL m_bLastAttach = FALSE;
  CRect m_rcStickerContainer{0, 0, 0, 0};
  CTKDockingPaneBase* m_pStickerContainer = nullptr;
  CTKDockingPaneBase* m_pStickersBuiltFor = nullptr;
  BOOL m_bStickersBuilt = FALSE;
  std::vector<CTKDockingPaneContextStickerWnd*> m_lstStickers;  // owned
  std::map<int, HRGN> m_mapStickerRegions;                      // by parts; owned
  BOOL m_bTargetsValid = FALSE;
  BOOL m_bAnyFloatingTarget = FALSE;
  CRect m_rcMonitor{0, 0, 0, 0};
  CRect m_rcMonitorWork{0, 0, 0, 0};
  std::vector<TargetEntry> m_lstTargets;
  CRect m_rcAllTargets{0, 0, 0, 0};  // the box round every target's window
  static const std::vector<TargetEntry> kNoTargets;
  CRect m_rcClientTarget{0, 0, 0, 0};
  CRect m_rcTopTarget{0, 0, 0, 0};
  struct DockingRectEntry {
    CTKDockingPaneBase* pNode;
    TKDockingDirection direction;
    CRect rc;
  };
  std::vector<DockingRectEntry> m_lstDockingRects;
  // The nodes' limits read once for all docking rectangles while the
  // targets stay valid.
  CTKDockingPaneSplitterContainer::LimitsCache m_limitsCache;
};
