// Documents, views, form views, document templates and the document manager.
#include <algorithm>
#include <cstdlib>

#include "platform/framework/afxdlg.h"
#include "platform/framework/afxdoc.h"
#include "platform/framework/afxstate.h"

// Ties data objects to the windows that show them. A template creates a document, then a frame
// whose creation context carries the document and the view class; the new view joins the
// document's list, and that list decides frame numbering, update broadcasts and when the document
// closes. Commands pass from view to document to template, each taking only what the one before
// left unhandled. The manager ranks its templates for a path, and the winner opens the file.
// Documents and views may delete themselves, so m_bAutoDelete and the links between document, view
// and template must be kept in step whenever one of them goes away.
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CFormView, CView)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

// ---- CDocument -------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::~CDocument() {
  // Views still pointing here would read freed memory.
  POSITION pos = m_viewList.GetHeadPosition();
  while (pos) static_cast<CView*>(m_viewList.GetNext(pos))->m_pDocument = nullptr;
  // The views are only unlinked, not deleted: they are windows and go with their own destruction.
  // With their pointers cleared, ~CView no longer calls back into this document.
  m_viewList.RemoveAll();
  // The template would otherwise keep a dead document in its list and offer it to later searches
  // and save-all loops.
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

// The title shows in the frames' captions, so a change is pushed to them through
// UpdateFrameCounts.
void CDocument::SetTitle(LPCTSTR lpszTitle) {
  m_strTitle = lpszTitle;
  UpdateFrameCounts();
}

// The title becomes the part after the last slash: "/home/notes.txt" gives "notes.txt". A name
// without a slash is used whole, since ReverseFind then returns -1.
void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU) {
  m_strPathName = lpszPathName;
  CString title = m_strPathName;
  int slash = title.ReverseFind(u'/');
  if (slash >= 0) title = title.Mid(slash + 1);
  SetTitle(title);
  if (bAddToMRU) {
    // Without an application object there is no recent list, and the path is still set.
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName);
  }
}

POSITION CDocument::GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }
// Returns the view at rPosition and moves rPosition on, to null after the last one. The cast only
// removes the const that CPtrList's GetNext does not accept here.
CView* CDocument::GetNextView(POSITION& rPosition) const {
  return static_cast<CView*>(const_cast<CPtrList&>(m_viewList).GetNext(rPosition));
}

void CDocument::AddView(CView* pView) {
  m_viewList.AddTail(pView);
  pView->m_pDocument = this;
  OnChangedViewList();
}

// Does nothing for a view that is not in the list, so a second removal is harmless. The document
// may have deleted itself when this returns, because OnChangedViewList closes it once the last
// view is gone.
void CDocument::RemoveView(CView* pView) {
  POSITION pos = m_viewList.Find(pView);
  if (!pos) return;
  m_viewList.RemoveAt(pos);
  pView->m_pDocument = nullptr;
  OnChangedViewList();
}

// An empty list with m_bAutoDelete set ends the document's life. The early return matters: after
// OnCloseDocument the object may be deleted and no member can be touched.
void CDocument::OnChangedViewList() {
  if (m_viewList.IsEmpty() && m_bAutoDelete) {
    OnCloseDocument();
    return;
  }
  UpdateFrameCounts();
}

// Collects the distinct frames in view order. Two views split inside one frame count once, so they
// do not cause numbering.
void CDocument::UpdateFrameCounts() {
  // Frames showing this document get numbers ("Doc:1", "Doc:2") when
  // there is more than one.
  std::vector<CFrameWnd*> frames;
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    CView* v = GetNextView(pos);
    // A view whose window is not there, before creation or after destruction, has no parent frame
    // to ask.
    if (!v || !v->m_hWnd) continue;
    CFrameWnd* f = v->GetParentFrame();
    if (f && std::find(frames.begin(), frames.end(), f) == frames.end()) frames.push_back(f);
  }
  int n = 1;
  for (CFrameWnd* f : frames) {
    // Zero means no number. One frame gets 0; three frames get 1, 2 and 3, and closing one of them
    // renumbers the rest on the next call.
    f->m_nWindow = frames.size() > 1 ? n++ : 0;
    f->OnUpdateFrameTitle(TRUE);
  }
}

// The sender is skipped because it already shows its own change; passing null updates the whole
// list. The hints go through untouched and mean whatever the document and its views agree on.
void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    CView* v = GetNextView(pos);
    if (v != pSender) v->OnUpdate(pSender, lHint, pHint);
  }
}

// Resets the object for reuse, which matters for a single-document template, where the same
// document serves one file after another. The path is emptied so that the next save asks for a
// name.
BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

// The base reads nothing: it empties the document and marks it unmodified. The path is set by the
// template afterwards, and only if this returns TRUE.
BOOL CDocument::OnOpenDocument(LPCTSTR) {
  DeleteContents();
  SetModifiedFlag(FALSE);
  return TRUE;
}

