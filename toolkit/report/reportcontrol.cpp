// The report control: construction, owner notifications, the update lock
// and the rebuild of rows.
#include "toolkit/report/reportcontrol.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/tooltipcontext.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/report/reportbehavior.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportdatahost.h"
#include "toolkit/report/reportdatamanager.h"
#include "toolkit/report/reportheader.h"
#include "toolkit/report/reportinplaceedit.h"
#include "toolkit/report/reportinplacelist.h"
#include "toolkit/report/reportitemeditoptions.h"
#include "toolkit/report/reportpaintmanager.h"
#include "toolkit/report/reporttip.h"
#include "toolkit/report/reportnavigator.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecords.h"
#include "toolkit/report/reportselectedrows.h"
#include "toolkit/report/reportslotpool.h"

namespace {
// Used both to register the class and to create windows; the two must name the same class or
// creation fails.
constexpr char16_t kClassName[] = u"TKReport";
}  // namespace

// Defined with the answers to the data classes (reportcontrol_host.cpp).
std::unique_ptr<CTKReportDataHost> TKMakeReportControlHost(CTKReportControl* control);

// Creation by runtime class uses the default constructor, so that constructor has to leave the
// control complete without arguments.
IMPLEMENT_DYNCREATE(CTKReportControl, CWnd)

BEGIN_MESSAGE_MAP(CTKReportControl, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_ENABLE()
ON_WM_TIMER()
ON_WM_NCHITTEST()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_CONTEXTMENU()
ON_WM_SETCURSOR()
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_SYSKEYDOWN()
ON_WM_SYSKEYUP()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_WM_CAPTURECHANGED()
ON_WM_SYSCOLORCHANGE()
ON_WM_GETDLGCODE()
ON_WM_STYLECHANGED()
ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
ON_MESSAGE(WM_GETOBJECT, OnGetObject)
ON_WM_MOUSELEAVE()
ON_MESSAGE(TK_WM_REPORT_REDRAW, OnRedrawRequest)
END_MESSAGE_MAP()

// ---- construction ------------------------------------------------------------------------------

CTKReportControl::CTKReportControl() {
  // Registered first, so the class exists before a window of this control can be created.
  RegisterWindowClass();
  m_pDataHost = TKMakeReportControlHost(this);
  // Outlasts the double-click time: at 500 ms the interval is 550, so a delayed edit started by a
  // click waits until a second click could have arrived.
  m_uDelayEditTimerInterval = ::GetDoubleClickTime() + 50;

  m_pBehavior = CTKRefPtr<CTKReportBehavior>::Adopt(new CTKReportBehavior(TKReportBehaviorScheme::Default));
  m_pInplaceEdit = new CTKReportInplaceEdit;
  m_pInplaceList = new CTKReportInplaceList;
  m_pInplaceButtons = new CTKReportInplaceButtons;
  m_pSections = CTKRefPtr<CTKReportSections>::Adopt(new CTKReportSections(this));
  // The three section pointers are borrowed from m_pSections, which owns the sections. They are
  // used without a null test in many methods, so they must be set here.
  m_pSectionHeader = m_pSections->GetSection(kTKReportSectionHeader);
  m_pSectionBody = m_pSections->GetSection(kTKReportSectionBody);
  m_pSectionFooter = m_pSections->GetSection(kTKReportSectionFooter);
  // Only the body may sort and group at the start; ReSortRows goes by the sort flag and skips a
  // section without it.
  m_pSectionBody->AllowSort(TRUE);
  m_pSectionBody->AllowGroup(TRUE);
  m_pSectionBody->SetVisible(TRUE);
  // The body takes what the header and footer rows leave of the band.
  m_pSectionBody->SetHeightMode(kTKReportSectionHeightFill);
  m_pSectionHeader->AllowSort(FALSE);
  m_pSectionHeader->AllowGroup(FALSE);
  m_pSectionHeader->SetVisible(FALSE);
  m_pSectionHeader->SetDividerPosition(1);
  m_pSectionFooter->AllowSort(FALSE);
  m_pSectionFooter->AllowGroup(FALSE);
  m_pSectionFooter->SetVisible(FALSE);
  m_pSectionFooter->SetDividerPosition(0);
  // A line in the grid colour separates the footer rows from the body.
  m_pSectionFooter->GetBorder()->GetBorderThickness()->SetTop(1);
  // An alias of the body's display rows, not a list of its own.
  m_pRows = m_pSectionBody->GetRows();

  m_pColumns = CTKRefPtr<CTKReportColumns>::Adopt(new CTKReportColumns(this));
  // The header is given the columns object, so the columns have to be made first.
  m_pReportHeader = CTKRefPtr<CTKReportHeader>::Adopt(new CTKReportHeader(this, m_pColumns.Get()));
  m_pPaintManager = new CTKReportPaintManager();
  m_pPaintManager->SetReportControl(this);
  m_pTip = new CTKReportTip();
  m_pTip->m_pReportControl = this;
  m_pRowNavigator = CTKRefPtr<CTKReportNavigator>::Adopt(new CTKReportNavigator(this));
  m_pIconNavigator = CTKRefPtr<CTKReportIconNavigator>::Adopt(new CTKReportIconNavigator(this));
  // Points at one of the two navigators owned above; it is not owned itself and must not be
  // deleted.
  m_pNavigator = m_pRowNavigator.Get();
  m_pSelectedRows = CTKRefPtr<CTKReportSelectedRows>::Adopt(new CTKReportSelectedRows(this));
  m_pImageManager = CTKRefPtr<CTKImageManager>::Adopt(new CTKImageManager());
  m_pToolTipContext = CTKRefPtr<CTKToolTipContext>::Adopt(new CTKToolTipContext());
  // Kept for the control's life because OnGetToolTipInfo returns a reference to it.
  m_pCachedToolTipInfo = new TK_NM_REPORTTOOLTIPINFO{};
}

CTKReportControl::~CTKReportControl() {
  // Any edit ends here, while the in-place editors still exist. Their pointers are nulled as they
  // are deleted, since ResetContent calls EditItem once more.
  EditItem(nullptr);
  delete m_pInplaceEdit;
  m_pInplaceEdit = nullptr;
  delete m_pInplaceList;
  m_pInplaceList = nullptr;
  delete m_pInplaceButtons;
  m_pInplaceButtons = nullptr;
  // FALSE skips the header, the scroll bars and the redraw. It needs the body section and the
  // selection, so it runs before either is released.
  ResetContent(FALSE);
  // Takes the markup context away from the sections, so it has to come before m_pSections is
  // reset.
  EnableMarkup(FALSE);
  m_arrSavedSelection.RemoveAll();
  m_pSelectedRows.Reset();
  m_pColumns.Reset();
  m_pRowNavigator.Reset();
  m_pIconNavigator.Reset();
  m_pNavigator = nullptr;
  m_pImageManager.Reset();
  m_pReportHeader.Reset();
  m_pToolTipContext.Reset();
  delete m_pCachedToolTipInfo;
  m_pCachedToolTipInfo = nullptr;
  m_pEditRow.Reset();
  if (m_hbmpWatermark) {
    ::DeleteObject(m_hbmpWatermark);
    m_hbmpWatermark = nullptr;
  }
  delete m_pIconViewColumnsOrder;
  m_pIconViewColumnsOrder = nullptr;
  delete m_pPrevVisible;
  m_pPrevVisible = nullptr;
  m_pDataManager.Reset();
  m_pBehavior.Reset();
  // The borrowed pointers go before the sections they point into, so nothing later in the teardown
  // can reach a freed section through them.
  m_pRows = nullptr;
  m_pSectionHeader = m_pSectionBody = m_pSectionFooter = nullptr;
  m_pSections.Reset();
  // Destroying the window still sends messages to this object. Here the paint manager and the tip
  // still exist; left to the CWnd destructor, it would happen after this class's members are gone.
  if (m_hWnd) DestroyWindow();
  delete m_pBackBuffer;
  m_pBackBuffer = nullptr;
  delete m_pPaintManager;
  m_pPaintManager = nullptr;
  delete m_pTip;
  m_pTip = nullptr;
  // The rows' memory goes back to the system whole, the pool's spare
  // regions too.
  TKReportSlotGiveBack();
}

BOOL CTKReportControl::RegisterWindowClass(HINSTANCE hInstance) {
  // A null instance means the application's own.
  if (!hInstance) hInstance = AfxGetInstanceHandle();
  // CS_DBLCLKS is needed for the WM_LBUTTONDBLCLK entry in the message map: Windows sends that
  // message only to classes with this style.
  return CTKDrawHelpers::RegisterWndClass(hInstance, kClassName, CS_DBLCLKS, nullptr, nullptr);
}

BOOL CTKReportControl::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                              CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
  // Must be set before the base call, because MFC calls PreSubclassWindow during creation and that
  // method reads the flag.
  m_bCreatedByCreate = TRUE;
  return CWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
}

