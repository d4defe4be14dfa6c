/*
 * Keeps one child window in step with its pane's place in a docking layout, and saves and restores
 * the pane's settings. SetParentContainer decides which window the child lives under, and
 * OnSizeParent its position and visibility. The child handle may be null or its window already
 * destroyed, so both test it before touching the window. Selecting, closing and hiding are
 * requests passed to the manager and do nothing without one. On loading, DoPropExchange also
 * enters the pane in its layout's pane list.
 */
#include "toolkit/docking/dockingpane.h"

#include "platform/framework/afxwnd.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/docking/dockingpanelayout.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpaneminiwnd.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

CTKDockingPane::CTKDockingPane(CTKDockingPaneLayout* pLayout) : CTKDockingPaneBase(TKDockingPaneType::Pane, pLayout) {}

CTKDockingPane::~CTKDockingPane() = default;

void CTKDockingPane::SetFocus() {
  // IsFocus also counts descendants, so a focus already inside the pane is not pulled back to its
  // outer window.
  if (m_hwndChild && ::IsWindow(m_hwndChild) && !IsFocus()) ::SetFocus(m_hwndChild);
}

CString CTKDockingPane::GetTabCaption() const { return m_strTabCaption.IsEmpty() ? m_strTitle : m_strTabCaption; }

CTKImageManagerIcon* CTKDockingPane::GetIcon(int nWidth) const {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (!pManager) return nullptr;
  // An icon id of -1 means none of its own: a pane with id 120 then asks for icon 120.
  return pManager->GetIcon(static_cast<UINT>(m_nIconID == -1 ? m_nID : m_nIconID), nWidth);
}

// The first source that answers wins: the colour set on the pane, then the child window's reply,
// then an automatic colour from the id.
COLORREF CTKDockingPane::GetItemColor() const {
  if (m_clrTab != static_cast<COLORREF>(-1)) return m_clrTab;
  if (m_hwndChild && ::IsWindow(m_hwndChild)) {
    const LRESULT answer = ::SendMessage(m_hwndChild, TK_WM_DOCKINGPANE_GETITEMCOLOR, 0, 0);
    if (answer != 0) return static_cast<COLORREF>(answer);
  }
  // The non-negative remainder: a negative id must still name one of the
  // eight automatic colours, not an RGB value just below them.
  const int slot = ((m_nID % 8) + 8) % 8;
  // An id of 10 gives 0x1000002; an id of -3 leaves remainder -3, so the slot is 5 and the result
  // 0x1000005.
  return kTKDockingPaneAutoColor + static_cast<COLORREF>(slot);
}

// Takes over the settings but not the child window, the parent container or the window rectangle,
// so two panes do not claim the same window.
void CTKDockingPane::Copy(CTKDockingPane* pPane) {
  m_szDocking = pPane->m_szDocking;
  m_strTitle = pPane->m_strTitle;
  m_strTabCaption = pPane->m_strTabCaption;
  m_strTitleToolTip = pPane->m_strTitleToolTip;
  m_nIconID = pPane->m_nIconID;
  m_dwOptions = pPane->m_dwOptions;
  m_dwTag = pPane->m_dwTag;
  m_nID = pPane->m_nID;
  m_nEnabledState = pPane->m_nEnabledState;
  m_ptMinTrackSize = pPane->m_ptMinTrackSize;
  m_ptMaxTrackSize = pPane->m_ptMaxTrackSize;
  // What the user chose for the tab travels too: a copied layout is what
  // gets saved, and must not lose it.
  m_clrTab = pPane->m_clrTab;
  m_dwHelpID = pPane->m_dwHelpID;
}

void CTKDockingPane::Copy(CTKDockingPaneBase* pSource, CNodeMap*, DWORD) {
  // The cast is unchecked: the source has to be a pane. The node map and the ignored options play
  // no part here.
  Copy(static_cast<CTKDockingPane*>(pSource));
}

CWnd* CTKDockingPane::GetDockingSite() const {
  return m_pParentContainer ? m_pParentContainer->GetDockingSite() : nullptr;
}

// A closed pane answers FALSE, so this does not tell whether the pane is on screen.
BOOL CTKDockingPane::IsHidden() const { return m_pParentContainer ? m_pParentContainer->IsHidden() : FALSE; }

void CTKDockingPane::GetMinMaxInfo(MINMAXINFO* pMinMaxInfo) const {
  *pMinMaxInfo = MINMAXINFO{};
  pMinMaxInfo->ptMinTrackSize = POINT{m_ptMinTrackSize.x, m_ptMinTrackSize.y};
  pMinMaxInfo->ptMaxTrackSize = POINT{m_ptMaxTrackSize.x, m_ptMaxTrackSize.y};
}

