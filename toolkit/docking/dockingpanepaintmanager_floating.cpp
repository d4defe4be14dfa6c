// The looks' drawing of themed floating frames: a face-coloured border, the
// caption in the caption colours (active while the frame holds the focus),
// the frame's title and its caption buttons.
#include "toolkit/docking/dockingpaneminiwnd.h"
#include "toolkit/docking/dockingpanepaintmanager.h"

namespace {
constexpr int kFrameButtonSize = 14;
}  // namespace

void CTKDockingPanePaintManager::DrawFloatingFrame(CDC* pDC, CTKDockingPaneMiniWnd* pFrame, CRect rc) {
  const COLORREF clrFace = GetColor(COLOR_3DFACE);
  pDC->FillSolidRect(rc, clrFace);
  Rectangle(pDC, rc, GetColor(COLOR_3DSHADOW));
  const BOOL bActive = pFrame->IsActive();
  CRect rcCaption(rc.left + CTKDockingPaneMiniWnd::kThemedBorder, rc.top + CTKDockingPaneMiniWnd::kThemedBorder,
                  rc.right - CTKDockingPaneMiniWnd::kThemedBorder,
                  rc.top + CTKDockingPaneMiniWnd::kThemedBorder + GetCaptionHeight());
  FillGradient(pDC, rcCaption, bActive ? m_clrActiveCaption : m_clrNormalCaption, TRUE);
  const COLORREF clrText = bActive ? static_cast<COLORREF>(m_clrActiveCaptionText) : static_cast<COLORREF>(m_clrNormalCaptionText);
  CRect rcButtons = rcCaption;
  rcButtons.DeflateRect(0, 1);
  DrawCaptionButtons(pDC, pFrame, rcButtons, clrText, kFrameButtonSize, 0, FALSE);
  CString strTitle;
  pFrame->GetWindowText(strTitle);
  CRect rcText(rcCaption.left + 4, rcCaption.top, rcButtons.right - 2, rcCaption.bottom);
  CFont* pOldFont = pDC->SelectObject(GetCaptionFont());
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(clrText);
  pDC->DrawText(strTitle, rcText, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  pDC->SelectObject(pOldFont);
}
