// A caption button (close, pin, maximise, restore, menu) of a tabbed
// container, floating frame or side panel: its rectangle, hot and pressed
// states and the modal tracking of a press. The owner keeps the list and
// decides visibility; the look lays the buttons out and draws them.
#pragma once

#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"

class CWnd;
class CTKDockingPane;
class CTKDockingPaneBase;

class CTKDockingPaneCaptionButton {
 public:
  CTKDockingPaneCaptionButton(int nID, CTKDockingPaneBase* pOwner);
  virtual ~CTKDockingPaneCaptionButton() = default;

  int GetID() const { return m_nID; }
  CRect GetRect() const { return m_rcButton; }
  void SetRect(CRect rc);
  CTKDockingPaneBase* GetOwner() const { return m_pOwner; }
  CTKDockingPane* GetPane() const;
  BOOL IsEnabled() const;
  BOOL IsVisible() const;
  BOOL IsPressed() const { return m_bPressed; }
  BOOL IsHot() const { return m_bSelected; }
  DWORD GetState() const { return m_dwState; }
  void SetState(DWORD dwState) { m_dwState = dwState; }
  BOOL PtInRect(CPoint pt) const { return m_rcButton.PtInRect(pt) != FALSE; }
  // Hot tracking; TRUE when the button became hot.
  BOOL OnMouseMove(CPoint pt);
  // The modal press; TRUE when released over the button.
  BOOL TrackClick(HWND hWnd, CPoint pt, BOOL bClient = TRUE);
  void Redraw();

 protected:
  int m_nID;
  CRect m_rcButton{0, 0, 0, 0};
  CTKDockingPaneBase* m_pOwner;
  BOOL m_bPressed = FALSE;
  BOOL m_bSelected = FALSE;
  DWORD m_dwState = 0;
};