void CTKDockingPane::OnSizeParent(CWnd* pSite, CRect rect, AFX_SIZEPARENTPARAMS* pParams) {
  // The site is remembered even in a measuring pass; the rectangle and the window change only in a
  // pass that carries a position handle.
  m_pDockingSite = pSite;
  if (!pParams || !pParams->hDWP) return;  // measuring only
  m_rcWindow = rect;
  if (!m_hwndChild || !::IsWindow(m_hwndChild)) return;
  // The window's own visible style: while the frame is hidden (in the
  // notification area) every window below it reads as invisible.
  const BOOL bShown = (::GetWindowLong(m_hwndChild, GWL_STYLE) & WS_VISIBLE) != 0;
  // An empty rectangle is how the layout hides a pane.
  if (!rect.IsRectEmpty()) {
    if (!bShown) {
      ::ShowWindow(m_hwndChild, SW_SHOWNA);
      // The owner is told only on the change from hidden to shown, not at each later layout pass.
      if (CTKDockingPaneManager* pManager = GetDockingPaneManager())
        pManager->NotifyOwner(TKDockingPaneNotifyShowWindow, reinterpret_cast<LPARAM>(this));
    }
  } else if (bShown) {
    ::ShowWindow(m_hwndChild, SW_HIDE);
  }
  HWND hwndParent = m_pParentContainer ? m_pParentContainer->GetPaneHwnd() : nullptr;
  if (pSite && pSite->GetSafeHwnd() && hwndParent && !rect.IsRectEmpty()) {
    // The rectangle is in the site's coordinates, but a child window is placed in its parent's.
    // With the parent's client area starting at x 180 on the site, a left edge of 200 becomes 20.
    CRect rc = rect;
    ::MapWindowPoints(pSite->GetSafeHwnd(), hwndParent, reinterpret_cast<LPPOINT>(&rc), 2);
    ::MoveWindow(m_hwndChild, rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
  }
  // The default state leaves the window's enabling alone; another state is applied again at each
  // layout pass.
  if (m_nEnabledState != TKDockingPaneEnabledDefault)
    ::EnableWindow(m_hwndChild, (m_nEnabledState & TKDockingPaneEnabledClient) != 0);
}

void CTKDockingPane::SetParentContainer(CTKDockingPaneBase* pContainer) {
  m_pParentContainer = pContainer;
  if (!m_hwndChild || !::IsWindow(m_hwndChild)) {
    if (!pContainer) m_pDockingSite = nullptr;
    return;
  }
  if (pContainer) {
    HWND hwndParent = pContainer->GetPaneHwnd();
    // A container that has no window yet leaves the child where it is, and a move under the same
    // parent window needs no call.
    if (hwndParent && ::GetParent(m_hwndChild) != hwndParent) ::SetParent(m_hwndChild, hwndParent);
  } else {
    // Closed or on its way elsewhere: the window waits hidden under the manager.
    ::ShowWindow(m_hwndChild, SW_HIDE);
    CTKDockingPaneManager* pManager = GetDockingPaneManager();
    // A child window is destroyed along with its parent, so it must not stay under a container
    // that may go away. It is hidden first so that it does not flash under the manager.
    if (pManager && pManager->GetSafeHwnd()) ::SetParent(m_hwndChild, pManager->GetSafeHwnd());
    m_pDockingSite = nullptr;
  }
}

BOOL CTKDockingPane::DoPropExchange(CTKPropExchange* pPX) {
  if (!CTKDockingPaneBase::DoPropExchange(pPX)) return FALSE;
  CString title;
  // Three texts share one stored value, separated by line feeds. The tooltip comes last, so line
  // feeds of its own survive the loading split.
  if (pPX->IsStoring()) title = m_strTitle + u"\n" + m_strTabCaption + u"\n" + m_strTitleToolTip;
  PropExchangeString(pPX, u"Title", &title);
  // The exchange works on local copies, so the pane's own members stay unchanged until the loaded
  // values have passed the checks below.
  int id = m_nID, iconId = m_nIconID, options = static_cast<int>(m_dwOptions);
  PropExchangeIntDefault(pPX, u"ID", &id, 0);
  PropExchangeIntDefault(pPX, u"IconID", &iconId, -1);
  PropExchangeIntDefault(pPX, u"Options", &options, 0);
  // The holders travel as node numbers; a pane without entry stores none.
  auto* pContext = static_cast<CTKDockingPaneLayout::CExchangeContext*>(pPX->m_pLoadParent);
  int dockingHolder = 0, floatingHolder = 0, lastHolder = 0;
  if (pPX->IsStoring() && m_pLayout) {
    if (const TK_DOCKINGPANE_INFO* pInfo = m_pLayout->FindPaneInfo(this)) {
      dockingHolder = CTKDockingPaneLayout::CExchangeContext::NumberOf(pInfo->pDockingHolder);
      floatingHolder = CTKDockingPaneLayout::CExchangeContext::NumberOf(pInfo->pFloatingHolder);
      lastHolder = CTKDockingPaneLayout::CExchangeContext::NumberOf(pInfo->pLastHolder);
    }
  }
  PropExchangeIntDefault(pPX, u"DockingHolder", &dockingHolder, 0);
  PropExchangeIntDefault(pPX, u"FloatingHolder", &floatingHolder, 0);
  PropExchangeIntDefault(pPX, u"LastHolder", &lastHolder, 0);
  int minX = m_ptMinTrackSize.x, minY = m_ptMinTrackSize.y;
  int maxX = m_ptMaxTrackSize.x, maxY = m_ptMaxTrackSize.y;
  PropExchangeIntDefault(pPX, u"MinTrackX", &minX, 0);
  PropExchangeIntDefault(pPX, u"MinTrackY", &minY, 0);
  PropExchangeIntDefault(pPX, u"MaxTrackX", &maxX, kTKDockingPaneMaxTrack);
  PropExchangeIntDefault(pPX, u"MaxTrackY", &maxY, kTKDockingPaneMaxTrack);
  int tabColor = static_cast<int>(m_clrTab), helpId = static_cast<int>(m_dwHelpID), tag = static_cast<int>(m_dwTag);
  // The comparison is strict: a layout at exactly this schema has none of the three values. The
  // locals then keep what the pane already holds, and loading writes it back unchanged.
  if (pPX->m_nSchema > kTKDockingLayoutSchemaTabColor) {
    PropExchangeIntDefault(pPX, u"TabColor", &tabColor, -1);
    PropExchangeIntDefault(pPX, u"HelpId", &helpId, 0);
    PropExchangeIntDefault(pPX, u"Tag", &tag, 0);
  }
  if (pPX->IsLoading()) {
    // A missing ID loads as 0 and is refused here, as is a negative one.
    if (id <= 0 || !pContext || !m_pLayout) return FALSE;
    // A holder is a tabbed container of the same layout, or none.
    TK_DOCKINGPANE_INFO info;
    info.pPane = this;
    CTKDockingPaneBase** holders[] = {&info.pDockingHolder, &info.pFloatingHolder, &info.pLastHolder};
    const int numbers[] = {dockingHolder, floatingHolder, lastHolder};
    for (int i = 0; i < 3; ++i) {
      // Number 0 stands for no holder and leaves the entry's pointer as it was initialised.
      if (numbers[i] == 0) continue;
      CTKDockingPaneBase* pHolder = pContext->GetNode(numbers[i]);
      if (!pHolder || !pHolder->IsType(TKDockingPaneType::TabbedContainer)) return FALSE;
      *holders[i] = pHolder;
    }
    // A pane has one entry in its layout; a second would leave FindPaneInfo with two answers.
    if (m_pLayout->FindPaneInfo(this)) return FALSE;
    m_pLayout->GetPaneList().push_back(info);
    // Stored numbers are held to 0 through kTKDockingLayoutMaxSize, both ends allowed, before the
    // pane takes them.
    for (int v : {minX, minY, maxX, maxY})
      if (v < 0 || v > kTKDockingLayoutMaxSize) return FALSE;
    // A minimum above its maximum would take the whole frame.
    if (minX > maxX || minY > maxY) return FALSE;
    // The limit applies to the joined text, separators included, not to the title alone.
    if (title.GetLength() > kTKDockingLayoutMaxTitle) return FALSE;
    // For "Files\nF\nTip", first is 5 and rest is "F\nTip"; second is then 1, which gives the
    // caption "F" and the tooltip "Tip". Without a line feed the whole text is the title.
    const int first = title.Find(u'\n');
    if (first < 0) {
      m_strTitle = title;
    } else {
      m_strTitle = title.Left(first);
      CString rest = title.Mid(first + 1);
      const int second = rest.Find(u'\n');
      m_strTabCaption = second < 0 ? rest : rest.Left(second);
      if (second >= 0) m_strTitleToolTip = rest.Mid(second + 1);
    }
    m_nID = id;
    m_nIconID = iconId;
    m_dwOptions = static_cast<DWORD>(options);
    m_ptMinTrackSize = CPoint(minX, minY);
    m_ptMaxTrackSize = CPoint(maxX, maxY);
    m_clrTab = static_cast<COLORREF>(tabColor);
    m_dwHelpID = static_cast<DWORD>(helpId);
    m_dwTag = static_cast<DWORD>(tag);
  }
  return TRUE;
}

// Gives up only the layout's reference; an active pane lives on through the manager's.
void CTKDockingPane::DeletePane() { ReleaseLayoutReference(this); }

void CTKDockingPane::Attach(CWnd* pWnd) { Attach(pWnd ? pWnd->GetSafeHwnd() : nullptr); }

void CTKDockingPane::Attach(HWND hWnd) {
  // Stored before the redraw, so that the manager's panes already see the new window. A null
  // handle detaches, and the window held before is left as it is.
  m_hwndChild = hWnd;
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (pManager) pManager->RedrawPanes();
  if (!hWnd) return;
  if (m_pParentContainer) {
    HWND hwndParent = m_pParentContainer->GetPaneHwnd();
    if (hwndParent && ::GetParent(hWnd) != hwndParent) ::SetParent(hWnd, hwndParent);
  }
  // Once the manager's initial update is done, a window attached later has missed it, so it and
  // its descendants are sent the message here.
  if (pManager && pManager->IsInitialUpdateDone() && pManager->m_bInitialUpdate) {
    ::SendMessage(hWnd, WM_INITIALUPDATE, 0, 0);
    CWnd::SendMessageToDescendants(hWnd, WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  }
}

void CTKDockingPane::Select() {
  if (CTKDockingPaneManager* pManager = GetDockingPaneManager()) pManager->ShowPane(this, TRUE);
}

void CTKDockingPane::Close() {
  if (CTKDockingPaneManager* pManager = GetDockingPaneManager()) pManager->ClosePane(this);
}

void CTKDockingPane::Hide() {
  if (CTKDockingPaneManager* pManager = GetDockingPaneManager()) pManager->HidePane(this);
}

void CTKDockingPane::SetTitle(const CString& text) {
  if (text == m_strTitle) return;
  if (text.IsEmpty()) {
    m_strTitle.Empty();
  } else {
    // "Output\nOut" sets the title "Output" and the caption "Out". Text without a line feed, or
    // empty text, leaves the old caption in place.
    const int lineFeed = text.Find(u'\n');
    if (lineFeed >= 0) {
      m_strTitle = text.Left(lineFeed);
      m_strTabCaption = text.Mid(lineFeed + 1);
    } else {
      m_strTitle = text;
    }
  }
  OnChildContentChanged(FALSE);
}

void CTKDockingPane::SetID(int nID) {
  m_nID = nID;
  CString text;
  BOOL missing = FALSE;
  // The pane's id doubles as a string resource id. A string found there replaces the title;
  // without one the title stays.
  GetResourceManager()->LoadStringEx(&text, static_cast<UINT>(nID), &missing);
  if (!missing && !text.IsEmpty()) SetTitle(text);
}

void CTKDockingPane::SetWindowRect(int left, int top, int right, int bottom) {
  m_rcWindow = CRect(left, top, right, bottom);
  // The docking size follows the rectangle: 10, 20, 210, 320 gives 200 by 300.
  m_szDocking = CSize(right - left, bottom - top);
}

DWORD CTKDockingPane::GetOptions() const {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  // The manager's defaults can only add bits, so clearing a bit on the pane does not switch off a
  // default.
  return m_dwOptions | (pManager ? pManager->m_dwDefaultPaneOptions : 0);
}

int CTKDockingPane::GetEnabledState() const {
  // The default state reads as both client and actions enabled, so callers need not know of it.
  return m_nEnabledState == TKDockingPaneEnabledDefault ? (TKDockingPaneEnabledClient | TKDockingPaneEnabledActions)
                                                        : m_nEnabledState;
}

BOOL CTKDockingPane::IsFocus() const {
  HWND hwndFocus = ::GetFocus();
  return m_hwndChild && hwndFocus && (hwndFocus == m_hwndChild || ::IsChild(m_hwndChild, hwndFocus));
}

BOOL CTKDockingPane::IsSelected() const {
  CTKDockingPaneTabbedContainer* pContainer = GetParentTabbedContainer();
  return pContainer && pContainer->GetSelected() == this;
}

BOOL CTKDockingPane::IsFloating() const {
  // A closed or hidden pane, or one whose container has no window, does not count as floating.
  if (!m_pParentContainer || IsHidden() || !m_pParentContainer->GetPaneHwnd()) return FALSE;
  // Only a floating frame floats: a side panel lies on the site too.
  return dynamic_cast<CTKDockingPaneMiniWnd*>(m_pParentContainer->GetDockingSite()) != nullptr;
}

CTKDockingPaneTabbedContainer* CTKDockingPane::GetParentTabbedContainer() const {
  // The type check is what makes the static_cast below valid.
  if (!m_pParentContainer || !m_pParentContainer->IsType(TKDockingPaneType::TabbedContainer)) return nullptr;
  return static_cast<CTKDockingPaneTabbedContainer*>(m_pParentContainer);
}