// The base writes nothing and only clears the modified flag. Returning FALSE from an override
// makes DoSave fail and keeps the old path name.
BOOL CDocument::OnSaveDocument(LPCTSTR) {
  SetModifiedFlag(FALSE);
  return TRUE;
}

// Destroys the frames of the remaining views and then, if m_bAutoDelete was set, the document
// itself. Callers must treat the document as gone afterwards.
void CDocument::OnCloseDocument() {
  // Closing frames removes views, which would close the document again.
  BOOL autoDelete = m_bAutoDelete;
  // With the flag off, removing the last view inside the loop only updates the frames. Left on,
  // OnChangedViewList would call this method again and delete the document under the running loop.
  m_bAutoDelete = FALSE;
  // The head is fetched afresh on every pass, as destroying one frame can take several views out
  // of the list at once.
  while (!m_viewList.IsEmpty()) {
    auto* view = static_cast<CView*>(m_viewList.GetHead());
    // The frame is looked up before anything is destroyed; a view without a window is just
    // unlinked below.
    CFrameWnd* frame = view->m_hWnd ? view->GetParentFrame() : nullptr;
    if (frame) {
      PreCloseFrame(frame);
      frame->DestroyWindow();
    }
    // A view that outlived its frame (or had none) lets go here.
    if (!m_viewList.IsEmpty() && m_viewList.GetHead() == view) RemoveView(view);
  }
  m_bAutoDelete = autoDelete;
  DeleteContents();
  if (m_bAutoDelete) delete this;
}

// TRUE means the caller may go on and discard the contents. That covers an unmodified document, a
// successful save and the answer No; Cancel gives FALSE, and so does a save that fails or is
// cancelled in the file dialog.
BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  // A document never saved has no path yet, so the question names it by its title.
  CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
  CString prompt;
  prompt.Format(u"Save changes to %s?", static_cast<LPCTSTR>(name));
  switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
      return FALSE;
    case IDYES:
      return DoFileSave();
    default:
      return TRUE;
  }
}

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrame) {
  // Only the last frame of the document asks to save.
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    CView* v = GetNextView(pos);
    CFrameWnd* f = v->GetParentFrame();
    // Another frame still shows the document, so closing this one loses no data and needs no
    // question.
    if (f && f != pFrame) return TRUE;
  }
  return SaveModified();
}

// Saves under the known path, or asks for a name when there is none.
BOOL CDocument::DoFileSave() {
  if (m_strPathName.IsEmpty()) return DoSave(nullptr);
  return DoSave(m_strPathName);
}

// An empty or null path opens the file dialog with the title as the suggested name. With bReplace
// FALSE the data is written under the given name, but the document keeps its own path and title.
BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace) {
  CString name = lpszPathName;
  if (name.IsEmpty()) {
    name = m_strTitle;
    CWinApp* app = AfxGetApp();
    if (!app || !app->DoPromptFileName(name, 0, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, m_pDocTemplate))
      return FALSE;
  }
  // Writing comes before renaming, so a failed save leaves the document tied to its former file.
  if (!OnSaveDocument(name)) return FALSE;
  if (bReplace) SetPathName(name);
  return TRUE;
}

void CDocument::ReportSaveLoadException(LPCTSTR, CException* e, BOOL, UINT) {
  if (e) e->ReportError();
}

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  // Must stay the last statement: the document may have deleted itself in this call.
  OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }
void CDocument::OnFileSaveAs() { DoSave(nullptr); }

// The document's own message map has the first say, so a document class can override a command its
// template also handles.
BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Then the template that made the document.
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- CView ------------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMsg)
END_MESSAGE_MAP()

CView::~CView() {
  // Removing the last view can close and delete the document here. If the document died first, its
  // destructor has already set the pointer to null.
  if (m_pDocument) m_pDocument->RemoveView(this);
}

// Supplies a window class if the caller named none. A plain border is traded for the sunken client
// edge, so the two are not drawn together.
BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = AfxFrameOrViewClass();
  if (cs.style & WS_BORDER) {
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    cs.style &= ~WS_BORDER;
  }
  return TRUE;
}

// The creation parameter carries the context that the template filled in CreateNewFrame. Joining
// the document here, during window creation, means the view is already linked when its initial
// update arrives.
int CView::OnCreate(LPCREATESTRUCT lpcs) {
  // A failed default creation aborts before the view enters the document's list.
  if (Default() == -1) return -1;
  auto* ctx = static_cast<CCreateContext*>(lpcs->lpCreateParams);
  if (ctx && ctx->m_pCurrentDoc) ctx->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  // The frame must forget this view before the window goes, or it would go on routing commands and
  // focus to a deleted object.
  if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
    frame->SetActiveView(nullptr, FALSE);
  Default();
}

