// The manager's floating frames: floating a node, restyling the frames,
// making a loaded layout's frames, and the options of dragging.
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpaneclientcontainer.h"
#include "toolkit/docking/dockingpanecontext.h"
#include "toolkit/docking/dockingpaneminiwnd.h"
#include "toolkit/docking/dockingpanesplittercontainer.h"

// Moves nodes out of the docked tree into frames of their own and applies settings that concern
// all frames. FloatPane refuses a node that would take the client area or the whole tree with it,
// and does so before DetachNode changes anything. The restyling, showing and hiding calls walk
// GetFloatingFrames, which reads the layout's node list each time, so without a layout they only
// store their setting. Drags go through a single docking context, made on first use.
CTKDockingPaneBase* CTKDockingPaneManager::FloatPane(CTKDockingPaneBase* pNode, CRect rc) {
  if (!pNode || !m_pLayout || rc.IsRectEmpty()) return nullptr;
  if (pNode->IsType(TKDockingPaneType::MiniWnd) || pNode->IsType(TKDockingPaneType::Client) ||
      pNode == static_cast<CTKDockingPaneBase*>(m_pLayout->GetTopContainer()) ||
      pNode->ContainsPane(m_pLayout->GetClientContainer()))
    return nullptr;
  pNode = DetachNode(pNode);
  if (!pNode) return nullptr;
  auto* pFrame = static_cast<CTKDockingPaneMiniWnd*>(CreatePaneObject(TKDockingPaneType::MiniWnd, m_pLayout.Get()));
  pFrame->Init(pNode, rc);
  m_pLayout->RemoveEmptyNodes();
  UpdatePaneHolders();
  // The docked tree lost the node: the frame gives its room back at once.
  RecalcFrameLayout(nullptr, FALSE);
  m_hwndLastFocus = nullptr;
  return pFrame;
}

std::vector<CTKDockingPaneMiniWnd*> CTKDockingPaneManager::GetFloatingFrames() const {
  std::vector<CTKDockingPaneMiniWnd*> frames;
  if (!m_pLayout) return frames;
  for (CTKDockingPaneBase* pNode : m_pLayout->GetNodeList())
    if (pNode->IsType(TKDockingPaneType::MiniWnd)) frames.push_back(static_cast<CTKDockingPaneMiniWnd*>(pNode));
  return frames;
}

void CTKDockingPaneManager::HideFloatingFramesWithSite() {
  // Set before the frames hide, because OnChildContentChanged asks IsSiteHidden before it shows a
  // frame again.
  m_bSiteHidden = TRUE;
  for (CTKDockingPaneMiniWnd* pFrame : GetFloatingFrames()) pFrame->FollowSite(FALSE);
}

void CTKDockingPaneManager::ShowFloatingFramesWithSite() {
  // Only a hide before it makes this act; a second show in a row finds the flag cleared and leaves
  // the frames alone.
  if (!m_bSiteHidden) return;
  m_bSiteHidden = FALSE;
  for (CTKDockingPaneMiniWnd* pFrame : GetFloatingFrames()) pFrame->FollowSite(TRUE);
}

void CTKDockingPaneManager::CreateFloatingFrames() {
  for (CTKDockingPaneMiniWnd* pFrame : GetFloatingFrames()) {
    // A frame with nothing to show gets no window here.
    if (!pFrame->GetTopContainer() || pFrame->GetTopContainer()->IsEmpty()) continue;
    pFrame->CreateContainer();
    // CreateContainer returns at once for a frame that already has its window, so the content is
    // attached here in either case.
    pFrame->AttachContent();
  }
}

void CTKDockingPaneManager::SetThemedFloatingFrames(BOOL bThemed) {
  m_bThemedFloatingFrames = bThemed;
  for (CTKDockingPaneMiniWnd* pFrame : GetFloatingFrames()) pFrame->RefreshStyle();
}

void CTKDockingPaneManager::SetFloatingFramesOpacity(int nOpacity) {
  // Clamped to the range of a byte: -5 becomes 0 and 300 becomes 255, the value at which
  // UpdateOpacity drops the layered style.
  m_nFloatingFramesOpacity = nOpacity < 0 ? 0 : nOpacity > 255 ? 255 : nOpacity;
  for (CTKDockingPaneMiniWnd* pFrame : GetFloatingFrames()) pFrame->UpdateOpacity();
}

CTKDockingPaneContext* CTKDockingPaneManager::GetDockingContext() {
  if (!m_pDockingContext) m_pDockingContext = new CTKDockingPaneContext(this);
  return m_pDockingContext;
}

void CTKDockingPaneManager::DragPane(CTKDockingPaneBase* pNode, CPoint ptScreen, CPoint ptPressed) {
  // One drag at a time: a request that arrives while the context is dragging is dropped, not
  // queued.
  if (!pNode || !m_pLayout || GetDockingContext()->IsDragging()) return;
  GetDockingContext()->Drag(pNode, ptScreen, ptPressed);
}

void CTKDockingPaneManager::DeleteDockingContext() {
  delete m_pDockingContext;
  // Cleared so that the next GetDockingContext makes a new context instead of returning the
  // deleted one.
  m_pDockingContext = nullptr;
}
