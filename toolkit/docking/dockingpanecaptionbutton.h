// A button on a docking caption (close, pin, maximise, restore, menu): its
// rectangle, hot and pressed states, the pane it acts on, and the modal
// press. The caption's owner keeps the list and decides which buttons show;
// the paint manager places and draws them.
#pragma once

#include <memory>

#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"

class CTKDockingPaneBase;
class CTKDockingPane;

class CTKDockingPaneCaptionButton {
 public:
  CTKDockingPaneCaptionButton(int nID, CTKDockingPaneBase* pOwner) : m_nID(nID), m_pOwner(pOwner) {}
  virtual ~CTKDockingPaneCaptionButton();
  CTKDockingPaneCaptionButton(const CTKDockingPaneCaptionButton&) = delete;
  CTKDockingPaneCaptionButton& operator=(const CTKDockingPaneCaptionButton&) = delete;

  int GetID() const { return m_nID; }
  CRect GetRect() const { return m_rcButton; }
  // Stores a changed rectangle and has the owner redraw the button.
  void SetRect(const CRect& rc);
  BOOL IsPressed() const { return m_bPressed; }
  // Shown pressed while something else tracks it (the menu button's menu).
  void SetPressed(BOOL bPressed);
  BOOL IsHot() const { return m_bHot; }
  DWORD GetState() const { return m_dwState; }
  void SetState(DWORD dwState) { m_dwState = dwState; }
  CTKDockingPaneBase* GetOwner() const { return m_pOwner; }
  BOOL PtInRect(CPoint pt) const { return m_rcButton.PtInRect(pt); }
  // Whether the owner shows the button now.
  BOOL IsVisible() const;

  // The selected pane of a tabbed container, the pane of a side panel, the
  // only pane of a floating frame that holds exactly one; else none.
  CTKDockingPane* GetPane() const;
  static CTKDockingPane* PaneOf(CTKDockingPaneBase* pOwner);
  // No pane, or the pane's actions are allowed.
  BOOL IsEnabled() const;

  // Hot tracking; TRUE when the button became hot.
  BOOL OnMouseMove(CPoint pt);
  // The modal press: TRUE when released over the button. pt is in the
  // window's client coordinates; bClient FALSE for buttons placed in
  // window coordinates (a non-client caption).
  BOOL TrackClick(HWND hWnd, CPoint pt, BOOL bClient = TRUE);
  // Forgets hover (the owner rebuilds its buttons).
  void ResetHot() { m_bHot = FALSE; }
  void Redraw();

  // The value of the state word that lays the pin down.
  static constexpr DWORD kStatePinLying = 2;

 private:
  int m_nID;
  CRect m_rcButton{0, 0, 0, 0};
  CTKDockingPaneBase* m_pOwner;
  BOOL m_bPressed = FALSE;
  BOOL m_bHot = FALSE;
  DWORD m_dwState = 0;
  // Cleared when the button is deleted; the press loop keeps a copy.
  std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