// The window owns its C++ object, so a view has to be allocated with new and must not be deleted
// again by its creator. The destructor run from here takes the view out of its document.
void CView::PostNcDestroy() { delete this; }

void CView::OnPaint() {
  CPaintDC dc(this);
  // The mapping and scroll origin have to be set on the device context before OnDraw uses it.
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  // The window was told not to activate, so the active view stays as it is.
  if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT) return result;
  // A click makes this the frame's active view.
  if (CFrameWnd* frame = GetParentFrame()) {
    if (frame->GetActiveView() != this) frame->SetActiveView(this);
  }
  return result;
}

LRESULT CView::OnInitialUpdateMsg(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

// The first update has no sender and no hint, which tells an OnUpdate override to refresh
// everything.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

// Acts only when this view is the one being activated; deactivation needs nothing in the base.
void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
  if (bActivate && pActivateView == this) {
    CFrameWnd* frame = GetParentFrame();
    // Take the focus when our frame is the active one.
    HWND active = ::GetActiveWindow();
    // The frame counts as active when it is the active window itself or lies inside it, as an MDI
    // child frame does. Otherwise taking the focus would pull it out of another window.
    if (frame && active && (active == frame->m_hWnd || ::IsChild(active, frame->m_hWnd))) {
      HWND focus = ::GetFocus();
      // Focus already on a control inside the view is left alone, so activating the view does not
      // throw the user out of a field.
      if (focus != m_hWnd && !::IsChild(m_hWnd, focus)) SetFocus();
    }
  }
}

// The view's map comes first, then the document, which in turn tries its template.
BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- CFormView -----------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CFormView, CView)
ON_WM_SETFOCUS()
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CFormView::CFormView(UINT nIDTemplate) : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)) {}
CFormView::CFormView(LPCTSTR lpszTemplateName) : m_lpszTemplateName(lpszTemplateName) {}

// Builds the view as a modeless child dialog from its template instead of a plain window, so the
// class and window names are ignored. The dialog's size becomes the scrollable size of the form.
BOOL CFormView::Create(LPCTSTR, LPCTSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       CCreateContext* pContext) {
  pv::DialogTemplate t;
  if (!pv::DialogTemplateFromResource(nullptr, m_lpszTemplateName, &t)) return FALSE;
  // The form is a child dialog: its template's frame and caption go.
  t.style = (t.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE | WS_BORDER)) |
            WS_CHILD | (dwStyle & ~WS_BORDER);
  // The position comes from rect further down, not from the template.
  t.x = t.y = 0;
  t.caption.clear();
  CCreateContext* ctx = pContext;
  HWND h = pv::CreateDialogFromTemplate(t, HwndOf(pParentWnd), this, 0);
  if (!h) return FALSE;
  // The texts stored with the template; corrupt data leaves the boxes
  // empty rather than losing the view.
  ExecuteDlgInit(m_lpszTemplateName);
  // Measured before the parent lays the view out: this is the full size the template asks for, and
  // UpdateScrollBars later compares it with the room really available.
  CRect full;
  GetWindowRect(&full);
  m_totalSize = CSize(full.Width(), full.Height());
  ::SetWindowLong(h, GWL_ID, static_cast<LONG>(nID));
  // Matches PreCreateWindow, where a requested border likewise becomes a client edge; WS_BORDER
  // itself was kept out of the dialog's style above.
  if (dwStyle & WS_BORDER) ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
  ::SetWindowPos(h, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
  // A dialog is not created through CView::OnCreate: join the document here.
  if (ctx && ctx->m_pCurrentDoc && !m_pDocument) ctx->m_pCurrentDoc->AddView(this);
  if (dwStyle & WS_VISIBLE) ShowWindow(SW_SHOW);
  return TRUE;
}

void CFormView::OnInitialUpdate() {
  // The controls show the document's data.
  UpdateData(FALSE);
  // The base sends the update after the controls are filled, so an OnUpdate override finds them
  // with data.
  CView::OnInitialUpdate();
}

BOOL CFormView::PreTranslateMessage(MSG* pMsg) {
  // Mouse, paint and other messages take the normal path; only keys can be accelerators or dialog
  // navigation such as Tab.
  if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
  // Accelerators of the frame come before the form's own navigation.
  if (CFrameWnd* frame = GetTopLevelFrame(); frame && frame->PreTranslateMessage(pMsg)) return TRUE;
  return pv::DialogKeyMessage(m_hWnd, pMsg) ? TRUE : FALSE;
}

namespace {
constexpr int kFormLine = 16;  // pixels a scroll-bar arrow or a wheel notch's line moves the form
}

