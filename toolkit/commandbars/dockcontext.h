// What moves a tool bar with the mouse: dragging it by its gripper docks
// it into the dock bar under the cursor or lets it float, a double click
// toggles between its last docked and floating places, and dragging a
// floating bar's edges resizes it. It also remembers where the bar was
// docked and where it floated; the dock bars and the saved layout read that.
#pragma once

#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"
#include "toolkit/commandbars/commandbarsdefs.h"
#include "toolkit/commandbars/toolbar.h"

class CTKDockContext {
 public:
  explicit CTKDockContext(CTKToolBar* pBar) : m_pBar(pBar) {}
  virtual ~CTKDockContext() = default;
  CTKDockContext(const CTKDockContext&) = delete;
  CTKDockContext& operator=(const CTKDockContext&) = delete;

  // A left press off the bar's controls, at a screen point.
  virtual void StartDrag(CPoint ptScreen);
  // A left press in a floating bar's sizing border (HTLEFT ... HTBOTTOMRIGHT).
  virtual void StartResize(int nHitTest, CPoint ptScreen);
  // A double click off the controls: docked back, or floated with
  // "DblClickFloat"; FALSE when the bar may not go there.
  virtual BOOL ToggleDocking();
  // The modal loop shared by dragging and resizing.
  virtual void Track();

  CTKToolBar* GetBar() const { return m_pBar; }
  // What the bar's flags let the user do with it, the same for a drag and a
  // stored layout: float it, dock it on a side (where it already lies it
  // stays whatever its flags).
  BOOL MayFloat() const;
  BOOL MayDockAt(TKBarPosition side) const;
  // 1 while moving, the hit code while resizing, 0 otherwise.
  int GetMode() const { return m_nMode; }

  // What is remembered: the side the bar was last laid out in (written by
  // the dock bar), its rectangle there in the dock bar's client
  // coordinates (empty when it was appended without one) and the top-left
  // corner of its floating window.
  TKBarPosition m_uMRUDockPosition = TKBarPosition::Top;
  CRect m_rectMRUDockPos;
  CPoint m_ptMRUFloatPos;

 protected:
  void MoveStep(CPoint ptScreen);
  void ResizeToolBarStep(CPoint ptScreen);
  void ResizeDialogBarStep(CPoint ptScreen);

  CTKToolBar* m_pBar;
  int m_nMode = 0;
  CPoint m_ptLast;
  CRect m_rectDragDock;
  CRect m_rectDragFloat;
};

// A floating-only tool bar laid out like a popup.
class CTKFloatingPopupBar : public CTKToolBar {
  DECLARE_SERIAL(CTKFloatingPopupBar)

 public:
  CTKFloatingPopupBar();
  CTKCommandBar* Clone(BOOL bRecursive = FALSE) override;
};