BOOL CTKReportControl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // Goes through the overload above, so the created flag is set on this path too.
  return Create(kClassName, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CTKReportControl::PreSubclassWindow() {
  // A control attached to an existing window, such as one from a dialog template, gets no
  // WM_CREATE through MFC, so the first layout is made here. A control made by Create skips it.
  if (!m_bCreatedByCreate) {
    AdjustLayout();
    AdjustScrollBars();
  }
}

CScrollBar* CTKReportControl::GetScrollBarCtrl(int nBar) const {
  CWnd* parent = GetParent();
  // Inside a view the scroll bars can belong to the view's frame, for instance a splitter, so the
  // view is asked. Null means there is no separate scroll bar control.
  if (parent && parent->IsKindOf(RUNTIME_CLASS(CView))) return parent->GetScrollBarCtrl(nBar);
  return nullptr;
}

// ---- notifications -----------------------------------------------------------------------------

LRESULT CTKReportControl::SendOwnerNotify(int nCode, NMHDR* pNMHDR) {
  // Fills in the sender fields and sends WM_NOTIFY synchronously, which lets callers pass
  // structures on their own stack. The header must be the first member of such a structure, as the
  // receiver gets only its address. Without a live window or target the result is 0, the same as
  // an owner answering 0.
  if (!m_hWnd || !::IsWindow(m_hWnd)) return 0;
  NMHDR local{};
  // Notifications without data of their own pass null and travel with a bare header.
  if (!pNMHDR) pNMHDR = &local;
  pNMHDR->hwndFrom = m_hWnd;
  pNMHDR->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  pNMHDR->code = static_cast<UINT>(nCode);
  // An owner set explicitly takes the place of the parent.
  HWND target = m_hWndOwner ? m_hWndOwner : ::GetParent(m_hWnd);
  if (!target || !::IsWindow(target)) return 0;
  return ::SendMessage(target, WM_NOTIFY, static_cast<WPARAM>(pNMHDR->idFrom), reinterpret_cast<LPARAM>(pNMHDR));
}

LRESULT CTKReportControl::SendItemNotify(CTKReportRow* pRow, CTKReportRecordItem* pItem, CTKReportColumn* pColumn,
                                         int nCode, POINT* pPoint, int nHyperlink) {
  if (!m_hWnd) return 0;
  ReportItemNotify nm{};
  nm.pRow = pRow;
  nm.pItem = pItem;
  nm.pColumn = pColumn;
  nm.nHyperlink = nHyperlink;
  // Without a point, pt stays at (0, 0) from the zeroed structure.
  if (pPoint) nm.pt = *pPoint;
  return SendOwnerNotify(nCode, &nm.hdr);
}

void CTKReportControl::OnSelectionChanged() {
  // Forgets the last cell an edit was requested for, before the owner is told of the new
  // selection.
  m_iLastRqstEditRow = -1;
  m_iLastRqstEditCol = -1;
  SendOwnerNotify(TK_NM_REPORT_SELCHANGED);
  // Cleared after the notification, so the selection still counts as changed while the owner
  // handles it.
  m_pSelectedRows->SetChanged(FALSE);
}

BOOL CTKReportControl::OnFocusChanging(CTKReportRow* pNewRow, CTKReportColumn* pNewCol) {
  TK_NM_REPORTREQUESTEDIT nm{};
  // A null row or column stands for the one that has the focus now. The item stays null when the
  // row has no record, as can be the case for a group row.
  nm.pRow = pNewRow ? pNewRow : GetFocusedRow();
  nm.pColumn = pNewCol ? pNewCol : m_pFocusedColumn;
  nm.pItem = nm.pRow && nm.pColumn && nm.pRow->GetRecord() ? nm.pRow->GetRecord()->GetItem(nm.pColumn) : nullptr;
  nm.nHyperlink = 0;
  nm.bCancel = FALSE;
  SendOwnerNotify(TK_NM_REPORT_FOCUS_CHANGING, &nm.hdr);
  // bCancel starts as FALSE, so the move is allowed unless the owner sets it; with no owner it is
  // allowed as well.
  return !nm.bCancel;
}

int CTKReportControl::OnGetItemMetrics(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs,
                                       TK_REPORTRECORDITEM_METRICS* pItemMetrics) {
  TK_NM_REPORTITEMMETRICS nm{};
  nm.pDrawArgs = pDrawArgs;
  nm.pItemMetrics = pItemMetrics;
  // The owner writes its metrics through the pointer; the return value is just its answer, 0 when
  // nobody handled the message.
  return static_cast<int>(SendOwnerNotify(TK_NM_REPORT_GETITEMMETRICS, &nm.hdr));
}

BOOL CTKReportControl::OnConstraintSelecting(CTKReportRow* pRow, CTKReportColumn* pColumn, CTKReportRecordItem* pItem,
                                             CTKReportRecordItemConstraint* pConstraint) {
  TK_NM_REPORTCONSTRAINTSELECTING nm{};
  nm.pRow = pRow;
  nm.pColumn = pColumn;
  nm.pItem = pItem;
  nm.pConstraint = pConstraint;
  return SendOwnerNotify(TK_NM_REPORT_CONSTRAINT_SELECTING, &nm.hdr) != 0;
}

// The result refers to the control's single cached structure, so the next call overwrites it; a
// caller that needs the values longer must copy them. The text goes through the caller's string.
const TK_NM_REPORTTOOLTIPINFO& CTKReportControl::OnGetToolTipInfo(CTKReportRow* pRow, CTKReportRecordItem* pItem,
                                                                  CString& rstrToolTipText) {
  *m_pCachedToolTipInfo = TK_NM_REPORTTOOLTIPINFO{};
  m_pCachedToolTipInfo->pRow = pRow;
  m_pCachedToolTipInfo->pItem = pItem;
  m_pCachedToolTipInfo->pstrText = &rstrToolTipText;
  SendOwnerNotify(TK_NM_REPORT_GETTOOLTIPINFO, &m_pCachedToolTipInfo->hdr);
  return *m_pCachedToolTipInfo;
}

BOOL CTKReportControl::OnBeforeCopyToText(CTKReportRecord* pRecord, CStringArray& rarStrings) {
  TK_NM_REPORT_BEFORE_COPYPASTE nm{};
  // The address of the parameter, so a different record stored here by the owner does not reach
  // the caller. The two paste notifications below pass the caller's own pointer instead, and there
  // it does.
  nm.ppRecord = &pRecord;
  nm.parStrings = &rarStrings;
  return SendOwnerNotify(TK_NM_REPORT_BEFORE_COPY_TOTEXT, &nm.hdr) != 0;
}

BOOL CTKReportControl::OnBeforePasteFromText(CStringArray& arStrings, CTKReportRecord** ppRecord) {
  TK_NM_REPORT_BEFORE_COPYPASTE nm{};
  nm.ppRecord = ppRecord;
  nm.parStrings = &arStrings;
  return SendOwnerNotify(TK_NM_REPORT_BEFORE_PASTE_FROMTEXT, &nm.hdr) != 0;
}

BOOL CTKReportControl::OnBeforePaste(CTKReportRecord** ppRecord) {
  TK_NM_REPORT_BEFORE_COPYPASTE nm{};
  nm.ppRecord = ppRecord;
  return SendOwnerNotify(TK_NM_REPORT_BEFORE_PASTE, &nm.hdr) != 0;
}

BOOL CTKReportControl::OnPreviewKeyDown(UINT& rnChar, UINT nRepCnt, UINT nFlags) {
  TK_NM_REPORTPREVIEWKEYDOWN nm{};
  nm.nChar = rnChar;
  nm.nRepCnt = nRepCnt;
  nm.nFlags = nFlags;
  SendOwnerNotify(TK_NM_REPORT_PREVIEWKEYDOWN, &nm.hdr);
  // The key is both input and output: the owner may replace it, and the caller sees the new key
  // even when the result is FALSE.
  rnChar = nm.nChar;
  return !nm.bCancel;
}

// ---- update lock -------------------------------------------------------------------------------

void CTKReportControl::BeginUpdate() {
  // Only the outermost lock starts without a pending re-index: a nested one
  // must not drop what an inner change asked for.
  if (m_nLockUpdateCount++ == 0) m_bRefreshIndexes = FALSE;
}

// Closes one lock, and only the outermost one does the work: after two BeginUpdate calls the first
// EndUpdate just counts down, the second renumbers and redraws. A call without a lock keeps the
// count at 0 and still redraws.
void CTKReportControl::EndUpdate() {
  if (m_nLockUpdateCount > 0) --m_nLockUpdateCount;
  m_bChanged = TRUE;
  if (m_nLockUpdateCount == 0) {
    // Pending renumbering comes before the redraw, so painting starts from current row indexes.
    if (m_bRefreshIndexes) {
      m_bRefreshIndexes = FALSE;
      RefreshIndexes(TRUE, FALSE);
    }
    RedrawControl();
  }
}

void CTKReportControl::RedrawControl() {
  // Set even under a lock. The window is then not invalidated here; the outermost EndUpdate does
  // that. The last argument, FALSE, asks for no background erase.
  m_bChanged = TRUE;
  if (m_nLockUpdateCount == 0 && m_hWnd && ::IsWindow(m_hWnd)) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

LRESULT CTKReportControl::OnRedrawRequest(WPARAM, LPARAM) {
  // As a window message this runs on the thread that owns the window, whichever thread sent it.
  // Both parameters are ignored.
  RedrawControl();
  return 0;
}

// ---- rows --------------------------------------------------------------------------------------

CTKReportRow* CTKReportControl::CreateRow() { return new CTKReportRow(); }

CTKReportGroupRow* CTKReportControl::CreateGroupRow() { return new CTKReportGroupRow(); }

CTKReportRow* CTKReportControl::CreateHeapRow() {
  // A row from the default allocator rather than the row batches.
  struct HeapRow : CTKHeapObjectT<CTKReportRow, CTKReportAllocatorDefault> {};
  return new HeapRow();
}

CTKReportSection* CTKReportControl::GetSection(int nKind) const {
  return m_pSections ? m_pSections->GetSection(nKind) : nullptr;
}

BOOL CTKReportControl::IsGrouped() const { return m_pColumns && m_pColumns->GetGroupsOrder()->GetCount() > 0; }

BOOL CTKReportControl::IsVirtualMode() const { return m_pSectionBody && m_pSectionBody->IsVirtualMode(); }

// Follows the first child down through nested groups until a row is no group or has no children,
// so an empty group row is returned itself. Null gives null.
CTKReportRow* CTKReportControl::FirstDataRow(CTKReportRow* pRow) {
  while (pRow && pRow->IsGroupRow() && pRow->HasChildren()) pRow = pRow->GetChildRows()->GetAt(0);
  return pRow;
}

// Rebuilds the rows of all three sections from their records, then restores layout, focus and
// selection. The order matters: layout needs the new rows, and scrolling to the focused row needs
// the layout. One lock spans it, so the inner changes lead to a single redraw at the end.
void CTKReportControl::RebuildRows() {
  EditItem(nullptr);
  BeginUpdate();
  // The selection is held as ranges of row indexes, which would mean other rows after the rebuild.
  m_pSelectedRows->Clear(FALSE);

  m_pSectionHeader->Populate(FALSE);
  m_pSectionBody->Populate(FALSE);
  m_pSectionFooter->Populate(FALSE);

  m_pReportHeader->SetIndentLevel(m_pColumns->GetGroupsOrder()->GetCount());
  AdjustLayout();
  AdjustScrollBars();

  CTKReportRows* rows = m_pSectionBody->GetRows();
  // With no focused row left, the view goes to the top and index 0 gets the focus. Otherwise the
  // focused row is only scrolled into view.
  if (!rows->HasFocusedRow()) {
    SetTopRow(0);
    if (rows->GetCount() > 0) {
      rows->SetFocusedRowIndex(0);
      if (m_pSectionBody->IsAllowSelection() && m_bInitialSelectionEnable) {
        CTKReportRow* row = rows->GetAt(0);
        // When groups are to be skipped, the selection goes to the first data row below the first
        // group.
        if (m_bSkipGroupsFocus) row = FirstDataRow(row);
        // A negative index marks a row that is not displayed, for instance a child of a collapsed
        // group; it is not selected.
        if (row && row->GetIndex() >= 0) m_pSelectedRows->Select(row);
      }
    }
  } else {
    EnsureVisible(rows->GetFocusedRow());
  }

  if (!m_pFocusedColumn && m_bFocusSubItems) {
    m_pFocusedColumn = m_pColumns->GetFirstVisibleColumn();
    if (rows->GetCount() > 0) {
      CTKReportRow* focused = rows->GetFocusedRow();
      // Narrows the first visible column to the first one whose item can take the focus. If the
      // focused row has no record or no such item, the first visible column stays.
      if (CTKReportColumn* column = GetNextFocusableColumn(focused, 0, 1)) m_pFocusedColumn = column;
    }
  }
  EndUpdate();
}

// Repopulates the header rows alone; the body's rows, focus and selection are not reset as in
// RebuildRows.
void CTKReportControl::RebuildHeaderRows() {
  BeginUpdate();
  m_pSectionHeader->Populate(FALSE);
  AdjustLayout();
  AdjustScrollBars();
  EndUpdate();
}

// The footer's counterpart of RebuildHeaderRows.
void CTKReportControl::RebuildFooterRows() {
  BeginUpdate();
  m_pSectionFooter->Populate(FALSE);
  AdjustLayout();
  AdjustScrollBars();
  EndUpdate();
}

void CTKReportControl::ReSortRows() {
  BeginUpdate();
  // Goes by each section's sort flag rather than naming the body, so a header or footer that is
  // allowed to sort is refreshed too.
  for (int i = 0; i < m_pSections->GetSize(); ++i) {
    CTKReportSection* section = m_pSections->GetAt(i);
    if (section->IsAllowSort()) section->RefreshRows();
  }
  m_pReportHeader->SetIndentLevel(m_pColumns->GetGroupsOrder()->GetCount());
  AdjustLayout();
  EndUpdate();
  RedrawControl();
}

void CTKReportControl::DoCollapseRow(CTKReportRow* pRow) {
  if (!pRow || !pRow->GetSection()) return;
  BeginUpdate();
  // Takes the rows out of the section's display; the layout is adjusted after the renumbering
  // below.
  pRow->GetSection()->RemoveChildRows(pRow);
  // Renumber at once: the selection follows the rows that stay.
  pRow->GetSection()->RefreshIndexes(FALSE, FALSE);
  AdjustLayout();
  EndUpdate();
}

void CTKReportControl::DoExpandRow(CTKReportRow* pRow) {
  // A row with a negative index is not displayed, so there is no place to insert its children.
  if (!pRow || !pRow->GetSection() || pRow->GetIndex() < 0) return;
  CTKReportRows* rows = pRow->GetSection()->GetRows();
  const int index = pRow->GetIndex();
  // Read before the insertion, as the correction below needs the old position.
  const int focused = rows->GetFocusedRowIndex();
  BeginUpdate();
  const int inserted = InsertRowChildren(index, pRow);
  // Keeps the focus on the same row: with row 3 expanding into 4 rows, focus 5 becomes 9. Focus on
  // row 3 itself or above it stays.
  if (focused > index) rows->SetFocusedRowIndex(focused + inserted);
  // Renumbering keeps each row's selection: the blocks after the row move
  // down by the rows inserted, as ShiftRows would move them.
  pRow->GetSection()->RefreshIndexes(FALSE, FALSE);
  EndUpdate();
}

int CTKReportControl::InsertRowChildren(int nIndex, CTKReportRow* pRow) {
  if (!pRow || !pRow->GetSection()) return 0;
  // Nests inside the lock of DoExpandRow, so the EndUpdate below redraws nothing when called from
  // there. The returned count is what that method shifts the focus by.
  BeginUpdate();
  const int inserted = pRow->GetSection()->InsertChildRows(nIndex, pRow);
  AdjustLayout();
  EndUpdate();
  return inserted;
}

void CTKReportControl::InsertRowAt(int nIndex, CTKReportRow* pRow) {
  if (!pRow) return;
  CTKReportRows* rows = m_pSectionBody->GetRows();
  // A position outside the list becomes its nearest end, so a large index appends.
  nIndex = std::clamp(nIndex, 0, rows->GetCount());
  const int focused = rows->GetFocusedRowIndex();
  const int inserted = m_pSectionBody->InsertRow(nIndex, pRow);
  // Here >= is right, while DoExpandRow uses >: the new row takes place nIndex itself, so a
  // focused row at that place moves down too. With no focus the index is negative and stays so.
  if (focused >= nIndex) rows->SetFocusedRowIndex(focused + inserted);
}

void CTKReportControl::RefreshIndexes(BOOL bAdjustLayout, BOOL bReverseOrder) {
  m_pSections->RefreshAllIndexes(bAdjustLayout, bReverseOrder);
}

// Renumbers at once, or under a lock leaves a mark for the outermost EndUpdate. The mark does not
// keep the arguments: the later call uses TRUE for the layout and FALSE for the order.
void CTKReportControl::RefreshIndexesDeferred(BOOL bAdjustLayout, BOOL bReverseOrder) {
  if (m_nLockUpdateCount == 0) {
    RefreshIndexes(bAdjustLayout, bReverseOrder);
  } else {
    m_bRefreshIndexes = TRUE;
  }
}

// Looks for a column whose item in this row can take the focus, starting with nColumnIndex itself
// and moving by nDirection. It does not wrap: with 4 visible columns, start 2 and direction -1 it
// tries 2, 1 and 0, then returns null. nDirection must not be 0, or a column without focus would
// be tried forever.
CTKReportColumn* CTKReportControl::GetNextFocusableColumn(CTKReportRow* pRow, int nColumnIndex, int nDirection) {
  if (!pRow || !pRow->GetRecord()) return nullptr;
  const int count = m_pColumns->GetVisibleColumnsCount();
  for (int i = nColumnIndex; i >= 0 && i < count; i += nDirection) {
    CTKReportColumn* column = m_pColumns->GetVisibleAt(i);
    if (column && TKIsItemFocusable(pRow->GetRecord()->GetItem(column))) return column;
  }
  return nullptr;
}

// ---- records, filter and section settings ------------------------------------------------------

CTKReportRecord* CTKReportControl::AddRecord(CTKReportRecord* pRecord) {
  // Adds to the body's records and does not call RebuildRows, so building the rows is a separate
  // step.
  return m_pSectionBody->GetRecords()->Add(pRecord);
}

CTKReportColumn* CTKReportControl::AddColumn(CTKReportColumn* pColumn) {
  m_pColumns->Add(pColumn);
  return pColumn;
}

CString CTKReportControl::GetFilterText() { return m_strFilterText; }

// Just stores the text; no rebuild is started from here.
void CTKReportControl::SetFilterText(LPCTSTR strFilterText) { m_strFilterText = strFilterText; }

BOOL CTKReportControl::IsFilterHiddenColumns() const { return m_bFilterHiddenColumns; }

void CTKReportControl::SetFilterHiddenColumns(BOOL bFilterHidden) { m_bFilterHiddenColumns = bFilterHidden; }

// Cutting removes records, so it is refused in virtual mode; otherwise it needs a selection, as
// copying does.
BOOL CTKReportControl::CanCut() { return IsVirtualMode() ? FALSE : CanCopy(); }

BOOL CTKReportControl::CanCopy() { return m_pSelectedRows->GetCount() > 0; }

// Stores the function without sorting again; ReSortRows is the call that refreshes the sorted
// sections.
void CTKReportControl::SetSortCompareFunction(T_CompareFunc pCompareFunc) { m_pRowsCompareFunc = pCompareFunc; }

HBITMAP CTKReportControl::GetWatermarkBitmap() const { return m_hbmpWatermark; }

// Names without Header or Footer mean the body section, here and in the accessors below.
void CTKReportControl::SetAllowEdit(BOOL bAllowEdit) { m_pSectionBody->AllowEdit(bAllowEdit); }
BOOL CTKReportControl::IsAllowEdit() const { return m_pSectionBody->IsAllowEdit(); }
CTKReportRows* CTKReportControl::GetBodyRows() const { return m_pSectionBody->GetRows(); }
CTKReportRows* CTKReportControl::GetHeaderRows() const { return m_pSectionHeader->GetRows(); }
CTKReportRows* CTKReportControl::GetFooterRows() const { return m_pSectionFooter->GetRows(); }
CTKReportRecords* CTKReportControl::GetRecords() const { return m_pSectionBody->GetRecords(); }
CTKReportRecords* CTKReportControl::GetHeaderRecords() const { return m_pSectionHeader->GetRecords(); }
CTKReportRecords* CTKReportControl::GetFooterRecords() const { return m_pSectionFooter->GetRecords(); }
BOOL CTKReportControl::IsHeaderRowsVisible() const { return m_pSectionHeader->IsVisible(); }
BOOL CTKReportControl::IsFooterRowsVisible() const { return m_pSectionFooter->IsVisible(); }
BOOL CTKReportControl::IsHeaderRowsAllowAccess() const { return m_pSectionHeader->IsAllowAccess(); }
BOOL CTKReportControl::IsFooterRowsAllowAccess() const { return m_pSectionFooter->IsAllowAccess(); }
BOOL CTKReportControl::IsHeaderRowsAllowEdit() const { return m_pSectionHeader->IsAllowEdit(); }
BOOL CTKReportControl::IsFooterRowsAllowEdit() const { return m_pSectionFooter->IsAllowEdit(); }
void CTKReportControl::HeaderRowsAllowEdit(BOOL bAllow) { m_pSectionHeader->AllowEdit(bAllow); }
void CTKReportControl::FooterRowsAllowEdit(BOOL bAllow) { m_pSectionFooter->AllowEdit(bAllow); }
BOOL CTKReportControl::IsHeaderRowsAllowSelection() const { return m_pSectionHeader->IsAllowSelection(); }
BOOL CTKReportControl::IsFooterRowsAllowSelection() const { return m_pSectionFooter->IsAllowSelection(); }
BOOL CTKReportControl::IsBodyRowsAllowSelection() const { return m_pSectionBody->IsAllowSelection(); }
void CTKReportControl::HeaderRowsAllowSelection(BOOL bAllow) { m_pSectionHeader->AllowSelection(bAllow); }
void CTKReportControl::FooterRowsAllowSelection(BOOL bAllow) { m_pSectionFooter->AllowSelection(bAllow); }
void CTKReportControl::BodyRowsAllowSelection(BOOL bAllow) { m_pSectionBody->AllowSelection(bAllow); }

void CTKReportControl::HeaderRowsAllowAccess(BOOL bAllow) {
  m_pSectionHeader->AllowAccess(bAllow);
  // Access and navigation change together: allowing access moves the active navigator into the
  // header rows, and refusing it moves it out.
  m_pNavigator->MoveToHeaderRows(bAllow);
}

void CTKReportControl::FooterRowsAllowAccess(BOOL bAllow) {
  m_pSectionFooter->AllowAccess(bAllow);
  m_pNavigator->MoveToFooterRows(bAllow);
}

void CTKReportControl::ShowHeaderRows(BOOL bShow) {
  m_pSectionHeader->SetVisible(bShow);
  // Hiding the rows takes the navigator out of them, so it does not stay on rows that are no
  // longer shown. Showing them does not move it in.
  if (!bShow) m_pNavigator->MoveToHeaderRows(FALSE);
  AdjustLayout();
  AdjustScrollBars();
}

void CTKReportControl::ShowFooterRows(BOOL bShow) {
  m_pSectionFooter->SetVisible(bShow);
  // Same rule as for the header rows.
  if (!bShow) m_pNavigator->MoveToFooterRows(FALSE);
  AdjustLayout();
  AdjustScrollBars();
}

CTKReportNavigator* CTKReportControl::GetIconNavigator() const { return m_pIconNavigator.Get(); }

void CTKReportControl::ResetContent(BOOL bUpdateControl) {
  EditItem(nullptr);
  // Only the body is emptied; header and footer rows stay. The edit ends first because it refers
  // to a row that is about to go.
  if (m_pSectionBody) m_pSectionBody->ResetContent();
  if (m_pSelectedRows) m_pSelectedRows->Clear();
  // The destructor passes FALSE, since the control is being taken apart and needs no scroll bars
  // or redraw.
  if (bUpdateControl) {
    m_pReportHeader->SetIndentLevel(m_pColumns->GetGroupsOrder()->GetCount());
    AdjustScrollBars();
    RedrawControl();
  }
}

void CTKReportControl::EnableMarkup(BOOL bEnable) {
  // Nothing to do when the state already matches. bEnable has to be exactly TRUE or FALSE, as it
  // is compared with a result of 0 or 1.
  if (bEnable == (m_pMarkupContext != nullptr)) return;
  if (bEnable) {
    m_pMarkupContext = new CTKMarkupContext();
    if (m_hWnd) MarkupSetContextWindow(m_pMarkupContext, m_hWnd);
  }
  // The order matters on both ways: the context exists before the sections receive it, and they
  // drop it before it is released.
  if (m_pSections) m_pSections->SetMarkupContext(bEnable ? m_pMarkupContext : nullptr);
  if (!bEnable) MarkupReleaseContext(m_pMarkupContext);
}

namespace {

// The rows of the records and of their children, in record order: the
// first displayed row of each record, as a search of the display list
// would find it.
void CollectRecordRows(CTKReportRecords* pRecords, const std::unordered_map<CTKReportRecord*, CTKReportRow*>& rowOf,
                       std::vector<CTKReportRow*>& out) {
  for (int i = 0; i < pRecords->GetCount(); ++i) {
    CTKReportRecord* record = pRecords->GetAt(i);
    if (!record) continue;
    auto found = rowOf.find(record);
    // A record without a row, or whose row is not displayed, adds nothing, but its children are
    // still searched.
    if (found != rowOf.end() && found->second->GetIndex() >= 0) out.push_back(found->second);
    if (record->HasChildren()) CollectRecordRows(record->GetChilds(), rowOf, out);
  }
}

}  // namespace

void CTKReportControl::SelectAllRecords(CTKReportRecords* pRecords) {
  if (!pRecords) return;
  BeginUpdate();
  // One pass over the display list instead of a search per record.
  std::unordered_map<CTKReportRecord*, CTKReportRow*> rowOf;
  // Reserves for the full row count up front, so the map does not rehash while it is filled.
  rowOf.reserve(static_cast<std::size_t>(m_pRows->GetCount()));
  for (int i = 0; i < m_pRows->GetCount(); ++i) {
    CTKReportRow* row = m_pRows->GetAt(i);
    // emplace keeps an existing entry, so a record shown in several rows maps to the first of
    // them. Group rows without a record are left out. The list is the body's, so header and footer
    // records find no row.
    if (row && row->GetRecord()) rowOf.emplace(row->GetRecord(), row);
  }
  std::vector<CTKReportRow*> rows;
  CollectRecordRows(pRecords, rowOf, rows);
  // One call with all the rows, which come in record order and not in display order.
  m_pSelectedRows->AddRows(rows);
  EndUpdate();
}

#ifndef NDEBUG
namespace {

// Every row of the list names the list and its place in it, and the row
// above it in the tree as its parent; the same below it.
std::string CheckRowTree(CTKReportRows* list, CTKReportRow* parent, int depth) {
  // Stops a cycle of child lists from recursing without end; a real tree more than 256 levels deep
  // is reported the same way.
  if (depth > 256) return "the row tree loops";
  for (int i = 0; i < list->m_arrRows.GetSize(); ++i) {
    CTKReportRow* row = list->m_arrRows[i].Get();
    const std::string where = "tree row " + std::to_string(i) + " at depth " + std::to_string(depth);
    if (!row) return where + " is null";
    if (row->GetParentRows() != list) return where + " names another parent list";
    if (row->GetChildIndex() != i) return where + " has a stale child index";
    if (row->GetParentRow() != parent) return where + " names another parent row";
    if (row->HasChildren())
      if (std::string error = CheckRowTree(row->GetChildRows(), row, depth + 1); !error.empty()) return error;
  }
  // An empty string means no fault was found.
  return {};
}

}  // namespace

// Debug check of the row trees, the display lists and the selection. Returns a text for the first
// rule found broken, or an empty string.
std::string CTKReportControl::CheckInvariants() const {
  const CTKReportSection* sections[] = {m_pSectionBody, m_pSectionHeader, m_pSectionFooter};
  for (const CTKReportSection* section : sections) {
    // A section in virtual mode is passed over entirely.
    if (!section || section->IsVirtualMode()) continue;
    // The tree has to be right even under an update lock, so it is checked before the display
    // indexes, which may be waiting for renumbering.
    if (std::string error = CheckRowTree(section->GetTreeRows(), nullptr, 0); !error.empty()) return error;
    // Display indexes are renumbered at the end of an update lock.
    if (m_bRefreshIndexes) continue;
    CTKReportRows* display = section->GetRows();
    for (int i = 0; i < display->GetCount(); ++i) {
      CTKReportRow* row = display->GetAt(i);
      const std::string where = "display row " + std::to_string(i) + " of section " +
                                std::to_string(static_cast<int>(section->GetSectionKind()));
      if (!row) return where + " is null";
      if (row->GetIndex() != i) return where + " has another index";
      if (row->GetSection() != section) return where + " names another section";
    }
  }
  const auto& blocks = m_pSelectedRows->GetBlocks();
  const CTKReportSection* selected = GetSection(m_pSelectedRows->GetSectionKind());
  // The selection belongs to one section; if that section is missing the count is 0, so a
  // selection block is then reported.
  const int rows = selected ? selected->GetRows()->GetCount() : 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const std::string where = "selection block " + std::to_string(i) + " [" + std::to_string(blocks[i].nIndexBegin) +
                              ", " + std::to_string(blocks[i].nIndexEnd) + ")";
    if (blocks[i].nIndexBegin < 0 || blocks[i].nIndexBegin >= blocks[i].nIndexEnd) return where + " is empty";
    // Blocks are half open and may touch: [2, 5) then [5, 7) passes, [2, 5) then [4, 7) does not.
    if (i > 0 && blocks[i - 1].nIndexEnd > blocks[i].nIndexBegin)
      return where + " is out of order or overlaps the one before";
    if (!m_bRefreshIndexes && blocks[i].nIndexEnd > rows) return where + " passes the last row";
  }
  return {};
}
#endif

int CTKReportControl::GetFreezeColumnsCount() const {
  // Checked again on reading, because columns may have been removed since the count was stored.
  // The result is 0, not the nearest allowed count: a stored 3 with 3 columns left freezes none.
  // The stored number is kept and counts again once there are more columns.
  return m_nFreezeColumnsCount < m_pColumns->GetCount() ? m_nFreezeColumnsCount : 0;
}

void CTKReportControl::StoreFreezeColumnsCount(int nCount) {
  // A negative count, or one that would freeze every column, is stored as 0.
  m_nFreezeColumnsCount = nCount >= 0 && nCount < m_pColumns->GetCount() ? nCount : 0;
}

void CTKReportControl::SetCheckedOnSelectedRows(int nItemIndex, BOOL bChecked) {
  // GetNextSelectedRow moves pos on by reference, which is why the loop has no step of its own; a
  // position of 0 or below ends it.
  for (int pos = m_pSelectedRows->GetFirstSelectedRowPosition(); pos > 0;) {
    CTKReportRow* row = m_pSelectedRows->GetNextSelectedRow(pos);
    // Rows without a record, or without an item at this index, are skipped.
    CTKReportRecordItem* item = row && row->GetRecord() ? row->GetRecord()->GetItem(nItemIndex) : nullptr;
    if (item) item->SetChecked(bChecked);
  }
  RedrawControl();
}

// Levels 0 and 1 are not indented. With a tree indent of 20, level 3 gives (3 - 1) * 20 = 40.
int CTKReportControl::GetIndent(int nLevel) const { return std::max(0, (nLevel - 1) * PaintTreeIndent()); }
