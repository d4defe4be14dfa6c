/*
 * Shows a grid of month items with optional Today and None buttons, and keeps the selection, the
 * focus day and the allowed range. Mouse and key handlers change m_pSelectedDays, then report it
 * through SendEvent to the connection's listeners and SendNotification to the owner window.
 * Scrolling and grid changes go through Populate, which rebuilds the months and clears the focus,
 * so dates needed afterwards must be copied first. AdjustLayout places everything; painting copies
 * a cached bitmap that is redrawn when m_bChanged is set. GoModal runs the control as a pop-up
 * until EndModal.
 */
#include "toolkit/controls/datepickercontrol.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/clock.h"
#include "platform/framework/afxapp.h"
#include "platform/gdi/syscolors.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/osversioninfo.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/controls/calendarmsgnotifier.h"
#include "toolkit/controls/datepickerdays.h"
#include "toolkit/controls/datepickerlist.h"
#include "toolkit/controls/datepickerlocale.h"
#include "toolkit/controls/datepickermonth.h"
#include "toolkit/controls/datepickerpaintmanager.h"
#include "toolkit/controls/datepickerres.h"

// Accepts 0 up to Flat's number, so a number from outside can't become a style that doesn't exist.
// This relies on Flat staying the highest and on the numbers having no gaps.
std::optional<TKDatePickerBorderStyle> TKDatePickerBorderStyleFromNumber(int nStyle) {
  if (nStyle < 0 || nStyle > TKDatePickerBorderStyleNumber(TKDatePickerBorderStyle::Flat)) return std::nullopt;
  return static_cast<TKDatePickerBorderStyle>(nStyle);
}

namespace {

constexpr LPCTSTR kClassName = u"TKDatePicker";

int DayOf(const COleDateTime& d) { return CTKDatePickerDaysCollection::DayOf(d); }
COleDateTime DateOfDay(int day) { return CTKDatePickerDaysCollection::DateOfDay(day); }
// Steps stop at the calendar's first and last day.
COleDateTime AddDays(const COleDateTime& d, int days) {
  return DateOfDay(CTKDatePickerDaysCollection::ClampToCalendar(DayOf(d) + days));
}
bool IsValid(const COleDateTime& d) { return d.GetStatus() == COleDateTime::valid; }
// Null status stands for "not set": no range limit, no focus day, no drag anchor. IsValid is false
// for it, so callers test that before they use DayOf.
COleDateTime NullDate() {
  COleDateTime d;
  d.SetStatus(COleDateTime::null);
  return d;
}
COleDateTime MonthStart(int year, int month) { return COleDateTime(year, month, 1, 0, 0, 0); }
// months(a, b) = months from b's month to a's month.
int MonthsBetween(const COleDateTime& a, const COleDateTime& b) {
  // January 2024 against November 2023 gives 1 * 12 + 1 - 11 = 2. The day of the month plays no
  // part.
  return (a.GetYear() - b.GetYear()) * 12 + a.GetMonth() - b.GetMonth();
}
// The same day of the month `months` on, cut to the new month's length.
COleDateTime AddMonthsKeepDay(const COleDateTime& d, int months) {
  // Months count from zero here, so that division and remainder undo the sum: 31 January 2023 plus
  // 1 is 2023 * 12 + 0 + 1, hence February 2023, and the day is cut to 28.
  int index = d.GetYear() * 12 + (d.GetMonth() - 1) + months;
  // Holds the result between January 100 and December 9999, the years a COleDateTime can
  // represent. A step past either end lands on the end month.
  index = std::clamp(index, 100 * 12, 9999 * 12 + 11);
  const int year = index / 12, month = index % 12 + 1;
  const int day = std::min(d.GetDay(), static_cast<int>(pv::DaysInMonth(year, static_cast<unsigned>(month))));
  return COleDateTime(year, month, day, 0, 0, 0);
}

// The disabled look: every pixel becomes a grey between the two colours by
// its brightness.
void DisableArea(CDC* dc, const CRect& rect, COLORREF light, COLORREF dark) {
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      const COLORREF c = dc->GetPixel(x, y);
      // The weights add up to 100, so the level runs from 0 (black, becomes `dark`) to 255 (white,
      // becomes `light`). Pure red gives 76; between 0x80 and 0xFA that is 128 + 122 * 76 / 255 =
      // 164.
      const int level = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
      auto mix = [level](int lo, int hi) { return lo + (hi - lo) * level / 255; };
      dc->SetPixelV(x, y,
                    RGB(mix(GetRValue(dark), GetRValue(light)), mix(GetGValue(dark), GetGValue(light)),
                        mix(GetBValue(dark), GetBValue(light))));
    }
}

}  // namespace

// ---- day metrics, buttons ------------------------------------------------------------------------
void TK_DAYITEM_METRICS::SetFont(CFont* font) {
  // Makes its own font from the description of the one passed in, so the caller keeps ownership of
  // theirs. A null or empty font leaves the present one in place.
  if (!font || !font->GetSafeHandle()) return;
  LOGFONT lf{};
  font->GetLogFont(&lf);
  fntText.DeleteObject();
  fntText.CreateFontIndirect(&lf);
}

CString CTKDatePickerButton::GetCaption() const {
  if (!m_strCaption.IsEmpty()) return m_strCaption;
  CString text;
  GetResourceManager()->LoadString(&text, static_cast<UINT>(m_nID));
  return text;
}

void CTKDatePickerButton::SetCaption(const WCHAR* caption) { m_strCaption = caption ? caption : u""; }

int CTKDatePickerButtons::GetVisibleCount() const {
  return static_cast<int>(std::count_if(begin(), end(), [](const CTKDatePickerButton* b) { return b->m_bVisible; }));
}

CTKDatePickerButton* CTKDatePickerButtons::Find(int id) const {
  for (CTKDatePickerButton* b : *this)
    if (b->m_nID == id) return b;
  return nullptr;
}

// Visibility has to be tested as well: PositionButtons passes hidden buttons over, so they keep
// the rectangle of an earlier layout.
CTKDatePickerButton* CTKDatePickerButtons::HitTest(CPoint point) const {
  for (CTKDatePickerButton* b : *this)
    if (b->m_bVisible && b->m_rcButton.PtInRect(point)) return b;
  return nullptr;
}

// ---- construction ---------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CTKDatePickerControl, CWnd)

BEGIN_MESSAGE_MAP(CTKDatePickerControl, CWnd)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_PRINTCLIENT()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_CAPTURECHANGED()
ON_WM_CANCELMODE()
ON_WM_TIMER()
ON_WM_TIMECHANGE()
ON_WM_SYSCOLORCHANGE()
ON_WM_KEYDOWN()
ON_WM_SETCURSOR()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_ENABLE()
ON_WM_GETDLGCODE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTKDatePickerControl::CTKDatePickerControl() {
  m_pConnection = CTKRefPtr<CTKNotifyConnection>::Adopt(new CTKNotifyConnection);
  m_pSink = new CTKNotifySink;
  RegisterWindowClass();
  SetPaintManager(nullptr);
  m_dtToday = COleDateTime::GetCurrentTime();
  m_dtFirstMonth = MonthStart(m_dtToday.GetYear(), m_dtToday.GetMonth());
  // Null limits mean that the calendar is not restricted on that side.
  m_dtMinRange = NullDate();
  m_dtMaxRange = NullDate();
  m_dtFirstClicked = NullDate();
  m_dtLastClicked = NullDate();
  m_dtFocused = NullDate();
  m_dtFSelBase = NullDate();
  m_rcLayout.SetRectEmpty();
  m_rcGrid.SetRectEmpty();
  AddButton(TK_IDS_DATEPICKER_TODAY);
  AddButton(TK_IDS_DATEPICKER_NONE);
  m_pSelectedDays = CTKRefPtr<CTKDatePickerDaysCollection>::Adopt(new CTKDatePickerDaysCollection(this));
  // Both arrays must exist before LoadLocaleNames fills them; the destructor frees them.
  m_arMonthNames = new CString[12];
  m_arDayOfWeekNames = new CString[7];
  m_lcidActiveLocale = CTKCalendarLocale::GetLocaleID();
  LoadLocaleNames();
  ClearFocus();
  // Needs the names, the paint manager and the selection made above. There is no window yet, so
  // the months are built here but get their places only once OnCreate, PreSubclassWindow or OnSize
  // runs the layout.
  Populate();
  // The notifier keeps a bare pointer to this control, which the destructor takes back with
  // Unadvise.
  GetCalendarMsgNotifier()->Advise(this, WM_TIMECHANGE);
  // A new theme-image set may change the look of paint theme 3.
  if (CTKResourceImages* images = GetResourceImages())
    if (CTKNotifyConnection* connection = images->GetConnection())
      m_pSink->Advise(
          connection, CTKResourceImages::kEventImagesChanged,
          new CTKNotifySinkClassDelegate<CTKDatePickerControl>(this, &CTKDatePickerControl::OnResourceImagesChanged));
}