// Decides which bars are needed, pulls the scroll position back into range and sets both bars. It
// runs on every size change except minimizing.
void CFormView::UpdateScrollBars() {
  // Showing or hiding a bar changes the client area and sends WM_SIZE, which leads back here
  // through OnSize. The flag stops that recursion.
  if (!m_hWnd || m_bUpdatingBars) return;
  m_bUpdatingBars = TRUE;
  // The room the view has without bars, then the bars that room needs (a
  // bar takes room from the other direction).
  CRect client;
  GetClientRect(&client);
  const DWORD style = GetStyle();
  // GetClientRect excludes visible bars, so their thickness is added back. Starting from the room
  // without bars keeps the result independent of which bars happen to be showing.
  int cx = client.Width() + ((style & WS_VSCROLL) ? ::GetSystemMetrics(SM_CXVSCROLL) : 0);
  int cy = client.Height() + ((style & WS_HSCROLL) ? ::GetSystemMetrics(SM_CYHSCROLL) : 0);
  bool needH = m_totalSize.cx > cx, needV = m_totalSize.cy > cy;
  // Say bars are 17 wide, the form is 400x300 and the room 410x290. The height needs a vertical
  // bar, which leaves 393 of width, less than 400, so a horizontal bar is needed too. The room
  // ends at 393x273.
  if (needV && !needH) needH = m_totalSize.cx > cx - ::GetSystemMetrics(SM_CXVSCROLL);
  if (needH && !needV) needV = m_totalSize.cy > cy - ::GetSystemMetrics(SM_CYHSCROLL);
  if (needV) cx -= ::GetSystemMetrics(SM_CXVSCROLL);
  if (needH) cy -= ::GetSystemMetrics(SM_CYHSCROLL);
  cx = std::max(cx, 0);
  cy = std::max(cy, 0);
  // The largest offset is the form size less the room: with a 400x300 form in 393x273 that is 7
  // and 27. A direction without a bar goes back to 0, so growing the window brings hidden parts
  // back into view.
  CPoint pos(needH ? std::clamp<int>(m_scrollPos.x, 0, std::max(0, m_totalSize.cx - cx)) : 0,
             needV ? std::clamp<int>(m_scrollPos.y, 0, std::max(0, m_totalSize.cy - cy)) : 0);
  // Must run before the loop, which reads m_scrollPos for the thumb positions.
  ScrollFormTo(pos);
  for (int bar : {SB_HORZ, SB_VERT}) {
    const bool need = bar == SB_HORZ ? needH : needV;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The range is inclusive, hence the -1. With nMax 399 and a page of 393 the furthest thumb
    // position is 399 - 393 + 1 = 7, the same limit as the clamp above. The range 0 to 0 hides a
    // bar that is not needed.
    si.nMax = need ? (bar == SB_HORZ ? m_totalSize.cx : m_totalSize.cy) - 1 : 0;
    si.nPage = need ? static_cast<UINT>(bar == SB_HORZ ? cx : cy) : 0;
    si.nPos = bar == SB_HORZ ? m_scrollPos.x : m_scrollPos.y;
    ::SetScrollInfo(m_hWnd, bar, &si, TRUE);
  }
  m_bUpdatingBars = FALSE;
}

// Moves the child controls along with the form. The deltas are old minus new: going from 0 to 16
// downwards gives dy = -16, so the content moves up.
void CFormView::ScrollFormTo(CPoint pos) {
  const int dx = m_scrollPos.x - pos.x, dy = m_scrollPos.y - pos.y;
  if (!dx && !dy) return;
  m_scrollPos = pos;
  ::ScrollWindowEx(m_hWnd, dx, dy, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN);
  // The whole form again, fields included: the moved pixels of a form that
  // does not clip its fields hold its own background where they now lie.
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  // Only the direction that moved has its thumb set.
  if (dx) ::SetScrollPos(m_hWnd, SB_HORZ, pos.x, TRUE);
  if (dy) ::SetScrollPos(m_hWnd, SB_VERT, pos.y, TRUE);
}

// Turns one scroll request into a new offset for one direction, leaving the other as it is.
// Without the matching bar there is nothing to scroll.
void CFormView::ScrollBy(int nBar, UINT nSBCode, int nTrack) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  if (!(GetStyle() & (nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) || !::GetScrollInfo(m_hWnd, nBar, &si)) return;
  // A bar shown with no room still pages by a pixel.
  si.nPage = std::max<UINT>(si.nPage, 1);
  // The caller supplies the drag position; requests other than thumb dragging do not depend on it,
  // which is why the wheel can pass 0.
  si.nTrackPos = nTrack;
  const std::optional<int> pos = pv::afx::ScrollRequestPosition(si, nSBCode, kFormLine);
  // No value means the request asks for no movement.
  if (!pos) return;
  CPoint to = m_scrollPos;
  (nBar == SB_HORZ ? to.x : to.y) = *pos;
  ScrollFormTo(to);
}

void CFormView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  // A minimized window has no useful client size, and computing with it would disturb the scroll
  // position.
  if (nType != SIZE_MINIMIZED) UpdateScrollBars();
}

