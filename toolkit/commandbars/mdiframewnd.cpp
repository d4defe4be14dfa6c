/*
 * Routes one contiguous range of command ids through the MDI client before the frame's usual
 * routing.
 */
#include "toolkit/commandbars/mdiframewnd.h"

#include "toolkit/commandbars/commandbarsres.h"

IMPLEMENT_DYNCREATE(CTKMDIFrameWnd, CMDIFrameWnd)

BOOL CTKMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (nID >= TK_ID_TABGROUP_MOVEPREVIOUS && nID <= TK_ID_TABGROUP_NEWVERTICAL && m_hWndMDIClient) {
    // The permanent lookup yields null, not a temporary wrapper, when no object is attached.
    if (CWnd* pClient = CWnd::FromHandlePermanent(m_hWndMDIClient);
        pClient && pClient->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
      return TRUE;
  }
  return CMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