CTKDatePickerControl::~CTKDatePickerControl() {
  // Comes first so that no date or colour broadcast reaches a control that is half torn down. 0
  // drops the registrations for all messages.
  GetCalendarMsgNotifier()->Unadvise(this, 0);
  // The window goes first: its last messages may still draw.
  KillRepeatTimer();
  if (m_hWnd) DestroyWindow();
  CloseMonthList();
  ClearMonths();
  m_pPaintManager.Reset();
  m_pSelectedDays.Reset();
  for (CTKDatePickerButton* b : m_arrButtons) delete b;
  m_arrButtons.clear();
  delete[] m_arMonthNames;
  delete[] m_arDayOfWeekNames;
  m_pConnection.Reset();
  m_pSink->Delete();
}

BOOL CTKDatePickerControl::RegisterWindowClass(HINSTANCE instance) {
  if (!CTKDrawHelpers::RegisterWndClass(instance, kClassName, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS,
                                        reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1))))
    AfxThrowResourceException();
  return TRUE;
}

void CTKDatePickerControl::OnFinalRelease() {
  // The base call finishes the window's side. CCmdTarget's version deletes the object, so no
  // member may be touched after it.
  CWnd::OnFinalRelease();
  if (m_bDeleteOnFinalRelease) CCmdTarget::OnFinalRelease();
}

void CTKDatePickerControl::PreSubclassWindow() {
  // A control attached to an existing window gets no WM_CREATE, so its first layout has to happen
  // here.
  CRect client;
  GetClientRect(&client);
  AdjustLayout(client);
}

BOOL CTKDatePickerControl::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                                  UINT id, CCreateContext* context) {
  return CWnd::Create(className, windowName, style, rect, parent, id, context);
}

BOOL CTKDatePickerControl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, CCreateContext* context) {
  return CWnd::Create(kClassName, nullptr, style, rect, parent, id, context);
}

void CTKDatePickerControl::OnResourceImagesChanged(UINT code, WPARAM, LPARAM) {
  // The other paint themes don't depend on these images, so their cached bitmap stays good.
  if (code != CTKResourceImages::kEventImagesChanged || !m_pPaintManager || m_pPaintManager->GetPaintTheme() != TKPaintTheme::NativeXP)
    return;
  m_pPaintManager->RefreshMetrics();
  RedrawControl(FALSE);
}

// ---- modal ---------------------------------------------------------------------------------------
void CTKDatePickerControl::EndModal(int code) {
  // Does nothing unless a modal loop is running, so OnSelectionDone, OnCaptureChanged and
  // OnDestroy call it without checking. Once the loop has been told to end, ContinueModal is false
  // and a later call can't replace the first result.
  if (m_bIsModal && ContinueModal()) EndModalLoop(code);
}