void CFormView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // A non-null pointer means the message comes from a scroll bar control placed on the form, not
  // from the view's own bar.
  if (pScrollBar) {
    CView::OnHScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  // The position in the message holds only 16 bits, so the full drag position is read from the bar
  // instead.
  si.fMask = SIF_TRACKPOS;
  ::GetScrollInfo(m_hWnd, SB_HORZ, &si);
  ScrollBy(SB_HORZ, nSBCode, si.nTrackPos);
}

void CFormView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // As in OnHScroll, a scroll bar control on the form is not the view's own bar.
  if (pScrollBar) {
    CView::OnVScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_TRACKPOS;
  ::GetScrollInfo(m_hWnd, SB_VERT, &si);
  ScrollBy(SB_VERT, nSBCode, si.nTrackPos);
}

BOOL CFormView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // The wheel moves the form vertically if it can, sideways if only that bar exists, and otherwise
  // goes to the default handling.
  const int bar = (GetStyle() & WS_VSCROLL) ? SB_VERT : (GetStyle() & WS_HSCROLL) ? SB_HORZ : -1;
  if (bar < 0) return CView::OnMouseWheel(nFlags, zDelta, pt);
  // Stays at 3 if the system setting cannot be read.
  UINT lines = 3;
  ::SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // A delta of -240 is -2 notches; at 3 lines each that makes 6 steps down of 16 pixels, 96 in all
  // unless the end comes first.
  const int notches = zDelta / WHEEL_DELTA;
  for (int i = 0; i < std::abs(notches) * static_cast<int>(std::max<UINT>(lines, 1)); ++i)
    ScrollBy(bar, notches > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
  return TRUE;
}

// Leaving the form (another view or frame becomes active) remembers the
// field in use, so that coming back puts the user where they were.
void CFormView::SaveFocusControl() {
  // Focus outside the form leaves the remembered field unchanged, so a late call does not erase
  // it.
  HWND focus = ::GetFocus();
  if (focus && ::IsChild(m_hWnd, focus)) m_hWndFocus = focus;
}

// A text field that loses the focus to no window was the one in use as the
// form was left: a box disables the frame, which takes the focus from the
// field, before the box makes the frame inactive. Coming back puts the user
// there, not on a field remembered from before, which the focus would leave
// again on its way back (a leave the form may act on).
BOOL CFormView::OnCommand(WPARAM wParam, LPARAM lParam) {
  const HWND field = reinterpret_cast<HWND>(lParam);
  if (HIWORD(wParam) == EN_KILLFOCUS && !::GetFocus() && field && ::IsChild(m_hWnd, field)) m_hWndFocus = field;
  return CView::OnCommand(wParam, lParam);
}

void CFormView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
  // Saved while the focus may still be inside the form.
  if (!bActivate) SaveFocusControl();
  CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CFormView::OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd) {
  // Covers switching to another window, where the view stays the frame's active view and
  // OnActivateView need not be called.
  if (nState == WA_INACTIVE) SaveFocusControl();
  CView::OnActivateFrame(nState, pFrameWnd);
}

void CFormView::OnSetFocus(CWnd*) {
  // The remembered handle may belong to a control destroyed since, so it is checked for being a
  // window and still a child of this form.
  if (m_hWndFocus && ::IsWindow(m_hWndFocus) && ::IsChild(m_hWnd, m_hWndFocus)) {
    ::SetFocus(m_hWndFocus);
    return;
  }
  // With no usable remembered field, the first tab stop gets the focus; a form without one keeps
  // it itself.
  HWND first = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE);
  if (first) ::SetFocus(first);
}

// Resizes the frame by the difference between the form and the view's room. For a 400x300 form in
// a 400x250 room the frame grows by 50 in height; with bShrinkOnly it would stay as it is.
void CFormView::ResizeParentToFit(BOOL bShrinkOnly) {
  CFrameWnd* frame = GetParentFrame();
  if (!frame) return;
  // The frame changes by what the form lacks or has to spare, so the bars
  // around the view (tool bar, status bar) keep their room.
  // The view's room counts its scroll bars: once the form fits they go.
  CRect view;
  GetClientRect(&view);
  const DWORD style = GetStyle();
  const int roomX = view.Width() + ((style & WS_VSCROLL) ? ::GetSystemMetrics(SM_CXVSCROLL) : 0);
  const int roomY = view.Height() + ((style & WS_HSCROLL) ? ::GetSystemMetrics(SM_CYHSCROLL) : 0);
  CRect frameRect;
  frame->GetWindowRect(&frameRect);
  int dx = m_totalSize.cx - roomX;
  int dy = m_totalSize.cy - roomY;
  if (bShrinkOnly) {
    // Positive differences would enlarge the frame, so they are cut to 0.
    dx = std::min(dx, 0);
    dy = std::min(dy, 0);
  }
  frame->SetWindowPos(nullptr, 0, 0, frameRect.Width() + dx, frameRect.Height() + dy,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  frame->RecalcLayout();
}

// ---- CDocTemplate ---------------------------------------------------------------------------------------------
CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {
  m_strDocStrings.LoadString(nIDResource);
}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate() {
  // Loads only if the constructor got nothing, so repeated calls do no extra work.
  if (m_strDocStrings.IsEmpty()) m_strDocStrings.LoadString(m_nIDResource);
}

// Fields are separated by newlines and counted from 0. In "App\nDoc\n\n" index 1 starts at 4 and
// ends at 7, giving "Doc". An empty field still returns TRUE, so callers test for emptiness as
// well; FALSE means there are too few fields.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
  rString.Empty();
  int start = 0;
  for (int i = 0; i < static_cast<int>(index); ++i) {
    int nl = m_strDocStrings.Find(u'\n', start);
    if (nl < 0) return FALSE;
    start = nl + 1;
  }
  int end = m_strDocStrings.Find(u'\n', start);
  rString = end < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, end - start);
  return TRUE;
}

