/*
 * Implements the tip window, which holds its data and leaves all drawing to the command bars'
 * paint manager. The single owner pointer may be a control or a bar, and the getters tell which by
 * a runtime cast, so the one that does not fit returns null.
 */
#include "toolkit/commandbars/keyboardtip.h"

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/control.h"

BEGIN_MESSAGE_MAP(CTKCommandBarKeyboardTip, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CTKCommandBarKeyboardTip::CTKCommandBarKeyboardTip(CTKCommandBars* pCommandBars, CCmdTarget* pOwner,
                                                   const CString& strCaption, CPoint pt, DWORD dwAlign, BOOL bEnabled)
    : m_strCaption(strCaption),
      m_pOwner(pOwner),
      m_pt(pt),
      m_bEnabled(bEnabled),
      m_pCommandBars(pCommandBars),
      m_dwAlign(dwAlign) {}

CTKCommandBarKeyboardTip::~CTKCommandBarKeyboardTip() {
  if (GetSafeHwnd()) DestroyWindow();
}

CTKControl* CTKCommandBarKeyboardTip::GetTargetControl() const { return dynamic_cast<CTKControl*>(m_pOwner); }

CTKCommandBar* CTKCommandBarKeyboardTip::GetTargetBar() const { return dynamic_cast<CTKCommandBar*>(m_pOwner); }

CTKCommandBar* CTKCommandBarKeyboardTip::GetAnchorBar() const {
  const CTKControl* pControl = GetTargetControl();
  return pControl ? pControl->GetParent() : nullptr;
}

// Claims the background as erased, which avoids a flash before OnPaint draws.
BOOL CTKCommandBarKeyboardTip::OnEraseBkgnd(CDC*) { return TRUE; }

void CTKCommandBarKeyboardTip::OnPaint() {
  // Constructed even when there is no paint manager, since it validates the update region;
  // otherwise WM_PAINT would keep coming.
  CPaintDC dc(this);
  if (CTKBarPaintManager* pPaintManager = m_pCommandBars ? m_pCommandBars->GetPaintManager() : nullptr)
    pPaintManager->DrawKeyboardTip(&dc, this, FALSE);
}