BOOL CTKDatePickerControl::GoModal(const RECT& rect, CWnd* parent) {
  if (!parent) parent = AfxGetMainWnd();
  HWND hParent = CWnd::HwndOf(parent);
  if (!m_hWnd) {
    // Made as the pop-up it will be, owned by the parent.
    if (!CreateEx(WS_EX_TOOLWINDOW, kClassName, nullptr, WS_POPUP, rect, parent, 0)) return FALSE;
  } else if (hParent) {
    // SendNotification prefers an explicit owner. With it cleared, notifications go to the window
    // that GetParent reports, which for a pop-up is the owner set below.
    m_hWndOwner = nullptr;
    if (GetStyle() & WS_CHILD) {
      ModifyStyle(WS_CHILD, WS_POPUP);
      ::SetParent(m_hWnd, nullptr);
    }
    ::SetWindowLongPtr(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(hParent));
  }
  EnableWindow(TRUE);
  HWND previousFocus = ::SetFocus(m_hWnd);
  SetWindowPos(&wndTopMost, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  // The pop-up keeps the mouse for the whole modal run, so a click outside it still reaches
  // OnLButtonDown, which cancels. This is why the other handlers test m_bIsModal before they take
  // or release the capture.
  SetCapture();
  SendEvent(TK_DPEVENT_MODALSTART);
  SendNotification(TK_DPNOTIFY_MODALSTART);

  m_bIsModal = TRUE;
  m_nModalResult = -1;
  DWORD flags = MLF_SHOWONIDLE;
  if (m_hWnd && (GetStyle() & DS_NOIDLEMSG)) flags |= MLF_NOIDLEMSG;
  // A receiver of the start messages may have destroyed the window already. The loop is then
  // skipped and -1, which is not IDOK, makes the answer FALSE.
  int result = -1;
  // The result is kept in a local before the teardown, because releasing the capture and
  // destroying the window both call EndModal again, through OnCaptureChanged and OnDestroy.
  if (m_hWnd) result = RunModalLoop(flags);

  if (m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (m_hWnd) DestroyWindow();
  m_bIsModal = FALSE;
  if (previousFocus && ::IsWindow(previousFocus) && ::IsWindowVisible(previousFocus)) ::SetFocus(previousFocus);
  return result == IDOK;
}

// TRUE means that the user may go on picking, as with Ctrl held or in multi-selection mode.
// Otherwise one finished selection closes a modal pop-up with IDOK; outside a modal run EndModal
// has no effect.
BOOL CTKDatePickerControl::OnSelectionDone() {
  if (::GetKeyState(VK_CONTROL) < 0 || m_bMultiSelectionMode) return TRUE;
  EndModal(IDOK);
  return FALSE;
}

// ---- simple operations ---------------------------------------------------------------------------
void CTKDatePickerControl::RedrawNow() { RedrawControl(TRUE); }

void CTKDatePickerControl::SetCallbackDayMetrics(PFNTKDAYMETRICS callback, DWORD_PTR data) {
  m_pfnCallback = callback;
  m_pCallbackParam = data;
}

// Listeners see the metrics first and the callback last, on the same object, so the callback can
// override them. The day number goes through the signed LONG_PTR so that a negative one keeps its
// sign in a wider WPARAM.
void CTKDatePickerControl::GetDayMetrics(const COleDateTime* date, TK_DAYITEM_METRICS* metrics) {
  SendEvent(TK_DPEVENT_DAYMETRICS, static_cast<WPARAM>(static_cast<LONG_PTR>(DayOf(*date))),
            reinterpret_cast<LPARAM>(metrics));
  if (!m_pfnCallback) return;
  try {
    m_pfnCallback(this, date, metrics, m_pCallbackParam);
  } catch (...) {
    // The owner's failure must not stop the drawing: the day keeps the
    // metrics as they are.
  }
}

void CTKDatePickerControl::SetButtonsVisible(BOOL showToday, BOOL showNone) {
  if (CTKDatePickerButton* b = m_arrButtons.Find(TK_IDS_DATEPICKER_TODAY)) b->m_bVisible = showToday;
  if (CTKDatePickerButton* b = m_arrButtons.Find(TK_IDS_DATEPICKER_NONE)) b->m_bVisible = showNone;
  // Before the first layout there is nothing to move: the flags are enough, as AdjustLayout and
  // PositionButtons read them later.
  if (!m_rcLayout.IsRectEmpty()) {
    AdjustLayout(m_rcLayout);
    RedrawControl(FALSE);
  }
}

BOOL CTKDatePickerControl::IsTodayButtonVisible() {
  CTKDatePickerButton* b = m_arrButtons.Find(TK_IDS_DATEPICKER_TODAY);
  return b ? b->m_bVisible : FALSE;
}

BOOL CTKDatePickerControl::IsNoneButtonVisible() {
  CTKDatePickerButton* b = m_arrButtons.Find(TK_IDS_DATEPICKER_NONE);
  return b ? b->m_bVisible : FALSE;
}

void CTKDatePickerControl::SetLayoutRTL(BOOL rightToLeft) {
  if (!GetOSVersionInfo()->IsLayoutRTLSupported()) return;
  // Remembered even without a window; OnCreate calls this method again to apply it.
  m_bRightToLeft = rightToLeft;
  if (!m_hWnd) return;
  ModifyStyleEx(rightToLeft ? 0 : WS_EX_LAYOUTRTL, rightToLeft ? WS_EX_LAYOUTRTL : 0);
  // The day names are shortened with the direction as an input, so they have to be loaded afresh.
  LoadLocaleNames();
  RedrawNow();
}

void CTKDatePickerControl::SetShowWeekNumbers(BOOL show) {
  m_bShowWeekNumbers = show;
  AdjustLayout(m_rcLayout);
  RedrawControl(FALSE);
}

void CTKDatePickerControl::SetGridSize(int rows, int cols, BOOL restrict) {
  // The requested size is kept apart from the one in use. With auto-size, CalcGridSize overwrites
  // m_nRows and m_nColumns with what fits the window, and restrict mode then caps them at the
  // requested numbers. The lower bound of 1 keeps the row-end index in CreateMonths valid.
  m_nRows = m_nRequestedRows = std::max(1, rows);
  m_nColumns = m_nRequestedColumns = std::max(1, cols);
  m_bRestrictMode = restrict;
  Populate();
}

void CTKDatePickerControl::SetFirstDayOfWeek(int day) {
  // Uses the numbering of COleDateTime::GetDayOfWeek, 1 for Sunday to 7 for Saturday, because
  // OnKeyDown subtracts one from the other. Other numbers are ignored.
  if (day < 1 || day > 7) return;
  m_nFirstDayOfWeek = day;
  Populate();
}

CTKDatePickerItemMonth* CTKDatePickerControl::GetMonth(int index) const {
  if (index < 0 || index >= GetMonthCount()) return nullptr;
  return m_arrMonthArray[static_cast<std::size_t>(index)].Get();
}

CTKDatePickerItemMonth* CTKDatePickerControl::HitTestMonth(CPoint point) {
  for (const CTKRefPtr<CTKDatePickerItemMonth>& m : m_arrMonthArray)
    if (m->m_rcMonth.PtInRect(point)) return m.Get();
  return nullptr;
}

// Looks for a day cell first, then the day names, the week numbers, the title and the scroll
// arrows. Inside a month info->st receives the date that was hit, or the month's own date when no
// day fits; outside all months it is left alone. Null info answers 0.
DWORD CTKDatePickerControl::HitTest(PMCHITTESTINFO info) {
  if (!info) return 0;
  const CPoint pt(info->pt);
  CTKDatePickerItemMonth* month = HitTestMonth(pt);
  if (!month) return info->uHit = MCHT_CALENDARBK;
  auto fill = [info](const COleDateTime& d) { d.GetAsSystemTime(info->st); };
  if (CTKDatePickerItemDay* day = month->HitTestDay(pt, TRUE)) {
    fill(day->GetDate());
    // A cell can show a day of a neighbouring month: 30 April inside May's item gives -1 and so
    // MCHT_CALENDARDATEPREV.
    const int rel = MonthsBetween(day->GetDate(), month->GetMonth());
    info->uHit = rel < 0 ? MCHT_CALENDARDATEPREV : rel > 0 ? MCHT_CALENDARDATENEXT : MCHT_CALENDARDATE;
    return info->uHit;
  }
  fill(month->GetMonth());
  // A day name stands for its column, so the cell one pixel below the row supplies the date. The
  // week numbers do the same with the cell one pixel to their right.
  if (month->m_rcDaysOfWeek.PtInRect(pt)) {
    if (CTKDatePickerItemDay* day = month->HitTestDay(CPoint(pt.x, month->m_rcDaysOfWeek.bottom + 1), TRUE))
      fill(day->GetDate());
    info->uHit = MCHT_CALENDARDAY;
  } else if (month->m_rcWeekNumbers.PtInRect(pt)) {
    if (CTKDatePickerItemDay* day = month->HitTestDay(CPoint(month->m_rcWeekNumbers.right + 1, pt.y), TRUE))
      fill(day->GetDate());
    info->uHit = MCHT_CALENDARWEEKNUM;
  } else if (month->m_rcHeader.PtInRect(pt) && !(month->m_bShowRightScroll && month->m_rcRightScroll.PtInRect(pt)) &&
             !(month->m_bShowLeftScroll && month->m_rcLeftScroll.PtInRect(pt))) {
    info->uHit = MCHT_TITLEMONTH;
  } else if (month->m_bShowRightScroll && month->m_rcRightScroll.PtInRect(pt)) {
    info->uHit = MCHT_TITLEBTNNEXT;
  } else if (month->m_bShowLeftScroll && month->m_rcLeftScroll.PtInRect(pt)) {
    info->uHit = MCHT_TITLEBTNPREV;
  } else {
    info->uHit = MCHT_NOWHERE;
  }
  return info->uHit;
}

// ---- scrolling -----------------------------------------------------------------------------------
void CTKDatePickerControl::ScrollLeft(int months) {
  const int y = m_dtFirstMonth.GetYear(), m = m_dtFirstMonth.GetMonth();
  // January and February of the year 100 are the end of the road: there is nothing earlier to
  // show, so the months aren't rebuilt.
  if (y < 100 || (y == 100 && m < 3)) return;
  // The years come off first, then the rest of the months, borrowing a year when needed. From
  // March 2024, 5 back gives 3 - 5 = -2, hence month 10 of 2023. With 0 nothing moves, but the
  // limits below are applied and the months rebuilt, which SetRange and ScrollRight rely on.
  int m2 = m - months % 12, y2 = y - months / 12;
  if (m2 <= 0) {
    m2 += 12;
    y2 -= 1;
  }
  if (IsValid(m_dtMinRange)) {
    const int minY = m_dtMinRange.GetYear(), minM = m_dtMinRange.GetMonth();
    if (y2 < minY) {
      y2 = minY;
      m2 = minM;
    } else if (y2 == minY && m2 < minM) {
      m2 = minM;
    }
  }
  // The first month shown is never before February of the year 100.
  if (y2 < 100 || (y2 == 100 && m2 < 2)) {
    y2 = 100;
    m2 = 2;
  }
  m_dtFirstMonth = MonthStart(y2, m2);
  Populate();
}

void CTKDatePickerControl::ScrollRight(int months) {
  int y2 = m_dtFirstMonth.GetYear() + months / 12, m2 = m_dtFirstMonth.GetMonth() + months % 12;
  if (m2 > 12) {
    m2 -= 12;
    y2 += 1;
  }
  if (IsValid(m_dtMaxRange)) {
    // The grid's last month has to stop at the maximum, so the first must stop earlier by the rest
    // of the grid. With a maximum in December 2024 and a 1 by 3 grid, the latest first month is
    // October 2024.
    const int latest = m_dtMaxRange.GetYear() * 12 + (m_dtMaxRange.GetMonth() - 1) - (m_nRows * m_nColumns - 1);
    if (y2 * 12 + (m2 - 1) > latest) {
      y2 = latest / 12;
      m2 = latest % 12 + 1;
    }
  }
  if (y2 > 9999) {
    y2 = 9999;
    m2 = 12;
  }
  m_dtFirstMonth = MonthStart(y2, m2);
  // Applies the lower limit and rebuilds the months once. As it comes last, the minimum wins when
  // the allowed range is shorter than the grid.
  ScrollLeft(0);
}

// Fills in the sender's fields and sends WM_NOTIFY to the explicit owner, else to the parent. A
// caller may pass a header that sits inside a larger structure, as OnButtonClick does; null uses a
// plain local one. Without a window or a target nobody is told and the answer is 0.
LRESULT CTKDatePickerControl::SendNotification(int code, NMHDR* header) {
  if (!m_hWnd) return 0;
  NMHDR local{};
  if (!header) header = &local;
  header->hwndFrom = m_hWnd;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  header->code = static_cast<UINT>(code);
  HWND target = m_hWndOwner ? m_hWndOwner : ::GetParent(m_hWnd);
  if (!target) return 0;
  return ::SendMessage(target, WM_NOTIFY, static_cast<WPARAM>(header->idFrom), reinterpret_cast<LPARAM>(header));
}

// ---- selection -----------------------------------------------------------------------------------
BOOL CTKDatePickerControl::IsSelected(const COleDateTime& date) {
  // During a drag the range isn't in m_pSelectedDays yet. It is worked out here from the two
  // clicked dates, so the days can be shown as selected, or as deselected, before ApplyDrag
  // commits them.
  if ((m_mouseMode == mouseSelecting || m_mouseMode == mouseDeselecting) && IsValid(m_dtFirstClicked) &&
      IsValid(m_dtLastClicked)) {
    const int day = DayOf(date), anchor = DayOf(m_dtFirstClicked), end = DayOf(m_dtLastClicked);
    if (day >= std::min(anchor, end) && day <= std::max(anchor, end)) {
      if (m_mouseMode == mouseDeselecting) return FALSE;
      // The distance from the anchor counts against the maximum: with a maximum of 7 and 2 days
      // already selected, only days less than 5 away pass. A day beyond that falls back to the
      // stored selection. -1 means no maximum.
      if (m_nMaxSelectionDays == -1 ||
          m_pSelectedDays->GetSelectedDaysCount() + std::abs(day - anchor) < m_nMaxSelectionDays)
        return TRUE;
    }
  }
  return m_pSelectedDays->IsSelected(date);
}

BOOL CTKDatePickerControl::IsFocused(const COleDateTime& date) {
  return IsValid(m_dtFocused) && DayOf(m_dtFocused) == DayOf(date);
}

void CTKDatePickerControl::ClearFocus() {
  m_dtFocused = NullDate();
  m_dtFSelBase = NullDate();
}

// At the maximum the new day is dropped and the earlier ones stay. Redrawing is left to the
// caller.
void CTKDatePickerControl::Select(const COleDateTime& date) {
  ClearFocus();
  if (m_nMaxSelectionDays == -1 || m_pSelectedDays->GetSelectedDaysCount() < m_nMaxSelectionDays)
    m_pSelectedDays->AddDay(date);
}

void CTKDatePickerControl::Deselect(const COleDateTime& date) {
  ClearFocus();
  m_pSelectedDays->RemoveDay(date);
  RedrawControl(FALSE);
}

void CTKDatePickerControl::EnsureVisible(const COleDateTime& date) {
  if (!IsValid(date)) return;
  // Only a month with its own item in the grid counts as shown. A date visible merely as a
  // neighbour's leading or trailing cell still moves the grid.
  for (const CTKRefPtr<CTKDatePickerItemMonth>& m : m_arrMonthArray)
    if (m->GetMonth().GetYear() == date.GetYear() && m->GetMonth().GetMonth() == date.GetMonth()) return;
  m_dtFirstMonth = MonthStart(date.GetYear(), date.GetMonth());
  Populate();
}

// Scrolls right first, just far enough for later days, and jumps only if part of the range is
// still outside. The first selected day is made visible last, so it wins when both ends don't fit.
// TRUE means that the jump was made.
BOOL CTKDatePickerControl::EnsureSelectionVisible() {
  COleDateTime first, last, lo, hi;
  if (!GetVisibleDays(first, last) || !GetSelRange(lo, hi)) return FALSE;
  if (DayOf(lo) > DayOf(last)) ScrollRight(std::max(1, MonthsBetween(lo, last) + MonthsBetween(hi, lo)));
  else if (DayOf(hi) > DayOf(last)) ScrollRight(std::max(1, MonthsBetween(hi, last)));
  if (!GetVisibleDays(first, last) || !GetSelRange(lo, hi)) return FALSE;
  if (DayOf(lo) >= DayOf(first) && DayOf(hi) <= DayOf(last)) return FALSE;
  EnsureVisible(hi);
  EnsureVisible(lo);
  return TRUE;
}

void CTKDatePickerControl::EnsureFocusVisible() {
  if (!IsValid(m_dtFocused)) return;
  // A copy is needed, because ScrollRight rebuilds the months and that clears m_dtFocused.
  const COleDateTime focus = m_dtFocused;
  COleDateTime first, last;
  if (!GetVisibleDays(first, last)) return;
  if (DayOf(focus) > DayOf(last)) ScrollRight(std::max(1, MonthsBetween(focus, last)));
  if (GetVisibleDays(first, last) && (DayOf(focus) < DayOf(first) || DayOf(focus) > DayOf(last))) EnsureVisible(focus);
}

BOOL CTKDatePickerControl::GetSelRange(COleDateTime& first, COleDateTime& last) const {
  return m_pSelectedDays->GetMinMax(first, last);
}

BOOL CTKDatePickerControl::SetSelRange(const COleDateTime& first, const COleDateTime& last) {
  ClearFocus();
  m_pSelectedDays->SelectRange(first, last);
  // The range also counts as the last click: EnsureFocusDay takes the first date as keyboard
  // anchor when it lies within the selection.
  m_dtFirstClicked = first;
  m_dtLastClicked = last;
  RedrawControl(FALSE);
  return TRUE;
}

BOOL CTKDatePickerControl::GetCurSel(COleDateTime& date) const {
  // With several days selected the answer is the last of them, since the caller's date receives
  // the maximum.
  COleDateTime first;
  return m_pSelectedDays->GetMinMax(first, date);
}

BOOL CTKDatePickerControl::SetCurSel(const COleDateTime& date) { return SetSelRange(date, date); }

BOOL CTKDatePickerControl::GetToday(COleDateTime& date) const {
  date = m_dtToday;
  return TRUE;
}

BOOL CTKDatePickerControl::SetToday(const COleDateTime& date) {
  // Holds until the next layout or time change, both of which read the clock again.
  m_dtToday = date;
  RedrawControl(FALSE);
  return TRUE;
}

// The mask tells which limits are set: 1 for the minimum, 2 for the maximum, 3 for both. A limit
// that isn't set is still copied out, as a date without valid status.
DWORD CTKDatePickerControl::GetRange(COleDateTime* minimum, COleDateTime* maximum) const {
  DWORD mask = 0;
  if (minimum) {
    *minimum = m_dtMinRange;
    if (IsValid(m_dtMinRange)) mask |= 1;
  }
  if (maximum) {
    *maximum = m_dtMaxRange;
    if (IsValid(m_dtMaxRange)) mask |= 2;
  }
  return mask;
}

// A null pointer leaves that limit as it is; a date with null status lifts it. The scrolls by 0
// bring the first month inside the new limits and rebuild the months, which also decides afresh
// which scroll arrows show.
BOOL CTKDatePickerControl::SetRange(const COleDateTime* minimum, const COleDateTime* maximum) {
  if (minimum) {
    m_dtMinRange = *minimum;
    ScrollLeft(0);
  }
  if (maximum) {
    m_dtMaxRange = *maximum;
    ScrollRight(0);
  }
  return TRUE;
}

BOOL CTKDatePickerControl::SetRangeByValue(const COleDateTime& minRange, const COleDateTime& maxRange,
                                           const COleDateTime& minimum, const COleDateTime& maximum) {
  SetRange(&minRange, &maxRange);
  m_dtMinRange = minimum;
  m_dtMaxRange = maximum;
  return TRUE;
}

void CTKDatePickerControl::SetMaxSelCount(int count) {
  m_nMaxSelectionDays = count;
  // A selection that is too large is emptied, not cut down to the new count. -1 lifts the maximum
  // and so never empties it.
  if (count != -1 && m_pSelectedDays->GetSelectedDaysCount() > count) {
    m_pSelectedDays->Clear();
    RedrawControl(FALSE);
  }
}

// Takes over the caller's reference to the paint manager, so the caller must not release it; null
// installs a default one. The metrics have to be refreshed before anything is measured or drawn
// with it.
void CTKDatePickerControl::SetPaintManager(CTKDatePickerPaintManager* paintManager) {
  if (!paintManager) paintManager = new CTKDatePickerPaintManager;
  m_pPaintManager = CTKRefPtr<CTKDatePickerPaintManager>::Adopt(paintManager);
  m_pPaintManager->RefreshMetrics();
  RedrawControl(FALSE);
}

CString CTKDatePickerControl::GetMonthName(int month) const {
  if (month < 1 || month > 12) return CString();
  return m_arMonthNames[month - 1];
}

CString CTKDatePickerControl::GetDayOfWeekName(int dayOfWeek) const {
  if (dayOfWeek < 1 || dayOfWeek > 7) return CString();
  return m_arDayOfWeekNames[dayOfWeek - 1];
}

BOOL CTKDatePickerControl::GetVisibleDays(COleDateTime& first, COleDateTime& last) const {
  if (m_arrMonthArray.empty()) return FALSE;
  const CTKDatePickerItemMonth* head = m_arrMonthArray.front().Get();
  first = head->GetDay(0)->GetDate();
  // When the neighbour's days are hidden, the leading cells show nothing, so the first cell that
  // belongs to the month itself counts as the first visible day.
  if (!head->m_bShowDaysBefore)
    for (const CTKRefPtr<CTKDatePickerItemDay>& d : head->m_arrDays)
      if (d->GetDate().GetMonth() == head->GetMonth().GetMonth()) {
        first = d->GetDate();
        break;
      }
  const CTKDatePickerItemMonth* tail = m_arrMonthArray.back().Get();
  last = tail->GetDay(tail->GetDayCount() - 1)->GetDate();
  // Cells past 31 December 9999 hold no day.
  for (int k = tail->GetDayCount() - 1; k > 0 && !IsValid(last); --k) last = tail->GetDay(k - 1)->GetDate();
  if (!tail->m_bShowDaysAfter)
    for (auto it = tail->m_arrDays.rbegin(); it != tail->m_arrDays.rend(); ++it)
      if ((*it)->GetDate().GetMonth() == tail->GetMonth().GetMonth()) {
        last = (*it)->GetDate();
        break;
      }
  return TRUE;
}

int CTKDatePickerControl::GetMonthRange(COleDateTime& first, COleDateTime& last, BOOL monthsOnly) const {
  first = m_dtFirstMonth;
  if (m_arrMonthArray.empty()) {
    last = first;
    return 0;
  }
  const COleDateTime lastShown = m_arrMonthArray.back()->GetMonth();
  // This is the start of the month after the last one shown: a grid of March and April gives 1
  // May. At the calendar's end it stays in December 9999.
  last = AddMonthsKeepDay(MonthStart(lastShown.GetYear(), lastShown.GetMonth()), 1);
  if (monthsOnly) return m_nRows * m_nColumns;
  int count = GetMonthCount();
  const CTKDatePickerItemMonth* tail = m_arrMonthArray.back().Get();
  const COleDateTime lastCell = tail->GetDay(tail->GetDayCount() - 1)->GetDate();
  if (IsValid(lastCell) && MonthsBetween(lastCell, last) != 0 && DayOf(lastCell) >= DayOf(last)) {
    last = AddMonthsKeepDay(last, 1);
    ++count;
  }
  const COleDateTime firstCell = m_arrMonthArray.front()->GetDay(0)->GetDate();
  // Leading cells that belong to the month before make the range start one month earlier.
  if (MonthsBetween(firstCell, first) != 0) {
    first = AddMonthsKeepDay(first, -1);
    ++count;
  }
  return count;
}

// ---- layout --------------------------------------------------------------------------------------
void CTKDatePickerControl::AddButton(int id) {
  auto* button = new CTKDatePickerButton;
  button->m_nID = id;
  m_arrButtons.push_back(button);
}

void CTKDatePickerControl::RefreshLocale() {
  LoadLocaleNames();
  AdjustLayout(m_rcLayout);
}

void CTKDatePickerControl::SendEvent(UINT code, WPARAM wParam, LPARAM lParam) {
  if (m_pConnection) m_pConnection->BroadcastEvent(code, wParam, lParam);
}

void CTKDatePickerControl::LoadLocaleNames() {
  for (int i = 0; i < 12; ++i) m_arMonthNames[i] = CTKCalendarLocale::GetLocaleString(LOCALE_SMONTHNAME1 + i, 255);
  // Windows numbers its day names from Monday, while the array starts at Sunday: Monday (d = 0)
  // goes to index 1 and Sunday (d = 6) to (6 + 1) % 7 = 0.
  for (int d = 0; d < 7; ++d)
    m_arDayOfWeekNames[(d + 1) % 7] = CTKCalendarLocale::GetLocaleString(LOCALE_SABBREVDAYNAME1 + d, 255);
  CTKCalendarLocale::ShortenDayNames(m_arDayOfWeekNames, m_bRightToLeft);
  m_strYearMonthFormat.Empty();
  if (GetOSVersionInfo()->IsWin2000OrLater())
    m_strYearMonthFormat = CTKCalendarLocale::GetLocaleString(LOCALE_SYEARMONTH, 256);
}

// Throws the month items away and builds new ones from m_dtFirstMonth, so a month pointer taken
// before this call, say from HitTestMonth, must not be used after it. With auto-size, AdjustLayout
// may pick another grid and rebuild them once more. The focus is cleared before the listeners hear
// of it.
void CTKDatePickerControl::Populate() {
  ClearMonths();
  CreateMonths();
  if (!m_rcLayout.IsRectEmpty()) AdjustLayout(m_rcLayout);
  RedrawControl(FALSE);
  ClearFocus();
  SendEvent(TK_DPEVENT_POPULATED);
  SendNotification(TK_DPNOTIFY_POPULATED);
}

// The changed mark is set even when nothing can be invalidated, without a window or while updates
// are locked, so the next paint still redraws the cached bitmap.
void CTKDatePickerControl::RedrawControl(BOOL updateNow) {
  m_bChanged = TRUE;
  if (!m_hWnd || m_nLockUpdateCount > 0) return;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  if (updateNow) ::UpdateWindow(m_hWnd);
}

void CTKDatePickerControl::ClearMonths() {
  m_arrMonthArray.clear();
}

void CTKDatePickerControl::CreateMonths() {
  // The last month of the grid is at most December 9999: a first month
  // later than that would repeat December in every following cell.
  const int count = m_nRows * m_nColumns;
  // Months are counted from zero: a 2 by 3 grid holds 6 months, so the latest first month is 9999
  // * 12 + 11 - 5, which is July 9999.
  const int latestFirst = 9999 * 12 + 11 - (count - 1);
  if (m_dtFirstMonth.GetStatus() == COleDateTime::valid && latestFirst >= 100 * 12 &&
      m_dtFirstMonth.GetYear() * 12 + m_dtFirstMonth.GetMonth() - 1 > latestFirst)
    m_dtFirstMonth = MonthStart(latestFirst / 12, latestFirst % 12 + 1);
  COleDateTime date = m_dtFirstMonth;
  for (int row = 0; row < m_nRows; ++row)
    for (int col = 0; col < m_nColumns; ++col) {
      auto* month = new CTKDatePickerItemMonth(this, date, row, col);
      m_arrMonthArray.push_back(CTKRefPtr<CTKDatePickerItemMonth>::Adopt(month));
      // From the month the item shows (January of the year 100 shows as
      // February), so no month appears twice.
      const COleDateTime shown = month->GetMonth();
      date = AddMonthsKeepDay(MonthStart(shown.GetYear(), shown.GetMonth()), 1);
    }
  if (m_arrMonthArray.empty()) return;
  CTKDatePickerItemMonth* head = m_arrMonthArray.front().Get();
  CTKDatePickerItemMonth* tail = m_arrMonthArray.back().Get();
  head->m_bShowDaysBefore = m_bShowNonMonthDays;
  tail->m_bShowDaysAfter = m_bShowNonMonthDays;
  // The arrow goes away once the first month begins on or before the minimum, as there is nothing
  // allowed further left.
  head->m_bShowLeftScroll = !(IsValid(m_dtMinRange) && DayOf(head->GetMonth()) <= DayOf(m_dtMinRange));
  // The right arrow sits on the last month of the top row, but whether it shows depends on the
  // last month of the whole grid.
  CTKDatePickerItemMonth* rowEnd = m_arrMonthArray[static_cast<std::size_t>(m_nColumns - 1)].Get();
  rowEnd->m_bShowRightScroll = !(IsValid(m_dtMaxRange) && DayOf(tail->GetMonth()) + 30 >= DayOf(m_dtMaxRange));
}

// Finds how many months fit the area, at least one, then fits the grid to the allowed range. It
// sets m_nRows and m_nColumns, may move m_dtFirstMonth, and returns the size of one cell. A 400 by
// 330 area with cells of 180 by 160 takes 2 rows of 2.
CSize CTKDatePickerControl::CalcGridSize(CRect area) {
  CWnd* owner = GetOwner();
  CWindowDC dc(owner);
  CSize size = m_pPaintManager->GetMonthSize(&dc);
  size.cy += 2;
  int rows = std::max(1, size.cy ? area.Height() / size.cy : 1);
  int cols = std::max(1, size.cx ? area.Width() / size.cx : 1);
  // Takes away a row when there are more rows than columns, else a column, until the months fit
  // the limit. Starting from 3 rows by 4 columns with a limit of 8: 12, then 3 by 3 = 9, then 3 by
  // 2 = 6. A single row or column is never removed.
  auto reduceTo = [&rows, &cols](int limit) {
    while (rows * cols > limit) {
      if (rows > cols) {
        if (rows == 1) break;
        --rows;
      } else {
        if (cols == 1) break;
        --cols;
      }
    }
  };
  if (IsValid(m_dtMaxRange)) {
    const int g = MonthsBetween(m_dtMaxRange, m_dtFirstMonth) + 1;
    if (IsValid(m_dtMinRange)) {
      const int s = MonthsBetween(m_dtMaxRange, m_dtMinRange) + 1;
      // A range of exactly twelve months gets a grid without empty places when there is room: 2
      // rows of 6, or 3 rows of 4.
      if (s == 12) {
        if (cols >= 6 && rows >= 2) {
          cols = 6;
          rows = 2;
        }
        if (cols == 5 && rows > 2) {
          cols = 4;
          rows = 3;
        }
      }
      reduceTo(s);
    }
    // The grid would run past the maximum, so it starts earlier. With October first and the
    // maximum in December, g is 3; a grid of 6 months moves back by 3 and shows July to December.
    if (rows * cols > g) {
      const COleDateTime moved = AddMonthsKeepDay(m_dtFirstMonth, -(rows * cols - g));
      m_dtFirstMonth = MonthStart(moved.GetYear(), moved.GetMonth());
    }
    if (IsValid(m_dtMinRange) && DayOf(m_dtFirstMonth) < DayOf(m_dtMinRange)) {
      m_dtFirstMonth = MonthStart(m_dtMinRange.GetYear(), m_dtMinRange.GetMonth());
      reduceTo(g);
    }
  }
  m_nRows = rows;
  m_nColumns = cols;
  return size;
}

// Places the months and buttons within the rectangle and remembers it for later calls that have no
// new size. The border and the button strip come off first, because the grid gets what is left,
// and the buttons are placed from the finished grid. Without a window it does nothing.
void CTKDatePickerControl::AdjustLayout(CRect rect) {
  if (!m_hWnd) return;
  // The user's locale may have changed since the names were loaded, so each layout checks it.
  if (CTKCalendarLocale::GetLocaleID() != m_lcidActiveLocale) {
    m_lcidActiveLocale = CTKCalendarLocale::GetLocaleID();
    LoadLocaleNames();
  }
  m_dtToday = COleDateTime::GetCurrentTime();
  m_rcLayout = rect;
  const CSize buttonSize = CalcButtonSize();
  CRect area = rect;
  // Without a device context and with FALSE, this call only takes the border's width off `area`.
  m_pPaintManager->DrawBorder(nullptr, this, area, FALSE);
  if (m_arrButtons.GetVisibleCount() > 0) area.bottom -= buttonSize.cy;
  int cx = 0, cy = 0;
  if (m_bAutoSize) {
    const CSize size = CalcGridSize(area);
    cx = size.cx;
    cy = size.cy;
    if (m_bRestrictMode) {
      m_nRows = std::min(m_nRequestedRows, m_nRows);
      m_nColumns = std::min(m_nRequestedColumns, m_nColumns);
    }
    // Centres the grid. A grid larger than the area starts at 0, so that its first month stays in
    // view and the far side is cut instead.
    const int left = std::max(0, (area.left + area.right - m_nColumns * cx) / 2);
    const int top = std::max(0, (area.top + area.bottom - m_nRows * cy) / 2);
    area.SetRect(left, top, left + m_nColumns * cx, top + m_nRows * cy);
    // CalcGridSize may have changed the number of months and the first one, so the items must be
    // made again before they are placed.
    ClearMonths();
    CreateMonths();
  } else {
    // Without auto-size the grid keeps its rows and columns, and the months share the area evenly;
    // the guards prevent a division by zero.
    cx = area.Width() / std::max(1, m_nColumns);
    cy = area.Height() / std::max(1, m_nRows);
  }
  m_rcGrid = area;
  AdjustButtons();
  for (int i = 0; i < m_nRows; ++i)
    for (int j = 0; j < m_nColumns; ++j) {
      CTKDatePickerItemMonth* month = GetMonth(i * m_nColumns + j);
      if (!month) continue;
      CRect r(area.left + j * cx, area.top + i * cy, area.left + j * cx + cx, area.top + i * cy + cy);
      r.DeflateRect(1, 1);
      month->AdjustLayout(r, !m_bAutoSize);
    }
  m_bChanged = TRUE;
}

BOOL CTKDatePickerControl::GetMinReqRect(RECT* rect, int rows, int cols) {
  if (!rect) return FALSE;
  CWindowDC dc(nullptr);
  const CSize size = m_pPaintManager->GetMonthSize(&dc);
  // The size of this trial rectangle doesn't matter: starting at 0, its left edge after the call
  // is the border's width, which is then used for all four sides.
  CRect border(0, 0, 100, 100);
  m_pPaintManager->DrawBorder(nullptr, this, border, FALSE);
  const int b = border.left;
  *rect = CRect(0, 0, cols * size.cx + 2 * b, rows * size.cy + 2 * b);
  if (m_arrButtons.GetVisibleCount() > 0) rect->bottom += CalcButtonSize().cy;
  return TRUE;
}

BOOL CTKDatePickerControl::GetMinReqRect(RECT* rect) { return GetMinReqRect(rect, 1, 1); }

BOOL CTKDatePickerControl::AutoSize(BOOL redraw) {
  CRect rect;
  GetMinReqRect(&rect);
  UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
  if (!redraw) flags |= SWP_NOREDRAW;
  return SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height(), flags);
}

// All buttons share the size of the largest caption, hidden ones included, so showing or hiding
// one doesn't resize the other. Captions of 30 by 14 and 26 by 14 give 42 by 20.
CSize CTKDatePickerControl::CalcButtonSize(CSize) {
  if (m_arrButtons.empty()) return CSize(0, 0);
  CWindowDC dc(nullptr);
  CFont* old = dc.SelectObject(m_pPaintManager->GetButtonFont());
  CSize size(0, 0);
  for (CTKDatePickerButton* b : m_arrButtons) {
    const CSize extent = dc.GetTextExtent(b->GetCaption());
    size.cx = std::max(size.cx, extent.cx + 12);
    size.cy = std::max(size.cy, extent.cy + 6);
  }
  dc.SelectObject(old);
  return size;
}

void CTKDatePickerControl::PositionButtons() {
  const CSize size = CalcButtonSize();
  const int n = m_arrButtons.GetVisibleCount();
  // Centres the strip under the grid. Two buttons of 42 with a gap of 10 take (42 + 10) * 2 - 10 =
  // 94, so the first starts 47 left of the middle.
  int x = (m_rcGrid.left + m_rcGrid.right) / 2 - ((size.cx + 10) * n - 10) / 2;
  for (CTKDatePickerButton* b : m_arrButtons) {
    if (!b->m_bVisible) continue;
    b->m_rcButton.SetRect(x, m_rcGrid.bottom + 1, x + size.cx, m_rcGrid.bottom + 1 + size.cy);
    x += size.cx + 10;
  }
}

void CTKDatePickerControl::AdjustButtons() { PositionButtons(); }

// ---- drawing -------------------------------------------------------------------------------------
void CTKDatePickerControl::Draw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  m_pPaintManager->DrawBackground(dc, client);
  for (const CTKRefPtr<CTKDatePickerItemMonth>& m : m_arrMonthArray) m->Draw(dc);
  DrawButtons(dc);
  // Comes last so that the border lies over whatever the months and buttons painted at the edge.
  m_pPaintManager->DrawBorder(dc, this, client, TRUE);
}