// The base keeps just the link back from the document; the multi and single templates add their
// own record of open documents.
void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }
void CDocTemplate::RemoveDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = nullptr; }

// Creates the document from its runtime class and registers it with this template. An object of
// another class is deleted and null is returned.
CDocument* CDocTemplate::CreateNewDocument() {
  CObject* obj = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
  auto* doc = dynamic_cast<CDocument*>(obj);
  if (!doc) {
    delete obj;
    return nullptr;
  }
  AddDocument(doc);
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  // The context lives on the stack and is valid only while LoadFrame runs, so code that receives
  // it must not keep the pointer.
  CCreateContext ctx;
  ctx.m_pCurrentFrame = pOther;
  ctx.m_pCurrentDoc = pDoc;
  ctx.m_pNewViewClass = m_pViewClass;
  ctx.m_pNewDocTemplate = this;
  CObject* obj = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
  auto* frame = dynamic_cast<CFrameWnd*>(obj);
  if (!frame) {
    delete obj;
    return nullptr;
  }
  // The shared menu and accelerators have to be known before the window is loaded.
  if (auto* child = dynamic_cast<CMDIChildWnd*>(frame)) child->SetHandles(m_hMenuShared, m_hAccelTable);
  // A failed frame deletes itself (PostNcDestroy) once its window existed.
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx)) return nullptr;
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

// Stops at the first document that refuses; those handled earlier stay saved.
BOOL CDocTemplate::SaveAllModified() {
  POSITION pos = GetFirstDocPosition();
  while (pos) {
    CDocument* doc = GetNextDoc(pos);
    if (!doc->SaveModified()) return FALSE;
  }
  return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  POSITION pos = GetFirstDocPosition();
  while (pos) {
    CDocument* doc = GetNextDoc(pos);
    // With m_bAutoDelete set, the document is deleted in this call and its destructor takes it out
    // of the template, which makes any saved position unreliable.
    doc->OnCloseDocument();
    pos = GetFirstDocPosition();  // the list changed
  }
}

// Rates how well this template fits a path. An already open document beats a matching extension,
// and any other path is still accepted as foreign, so one template alone can open every file name.
CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch) {
  rpDocMatch = nullptr;
  POSITION pos = GetFirstDocPosition();
  while (pos) {
    CDocument* doc = GetNextDoc(pos);
    if (doc->GetPathName().CompareNoCase(lpszPathName) == 0) {
      rpDocMatch = doc;
      return yesAlreadyOpen;
    }
  }
  CString ext;
  if (GetDocString(ext, filterExt) && !ext.IsEmpty()) {
    CString path(lpszPathName);
    int semi = ext.Find(u';');
    // Only the first extension of a list counts: ".txt;.log" is cut to ".txt", which matches
    // "A.TXT" as case is ignored.
    if (semi > 0) ext = ext.Left(semi);
    if (path.GetLength() >= ext.GetLength() && path.Right(ext.GetLength()).CompareNoCase(ext) == 0)
      return yesAttemptNative;
  }
  return yesAttemptForeign;
}

// ---- CMultiDocTemplate -------------------------------------------------------------------------------------------
CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {
  LoadTemplate();
}

CMultiDocTemplate::~CMultiDocTemplate() {
  // Documents still open lose their template pointer.
  POSITION pos = m_docList.GetHeadPosition();
  while (pos) static_cast<CDocument*>(m_docList.GetNext(pos))->m_pDocTemplate = nullptr;
  // The frames were given these handles by CreateNewFrame, but the template loaded them and
  // destroys them.
  if (m_hMenuShared) ::DestroyMenu(m_hMenuShared);
  if (m_hAccelTable) ::DestroyAcceleratorTable(m_hAccelTable);
}

