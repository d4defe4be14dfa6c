// A command-bar control that carries a tab row of the MDI tab client in a
// tool bar or menu bar instead of the client's own header window. It is a
// workspace of the client once the client adopts it
// (CTKTabClientWnd::SetHostedWorkspace); until then it is a plain button.
#pragma once

#include "toolkit/commandbars/controlbutton.h"
#include "toolkit/tabmanager/tabclientwnd.h"

class CTKControlTabWorkspace : public CTKControlButton, public CTKTabClientWnd::CWorkspace {
  DECLARE_SERIAL(CTKControlTabWorkspace)

 public:
  // The row's length along its bar.
  static constexpr int kLength = 220;

  CTKControlTabWorkspace();
  ~CTKControlTabWorkspace() override;

  void SetRect(CRect rcControl) override;
  CSize GetSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;
  void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
  void OnMouseMove(CPoint pt) override;
  void ResetAction() override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override;
  void Copy(CTKControl* pSource, BOOL bRecursive = FALSE) override;

  CTKTabPaintManager* GetPaintManager() const override;
  void RedrawControl(const RECT* lpRect, BOOL bAnimate) override;
  TKTabPosition GetPosition() const override;
  HWND GetWindow() const override;
  // The client asks for a new layout: the bar lays out again.
  void OnWorkspaceLayoutRequest();

 private:
  CRect m_rcLaidOut;
  BOOL m_bDirty = FALSE;
};