void CTKDatePickerControl::DrawButtons(CDC* dc) {
  for (CTKDatePickerButton* b : m_arrButtons)
    if (b->m_bVisible) m_pPaintManager->DrawButton(dc, b->m_rcButton, b->GetCaption(), b->m_bPressed, b->m_bHighlight);
}

int CTKDatePickerControl::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  AdjustLayout(client);
  // The direction may have been set before there was a window; its style and day names are applied
  // now.
  if (m_bRightToLeft) SetLayoutRTL(TRUE);
  return 0;
}

// OnPaint covers the whole client area from the bitmap, so erasing first would only add flicker.
BOOL CTKDatePickerControl::OnEraseBkgnd(CDC*) { return TRUE; }

void CTKDatePickerControl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  if (m_bChanged || !m_bmpCache.GetSafeHandle()) {
    m_bmpCache.DeleteObject();
    // Has to match the window's context: a fresh memory context holds a monochrome bitmap, and one
    // compatible with that would lose the colours.
    m_bmpCache.CreateCompatibleBitmap(&dc, std::max(1, client.Width()), std::max(1, client.Height()));
    CBitmap* old = memory.SelectObject(&m_bmpCache);
    Draw(&memory);
    // The grey look becomes part of the cached bitmap. OnEnable therefore marks the control as
    // changed, so that the bitmap is redrawn when the state flips.
    if (!IsWindowEnabled()) DisableArea(&memory, client, RGB(0xFA, 0xFA, 0xFA), RGB(0x80, 0x80, 0x80));
    dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    // A bitmap can't be deleted while it is selected into a context, so it has to come out before
    // the next change replaces it.
    memory.SelectObject(old);
    m_bChanged = FALSE;
  } else {
    CBitmap* old = memory.SelectObject(&m_bmpCache);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
  }
}