// Runs from the constructor and again from AddDocTemplate. The tests for existing handles keep the
// second run from loading a menu or table twice and losing the first.
void CMultiDocTemplate::LoadTemplate() {
  CDocTemplate::LoadTemplate();
  LPCTSTR name = MAKEINTRESOURCE(m_nIDResource);
  if (!m_hMenuShared) {
    if (HINSTANCE inst = AfxFindResourceHandle(name, RT_MENU)) m_hMenuShared = ::LoadMenu(inst, name);
  }
  if (!m_hAccelTable) {
    if (HINSTANCE inst = AfxFindResourceHandle(name, RT_ACCELERATOR)) m_hAccelTable = ::LoadAccelerators(inst, name);
  }
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const { return m_docList.GetHeadPosition(); }
CDocument* CMultiDocTemplate::GetNextDoc(POSITION& rPos) const {
  return static_cast<CDocument*>(const_cast<CPtrList&>(m_docList).GetNext(rPos));
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  m_docList.AddTail(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  if (POSITION pos = m_docList.Find(pDoc)) m_docList.RemoveAt(pos);
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString name;
  if (!GetDocString(name, docName) || name.IsEmpty()) name = u"Untitled";
  CString title;
  // With "Doc" as the name and the counter at 0, the first new document is "Doc1" and the next
  // "Doc2".
  title.Format(u"%s%u", static_cast<LPCTSTR>(name), ++m_nUntitledCount);
  pDocument->SetTitle(title);
}

// Builds a fresh document and frame for every call, then fills the document. The view is updated
// last, when the data is in place.
CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
  CDocument* doc = CreateNewDocument();
  if (!doc) return nullptr;
  BOOL autoDelete = doc->m_bAutoDelete;
  doc->m_bAutoDelete = FALSE;  // a failed frame must not take the document along
  CFrameWnd* frame = CreateNewFrame(doc, nullptr);
  doc->m_bAutoDelete = autoDelete;
  if (!frame) {
    // The frame's cleanup may have removed the view, but with the flag off the document survived
    // it, so it is deleted exactly once here.
    delete doc;
    return nullptr;
  }
  if (!lpszPathName) {
    SetDefaultTitle(doc);
    if (!doc->OnNewDocument()) {
      // Auto-delete is back on by now if it was set, so destroying the frame removes the last view
      // and the document goes with it. Deleting it here as well would free it twice.
      frame->DestroyWindow();
      return nullptr;
    }
  } else {
    if (!doc->OnOpenDocument(lpszPathName)) {
      frame->DestroyWindow();
      return nullptr;
    }
    // Set only after a successful open, so a file that failed to load does not become the
    // document's path.
    doc->SetPathName(lpszPathName);
  }
  InitialUpdateFrame(frame, doc, bMakeVisible);
  return doc;
}

// ---- CSingleDocTemplate -------------------------------------------------------------------------------------------
CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  if (m_pOnlyDoc) m_pOnlyDoc->m_pDocTemplate = nullptr;
}

// There is no list here, so a fixed marker stands for the position of the one document.
POSITION CSingleDocTemplate::GetFirstDocPosition() const { return m_pOnlyDoc ? BEFORE_START_POSITION : nullptr; }
CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const {
  CDocument* d = rPos == BEFORE_START_POSITION ? m_pOnlyDoc : nullptr;
  // Ends the caller's loop after a single step.
  rPos = nullptr;
  return d;
}
void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  m_pOnlyDoc = pDoc;
}
void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  if (m_pOnlyDoc == pDoc) m_pOnlyDoc = nullptr;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString name;
  if (!GetDocString(name, docName) || name.IsEmpty()) name = u"Untitled";
  pDocument->SetTitle(name);
}

// Reuses the existing document and its frame if there is one, and creates both only the first
// time.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
  CDocument* doc = m_pOnlyDoc;
  CFrameWnd* frame = nullptr;
  bool created = false;
  if (doc) {
    // The old contents are about to be replaced; Cancel keeps them and abandons the open.
    if (!doc->SaveModified()) return nullptr;
    POSITION pos = doc->GetFirstViewPosition();
    if (pos) frame = doc->GetNextView(pos)->GetParentFrame();
  } else {
    doc = CreateNewDocument();
    if (!doc) return nullptr;
    created = true;
    BOOL autoDelete = doc->m_bAutoDelete;
    // As in the multi template, a frame that fails must not delete the document before the
    // explicit delete below.
    doc->m_bAutoDelete = FALSE;
    frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
      delete doc;
      return nullptr;
    }
  }
  if (!lpszPathName) {
    SetDefaultTitle(doc);
    if (!doc->OnNewDocument()) {
      // Only a frame made in this call is destroyed; one that was already there stays open after a
      // failure.
      if (created && frame) frame->DestroyWindow();
      return nullptr;
    }
  } else {
    if (!doc->OnOpenDocument(lpszPathName)) {
      if (created && frame) frame->DestroyWindow();
      return nullptr;
    }
    doc->SetPathName(lpszPathName);
  }
  CWinApp* app = AfxGetApp();
  // The first frame becomes the main window before it is shown, unless the application has already
  // chosen one.
  if (created && app && !app->m_pMainWnd) app->m_pMainWnd = frame;
  if (frame) InitialUpdateFrame(frame, doc, bMakeVisible);
  return doc;
}