LRESULT CTKDatePickerControl::OnPrintClient(CDC* dc, UINT) {
  // Draws straight into the caller's context, leaving the cached bitmap and its changed mark
  // alone.
  if (dc && dc->GetSafeHdc()) Draw(dc);
  return 1;
}

void CTKDatePickerControl::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  AdjustLayout(CRect(0, 0, cx, cy));
}

// ---- mouse ---------------------------------------------------------------------------------------
void CTKDatePickerControl::StartRepeatTimer(UINT elapse) {
  if (!m_hWnd) return;
  m_nTimerID = SetTimer(TK_DATEPICKER_TIMERID, elapse);
}

void CTKDatePickerControl::KillRepeatTimer() {
  if (m_nTimerID && m_hWnd) KillTimer(m_nTimerID);
  m_nTimerID = 0;
}

void CTKDatePickerControl::CloseMonthList() {
  if (!m_pListControl) return;
  CTKDatePickerList* list = m_pListControl;
  // The member is cleared before the window is destroyed, so a message handled during the
  // destruction finds no list and can't delete it a second time.
  m_pListControl = nullptr;
  if (list->m_hWnd) list->DestroyWindow();
  delete list;
}

void CTKDatePickerControl::OnLButtonDown(UINT flags, CPoint point) {
  // The capture brings clicks from outside the pop-up here too; such a click dismisses it without
  // a choice.
  if (m_bIsModal && !m_rcLayout.PtInRect(point)) {
    EndModal(IDCANCEL);
    return;
  }
  if (!m_bIsModal) SetCapture();
  SetFocus();
  if (CTKDatePickerItemMonth* month = HitTestMonth(point)) month->OnLButtonDown(flags, point);
  // Remembered until the release: meanwhile UpdateButtonsState keeps this button highlighted, and
  // shows it pressed only while the mouse is over it.
  m_pButtonCaptured = m_arrButtons.HitTest(point);
  UpdateButtonsState(point.x, point.y);
  Default();
}

// The window class has CS_DBLCLKS, so Windows sends this in place of the second button-down.
// Treating it as a press keeps quick repeated clicks from being lost.
void CTKDatePickerControl::OnLButtonDblClk(UINT flags, CPoint point) {
  if (CTKDatePickerItemMonth* month = HitTestMonth(point)) month->OnLButtonDown(flags, point);
  m_pButtonCaptured = m_arrButtons.HitTest(point);
  UpdateButtonsState(point.x, point.y);
  Default();
}

void CTKDatePickerControl::ApplyDrag() {
  if (!IsValid(m_dtFirstClicked) || !IsValid(m_dtLastClicked)) return;
  // Whole days from the anchor to the end, half a second away from zero.
  double span = static_cast<double>(m_dtLastClicked - m_dtFirstClicked);
  // The cast below cuts off the fraction, so a difference of 2.9999999 days would count as 2. Half
  // a second more makes it 3, and the sign keeps dragging backwards symmetrical.
  span += span < 0 ? -0.5 / 86400.0 : 0.5 / 86400.0;
  const int n = static_cast<int>(span);
  // From the far end toward the anchor, so that the days nearest the anchor
  // win when the maximum cuts the range.
  for (int c = n;; c += (n > 0 ? -1 : 1)) {
    const COleDateTime day = AddDays(m_dtFirstClicked, c);
    // Each added day raises the count while the distance shrinks by one, so their sum stays within
    // the limit. With a maximum of 7, nothing selected and a drag of 9 days forward, offsets 9 to
    // 7 fail and 6 down to 0 are added, 7 days in all. Going outward from the anchor would stop
    // after 4.
    if (m_mouseMode == mouseDeselecting) m_pSelectedDays->RemoveDay(day);
    else if (IsSelected(day)) m_pSelectedDays->AddDay(day);
    if (c == 0) break;
  }
  RedrawControl(FALSE);
}