// ---- CDocManager --------------------------------------------------------------------------------------------------
CDocManager::~CDocManager() {
  POSITION pos = m_templateList.GetHeadPosition();
  while (pos) {
    auto* t = static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
    // Templates with the flag off belong to someone else. GetNext has already moved on, so
    // deleting the current one does not upset the walk.
    if (t->m_bAutoDelete) delete t;
  }
  m_templateList.RemoveAll();
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate) {
  // A template added twice would be deleted twice by the destructor.
  if (!pTemplate || m_templateList.Find(pTemplate)) return;
  pTemplate->LoadTemplate();
  m_templateList.AddTail(pTemplate);
}

POSITION CDocManager::GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }
CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& pos) const {
  return static_cast<CDocTemplate*>(const_cast<CPtrList&>(m_templateList).GetNext(pos));
}

int CDocManager::GetDocumentCount() {
  int n = 0;
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    POSITION d = t->GetFirstDocPosition();
    while (d) {
      t->GetNextDoc(d);
      ++n;
    }
  }
  return n;
}

// Asks the templates how well they fit and lets the best one open the file. An empty name gives
// null.
CDocument* CDocManager::OpenDocumentFile(LPCTSTR lpszFileName) {
  if (!lpszFileName || !*lpszFileName) return nullptr;
  CDocTemplate* best = nullptr;
  CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
  CDocument* open = nullptr;
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    CDocument* match = nullptr;
    CDocTemplate::Confidence c = t->MatchDocType(lpszFileName, match);
    // The comparison is strict, so on a tie the template added first wins. A foreign match from
    // the first gives way to a native match from the second.
    if (c > bestMatch) {
      bestMatch = c;
      best = t;
      open = match;
    }
    if (c == CDocTemplate::yesAlreadyOpen) break;
  }
  if (open) {
    // Already open: bring its frame up.
    POSITION v = open->GetFirstViewPosition();
    if (v) {
      if (CFrameWnd* f = open->GetNextView(v)->GetParentFrame()) f->ActivateFrame();
    }
    return open;
  }
  return best ? best->OpenDocumentFile(lpszFileName) : nullptr;
}

BOOL CDocManager::SaveAllModified() {
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos)
    if (!GetNextDocTemplate(pos)->SaveAllModified()) return FALSE;
  return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL bEndSession) {
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos) GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

void CDocManager::OnFileNew() {
  // front() below needs at least one template.
  if (m_templateList.IsEmpty()) return;
  std::vector<CDocTemplate*> all;
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos) all.push_back(GetNextDocTemplate(pos));
  CDocTemplate* t = all.front();
  if (all.size() > 1) {
    // Several kinds of document: the user picks one by its file-new name.
    t = pv::ChooseNewDocTemplate(all, AfxGetMainWnd());
    if (!t) return;  // cancelled
  }
  t->OpenDocumentFile(nullptr);
}

void CDocManager::OnFileOpen() {
  CString name;
  if (!DoPromptFileName(name, 0, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr)) return;
  // Goes through the application rather than straight to the manager, so an application override
  // of opening also covers this command.
  if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(name);
}

// fileName is both the suggestion and the result, and it is unchanged on cancel. Without a given
// template the first registered one supplies the file type.
BOOL CDocManager::DoPromptFileName(CString& fileName, UINT, DWORD lFlags, BOOL bOpenFileDialog,
                                   CDocTemplate* pTemplate) {
  CString filter;
  CDocTemplate* source = pTemplate;
  if (!source && !m_templateList.IsEmpty()) source = static_cast<CDocTemplate*>(m_templateList.GetHead());
  CString defExt;
  if (source) {
    CString name, ext;
    if (source->GetDocString(name, CDocTemplate::filterName) && !name.IsEmpty() &&
        source->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty()) {
      // A name of "Text Files (*.txt)" with ".txt" gives "Text Files (*.txt)|*.txt|", and the
      // default extension drops the dot to become "txt".
      filter = name + u"|*" + ext + u"|";
      defExt = ext.Mid(1);
    }
  }
  // Always added, and its double bar ends the whole filter list.
  filter += u"All Files (*.*)|*.*||";
  CFileDialog dlg(bOpenFileDialog, defExt.IsEmpty() ? nullptr : static_cast<LPCTSTR>(defExt),
                  fileName.IsEmpty() ? nullptr : static_cast<LPCTSTR>(fileName), lFlags | OFN_OVERWRITEPROMPT, filter);
  if (dlg.DoModal() != IDOK) return FALSE;
  fileName = dlg.GetPathName();
  return TRUE;
}