// Finishes whatever the press began: a pick from the month list, a drag over days or a button
// click. The selection is committed before listeners hear of it, and a modal pop-up may end here.
void CTKDatePickerControl::OnLButtonUp(UINT flags, CPoint point) {
  KillRepeatTimer();
  if (m_mouseMode == mouseTrackingHeaderList) {
    m_mouseMode = mouseNothing;
    // Read now, because CloseMonthList deletes the list.
    const int offset = m_pListControl ? m_pListControl->GetMonthOffset() : 0;
    CloseMonthList();
    if (offset < 0) ScrollLeft(-offset);
    else if (offset > 0) ScrollRight(offset);
  } else {
    if (CTKDatePickerItemMonth* month = HitTestMonth(point)) month->OnLButtonUp(flags, point);
    if (m_mouseMode == mouseSelecting || m_mouseMode == mouseDeselecting) {
      // The mouse mode must still be set here, since ApplyDrag and IsSelected use it to tell
      // selecting from deselecting.
      ApplyDrag();
      m_mouseMode = mouseNothing;
      SendEvent(TK_DPEVENT_SELCHANGED);
      SendNotification(TK_DPNOTIFY_SELCHANGED);
      OnSelectionDone();
    }
  }
  // A receiver of the notifications may have destroyed the window; the rest needs it.
  if (!m_hWnd) return;
  if (!m_bIsModal && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  // With no captured button, UpdateButtonsState takes one that is still pressed as released, and
  // clicks it if the mouse is over it.
  m_pButtonCaptured = nullptr;
  UpdateButtonsState(point.x, point.y);
  m_mouseMode = mouseNothing;
  Default();
}

void CTKDatePickerControl::OnMouseMove(UINT flags, CPoint point) {
  if (m_mouseMode == mouseTrackingHeaderList) {
    if (m_pListControl && m_pListControl->m_hWnd) {
      // The list doesn't get the mouse moves itself while the control holds the capture, so it is
      // repainted from here.
      m_pListControl->Invalidate(FALSE);
      m_pListControl->UpdateWindow();
    }
  } else if (CTKDatePickerItemMonth* month = HitTestMonth(point)) {
    month->OnMouseMove(flags, point);
  }
  UpdateButtonsState(point.x, point.y);
  Default();
  // A leave request is good for one WM_MOUSELEAVE only, so it is renewed with each move.
  TRACKMOUSEEVENT tme{};
  tme.cbSize = sizeof(tme);
  tme.dwFlags = TME_LEAVE;
  tme.hwndTrack = m_hWnd;
  ::TrackMouseEvent(&tme);
  SendEvent(TK_DPEVENT_MOUSEMOVE, MAKELONG(point.x, point.y), 0);
}

void CTKDatePickerControl::OnMouseLeave() {
  TRACKMOUSEEVENT tme{};
  tme.cbSize = sizeof(tme);
  tme.dwFlags = TME_CANCEL;
  tme.hwndTrack = m_hWnd;
  ::TrackMouseEvent(&tme);
  // This point lies outside the client area, so the buttons lose their highlight unless one is
  // captured.
  UpdateButtonsState(-1, -1);
}

// Brings the buttons in line with the mouse position. The captured button is pressed only while
// the mouse is inside it, so dragging off and releasing there does not click. A button that is
// pressed but no longer captured has just been released, and clicks if the mouse is inside.
void CTKDatePickerControl::UpdateButtonsState(int x, int y) {
  const CPoint pt(x, y);
  for (CTKDatePickerButton* b : m_arrButtons) {
    const BOOL inside = b->m_bVisible && b->m_rcButton.PtInRect(pt);
    if (b == m_pButtonCaptured) {
      if (b->m_bPressed != inside) {
        b->m_bPressed = inside;
        RedrawControl(FALSE);
      }
    } else if (b->m_bPressed) {
      b->m_bPressed = FALSE;
      // The pressed mark is already cleared, so if a receiver of the click causes another update,
      // the button doesn't click twice.
      if (inside) OnButtonClick(b->m_nID);
      RedrawControl(FALSE);
    }
    const BOOL hot = b == m_pButtonCaptured || (!m_pButtonCaptured && inside);
    if (hot != b->m_bHighlight) {
      b->m_bHighlight = hot;
      RedrawControl(FALSE);
    }
  }
}

// The click is announced before the selection changes. For Today and None the owner's answer
// changes nothing; for another id it is handed back and no selection is touched.
LRESULT CTKDatePickerControl::OnButtonClick(int id) {
  SendEvent(TK_DPEVENT_BUTTONCLICK, static_cast<WPARAM>(id));
  TK_NMHDR_DPBUTTON nm{};
  nm.nButton = id;
  const LRESULT result = SendNotification(TK_DPNOTIFY_BUTTONCLICK, &nm.hdr);
  if (id == TK_IDS_DATEPICKER_TODAY) {
    ClearFocus();
    // Emptied first, so that Select has room for today even when the maximum is 1.
    m_pSelectedDays->Clear();
    EnsureVisible(m_dtToday);
    Select(m_dtToday);
  } else if (id == TK_IDS_DATEPICKER_NONE) {
    ClearFocus();
    m_pSelectedDays->Clear();
  } else {
    return result;
  }
  RedrawControl(FALSE);
  SendEvent(TK_DPEVENT_SELCHANGED);
  SendNotification(TK_DPNOTIFY_SELCHANGED);
  OnSelectionDone();
  return TRUE;
}

void CTKDatePickerControl::ShowMonthList(CRect headerRect, const COleDateTime& month) {
  // The control, not the list, holds the capture, so the moves and the release arrive in
  // OnMouseMove and OnLButtonUp here, while the timer drives the list's own steps. The list
  // pointer and mouseTrackingHeaderList belong together: whoever ends one must end the other.
  CloseMonthList();
  if (!m_bIsModal) SetCapture();
  m_pListControl = new CTKDatePickerList(this, month);
  m_pListControl->Create(headerRect);
  StartRepeatTimer(133);
  m_mouseMode = mouseTrackingHeaderList;
}

void CTKDatePickerControl::OnCaptureChanged(CWnd*) {
  // No button release may follow once the capture is gone, so the repeat timer and the list have
  // to end here.
  KillRepeatTimer();
  if (m_mouseMode == mouseTrackingHeaderList) {
    m_mouseMode = mouseNothing;
    CloseMonthList();
  }
  m_pButtonCaptured = nullptr;
  // The pop-up lost its mouse to someone else: nothing was chosen.
  EndModal(IDCANCEL);
}

// The default handling releases the mouse capture, and OnCaptureChanged then does the cleaning up.
void CTKDatePickerControl::OnCancelMode() { Default(); }

void CTKDatePickerControl::OnTimer(UINT_PTR id) {
  if (id == TK_DATEPICKER_TIMERID) {
    // The timer repeats the scroll that the press began; a month delta of 0 counts as one month
    // per tick.
    const int step = m_nMonthDelta ? m_nMonthDelta : 1;
    if (m_mouseMode == mouseScrollingLeft) ScrollLeft(step);
    else if (m_mouseMode == mouseScrollingRight) ScrollRight(step);
    else if (m_mouseMode == mouseTrackingHeaderList && m_pListControl) m_pListControl->OnTimerStep();
  }
  Default();
}

void CTKDatePickerControl::OnTimeChange() {
  Default();
  m_dtToday = CTKCalendarLocale::GetCurrentDate();
  RedrawControl(FALSE);
}

void CTKDatePickerControl::OnSysColorChange() {
  // The metrics come before the layout, because the size of the months and buttons is measured
  // with them.
  m_pPaintManager->RefreshMetrics();
  AdjustLayout(m_rcLayout);
  RedrawControl(FALSE);
}

BOOL CTKDatePickerControl::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (hitTest == HTCLIENT) {
    const CPoint pt = GetCursorPosInClient(this);
    if (CTKDatePickerItemMonth* month = HitTestMonth(pt))
      if (month->OnSetCursor(pt)) return TRUE;
  }
  return static_cast<BOOL>(Default());
}

void CTKDatePickerControl::OnSetFocus(CWnd*) {
  Default();
  RedrawNow();
}

void CTKDatePickerControl::OnKillFocus(CWnd*) {
  Default();
  RedrawNow();
}

void CTKDatePickerControl::OnEnable(BOOL) { RedrawControl(FALSE); }

// Without this a dialog would use the arrow keys to move between its controls.
UINT CTKDatePickerControl::OnGetDlgCode() { return DLGC_WANTARROWS; }

void CTKDatePickerControl::OnDestroy() {
  // Ends a modal run whose window disappears, as GoModal would otherwise stay in its loop. The
  // result is not IDOK, so GoModal answers FALSE.
  EndModal(IDABORT);
  CWnd::OnDestroy();
}

// ---- keyboard ------------------------------------------------------------------------------------
void CTKDatePickerControl::EnsureFocusDay() {
  // Gives the keys a place to start: the first selected day, else the first month shown. The last
  // clicked day becomes the Shift anchor if it lies within the selection, so that keys can extend
  // a range begun with the mouse.
  if (IsValid(m_dtFocused)) return;
  COleDateTime lo, hi;
  const BOOL any = GetSelRange(lo, hi);
  if (any) m_dtFocused = lo;
  else m_dtFocused = m_arrMonthArray.empty() ? m_dtFirstMonth : m_arrMonthArray.front()->GetMonth();
  if (any && IsValid(m_dtFirstClicked) && DayOf(m_dtFirstClicked) >= DayOf(lo) && DayOf(m_dtFirstClicked) <= DayOf(hi))
    m_dtFSelBase = m_dtFirstClicked;
  else m_dtFSelBase = m_dtFocused;
}

// Moves the focus day and adapts the selection. Shift selects from the anchor to the focus and
// leaves the anchor where it was, so the range can grow and shrink. Ctrl moves the focus and the
// anchor only. Without either, the new day replaces the selection, unless the maximum is 0.
void CTKDatePickerControl::ApplyKeyboardMove(const COleDateTime& focus, BOOL shift, BOOL ctrl) {
  m_dtFocused = DateOfDay(CTKDatePickerDaysCollection::ClampToCalendar(DayOf(focus)));
  if (shift) {
    const int anchor = CTKDatePickerDaysCollection::ClampToCalendar(DayOf(m_dtFSelBase));
    int end = DayOf(m_dtFocused);
    if (m_nMaxSelectionDays == 0) {
      m_pSelectedDays->Clear();
      return;
    }
    // Only the selected range is cut, not the focus: with a maximum of 7, an anchor on day 10 and
    // the focus on day 20, the end becomes 10 + 6 = 16.
    if (m_nMaxSelectionDays > 0 && std::abs(end - anchor) + 1 > m_nMaxSelectionDays)
      end = anchor + (end > anchor ? 1 : -1) * (m_nMaxSelectionDays - 1);
    m_pSelectedDays->SelectRange(DateOfDay(anchor), DateOfDay(end));
    return;
  }
  if (!ctrl) {
    m_pSelectedDays->Clear();
    if (m_nMaxSelectionDays != 0) m_pSelectedDays->AddDay(m_dtFocused);
  }
  m_dtFSelBase = m_dtFocused;
}

void CTKDatePickerControl::MoveFocusBy(int days, BOOL shift, BOOL ctrl) {
  ApplyKeyboardMove(AddDays(m_dtFocused, days), shift, ctrl);
}

void CTKDatePickerControl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == 0) return;
  if (key == VK_RETURN || key == VK_ESCAPE) {
    if (m_bIsModal) {
      EndModal(key == VK_RETURN ? IDOK : IDCANCEL);
      return;
    }
    Default();
    return;
  }
  if (key != VK_SPACE && !CTKDrawHelpers::IsCursorKey(key)) {
    Default();
    return;
  }
  const BOOL shift = ::GetKeyState(VK_SHIFT) < 0;
  // Multi-selection mode acts as if Ctrl were held, so a plain arrow moves the focus without
  // losing the selected days.
  const BOOL ctrl = ::GetKeyState(VK_CONTROL) < 0 || m_bMultiSelectionMode;
  // May change the key to suit the window's direction, so it has to run before the switch.
  CTKDrawHelpers::MirrorArrowKey(this, &key);
  EnsureFocusDay();
  const COleDateTime focus = m_dtFocused;
  switch (key) {
    case VK_LEFT:
      MoveFocusBy(-1, shift, ctrl);
      break;
    case VK_RIGHT:
      MoveFocusBy(1, shift, ctrl);
      break;
    case VK_UP:
      MoveFocusBy(-7, shift, ctrl);
      break;
    case VK_DOWN:
      MoveFocusBy(7, shift, ctrl);
      break;
    case VK_PRIOR:
    case VK_NEXT: {
      // Page Up and Page Down move a month, or a year with Ctrl. They pass no modifiers on, so the
      // day reached replaces the selection.
      const int months = (ctrl ? 12 : 1) * (key == VK_PRIOR ? -1 : 1);
      ApplyKeyboardMove(AddMonthsKeepDay(focus, months), FALSE, FALSE);
      break;
    }
    case VK_HOME:
    case VK_END: {
      COleDateTime target;
      if (ctrl) {
        const int last = static_cast<int>(pv::DaysInMonth(focus.GetYear(), static_cast<unsigned>(focus.GetMonth())));
        target = COleDateTime(focus.GetYear(), focus.GetMonth(), key == VK_HOME ? 1 : std::min(31, last), 0, 0, 0);
      } else {
        // Days back to the start of the week. On a Wednesday (4) with Monday (2) as first day this
        // is 2: Home goes back 2 days, and End goes 6 - 2 = 4 days on, to Sunday.
        const int back = (focus.GetDayOfWeek() - m_nFirstDayOfWeek + 7) % 7;
        target = AddDays(focus, key == VK_HOME ? -back : 6 - back);
      }
      ApplyKeyboardMove(target, FALSE, FALSE);
      break;
    }
    case VK_SPACE:
      if (ctrl) {
        if (m_pSelectedDays->IsSelected(focus)) m_pSelectedDays->RemoveDay(focus);
        else if (m_nMaxSelectionDays == -1 || m_pSelectedDays->GetSelectedDaysCount() < m_nMaxSelectionDays)
          m_pSelectedDays->AddDay(focus);
      }
      break;
  }
  // The owner hears of the change; whatever it does meanwhile, the focus
  // and the keyboard anchor stay as the key left them.
  const COleDateTime savedFocus = m_dtFocused, savedAnchor = m_dtFSelBase;
  // While the count is above 0, redraw requests from the receivers only mark the control as
  // changed; RedrawNow below then paints once.
  ++m_nLockUpdateCount;
  SendEvent(TK_DPEVENT_SELCHANGED);
  SendNotification(TK_DPNOTIFY_SELCHANGED);
  m_dtFocused = savedFocus;
  m_dtFSelBase = savedAnchor;
  --m_nLockUpdateCount;
  EnsureFocusVisible();
  // Scrolling rebuilds the months, which clears the focus; a Shift range
  // crossing into another month keeps its anchor.
  m_dtFocused = savedFocus;
  m_dtFSelBase = savedAnchor;
  RedrawNow();
  Default();
}

#ifndef NDEBUG
// Answers the first broken rule as text, or an empty string when all hold. The focus day and the
// keyboard anchor may be unset, but a date with any other status must be a real calendar day.
std::string CTKDatePickerControl::CheckInvariants() const {
  if (!m_pSelectedDays) return "no selected-days collection";
  if (std::string problem = m_pSelectedDays->CheckInvariants(); !problem.empty()) return "selection: " + problem;
  auto realOrNull = [](const COleDateTime& d) {
    if (d.GetStatus() == COleDateTime::null) return true;
    return IsValid(d) && CTKDatePickerDaysCollection::IsCalendarDay(DayOf(d));
  };
  if (!realOrNull(m_dtFocused)) return "the focus day is no calendar day";
  if (!realOrNull(m_dtFSelBase)) return "the keyboard anchor is no calendar day";
  // ShowMonthList sets both; OnLButtonUp and OnCaptureChanged clear both.
  if ((m_mouseMode == mouseTrackingHeaderList) != (m_pListControl != nullptr))
    return "the month list and its mouse mode disagree";
  if (GetMonthCount() != m_nRows * m_nColumns) return "the grid does not hold rows x columns months";
  for (int i = 0; i < GetMonthCount(); ++i) {
    const COleDateTime month = m_arrMonthArray[static_cast<std::size_t>(i)]->GetMonth();
    if (!IsValid(month)) return "month " + std::to_string(i) + " is not a valid date";
    // The months must run on without gaps or repeats, across the rows as well, since
    // GetVisibleDays and GetMonthRange take the first and last item as the ends of the whole grid.
    if (i > 0 && MonthsBetween(month, m_arrMonthArray[static_cast<std::size_t>(i - 1)]->GetMonth()) != 1)
      return "month " + std::to_string(i) + " does not follow the month before it";
  }
  return {};
}
#endif
