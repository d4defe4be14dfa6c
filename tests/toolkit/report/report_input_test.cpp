// The report grid's interaction driven by scripted input on the fake clock:
// clicks and keys against the selection, the delayed edit, in-place editing
// with validation, the choice list, spin buttons, check boxes, in-cell
// buttons and hyperlinks.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/utf.h"
#include "platform/framework/afx.h"
#include "platform/window/test_input.h"
#include "tests/support/fixture_reset.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reporthyperlink.h"
#include "toolkit/report/reportinplacebutton.h"
#include "toolkit/report/reportinplaceedit.h"
#include "toolkit/report/reportinplacelist.h"
#include "toolkit/report/reportitemcontrols.h"
#include "toolkit/report/reportitemeditoptions.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportselectedrows.h"

namespace {

using pv::test::Button;

// A text item that refuses any text holding an 'x' and counts the offers.
class GuardedItem : public CTKReportRecordItemText {
 public:
  explicit GuardedItem(LPCTSTR text) : CTKReportRecordItemText(text) {}
  BOOL OnValidateEdit(TK_REPORTRECORDITEM_ARGS*, CString& text) override {
    // Counted before the check, so a refused text counts as an offer as well; the spin tests
    // compare this number.
    ++offers;
    return text.Find(u'x') < 0;
  }
  int offers = 0;
};

// One notification as the parent saw it. The pointers are only borrowed from the control and are
// compared by identity; those a code does not carry stay null.
struct Notice {
  int code;
  CTKReportRow* row;
  CTKReportRecordItem* item;
  // The link index the control reported, or -1 for the codes whose structure holds none. Index 0
  // is a real link, so 0 could not mark the absence.
  int link;
  void* extra;  // the in-cell control of -83
};

// The control's parent window, which stands in for the owner. It keeps a record of every WM_NOTIFY
// in order of arrival and can refuse a check box change or a key press, depending on the two
// flags. The tests count records by code or take the newest of a kind.
class Recorder : public CWnd {
 public:
  std::vector<Notice> notices;
  BOOL cancelChecking = FALSE;
  BOOL cancelKeys = FALSE;

  int Count(int code) const {
    int n = 0;
    for (const Notice& notice : notices) n += notice.code == code;
    return n;
  }
  // Searches from the newest record backwards and gives null when the code never came. The result
  // points into the vector, so it holds only until the next notification is added or the list is
  // cleared.
  const Notice* Last(int code) const {
    for (auto it = notices.rbegin(); it != notices.rend(); ++it)
      if (it->code == code) return &*it;
    return nullptr;
  }
  // Messages other than WM_NOTIFY go on to CWnd. For a notification, the code decides which
  // structure lParam points to, so the larger structures are read only under the codes listed for
  // them. A new code whose row or item matters to a test needs its own case here, otherwise only
  // its number is recorded.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_NOTIFY) return CWnd::WindowProc(message, wParam, lParam);
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // NMHDR holds the code unsigned while the report's codes are negative, such as -53 or -83,
    // hence the cast before comparing.
    const int code = static_cast<int>(hdr->code);
    Notice n{code, nullptr, nullptr, -1, nullptr};
    switch (code) {
      case TK_NM_REPORT_CLICK:
      case TK_NM_REPORT_CHECKED:
      case TK_NM_REPORT_HYPERLINK:
      case TK_NM_REPORT_VALUECHANGED:
      case TK_NM_REPORT_EDIT_CANCELED:
      case TK_NM_REPORT_BEGINEDIT:
      case TK_NM_REPORT_ITEMCHECKING: {
        auto* nm = reinterpret_cast<ReportItemNotify*>(lParam);
        n.row = nm->pRow;
        n.item = nm->pItem;
        n.link = nm->nHyperlink;
        // The refusal travels back in the sender's own structure, so it has to be written before
        // this call returns; the return value is 0 either way.
        if (code == TK_NM_REPORT_ITEMCHECKING && cancelChecking)
          reinterpret_cast<TK_NM_REPORTITEMCHECKING*>(lParam)->bCancel = TRUE;
        break;
      }
      // This code comes with a different structure, which names the item and the in-cell control
      // but is not read for a row or a link.
      case TK_NM_REPORT_ITEMBUTTONCLICK: {
        auto* nm = reinterpret_cast<TK_NM_REPORTITEMCONTROL*>(lParam);
        n.item = nm->pItem;
        n.extra = nm->pItemControl;
        break;
      }
      case TK_NM_REPORT_PREVIEWKEYDOWN:
        if (cancelKeys) reinterpret_cast<TK_NM_REPORTPREVIEWKEYDOWN*>(lParam)->bCancel = TRUE;
        break;
      default:
        break;
    }
    // Recorded even when the request was refused, so the count of the asking codes includes the
    // refusals.
    notices.push_back(n);
    return 0;
  }
};

// A control of three 150-wide columns and ten records under a Recorder parent, all on a fake
// clock. Rows are named by their captions, for example "r2 c1" for record 2, item 1, so a test can
// tell a record from the position it is shown at.
class ReportInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The simulated desktop is shared by the tests, so it is reset both before and after each one;
    // otherwise windows or input left behind could reach the next test.
    pvtest::ResetDesktop();
    pv::test::SetScreen(1280, 1024, 40);
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                                nullptr, nullptr));
    control = new CTKReportControl();
    ASSERT_TRUE(control->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 600, 400), &parent, 100));
    for (int i = 0; i < 3; i++) {
      CString caption;
      caption.Format(u"Column %d", i);
      control->AddColumn(new CTKReportColumn(i, caption, 150));
    }
    for (int r = 0; r < 10; r++) {
      auto* record = new CTKReportRecord();
      for (int i = 0; i < 3; i++) {
        CString text;
        text.Format(u"r%d c%d", r, i);
        // Only the middle column holds GuardedItem. The tests that cast an item to GuardedItem
        // rely on this and use column 1.
        if (i == 1) record->AddItem(new GuardedItem(text));
        else record->AddItem(new CTKReportRecordItemText(text));
      }
      control->AddRecord(record);
    }
    // Rows are built from the records, so this follows the last AddRecord. The test that adds an
    // eleventh record calls it again for the same reason.
    control->RebuildRows();
    control->AdjustScrollBars();
    // Laid out and painted once before any input, because the clicks are aimed at rectangles which
    // the layout provides.
    Paint();
    control->SetFocus();
    // Drains what creation, painting and focus have queued, so that a test begins with an idle
    // control.
    pv::test::PumpUntilIdle();
  }
  void TearDown() override {
    // The control goes first, while its parent window still exists; destroying the parent first
    // would take the child window with it and leave the object behind.
    delete control;
    control = nullptr;
    parent.DestroyWindow();
    pvtest::ResetDesktop();
  }
  // Layout first, then the redraw, and UpdateWindow to have the painting done before the call
  // returns. Tests that add a check box, an in-cell button or a link must call this before asking
  // for its rectangle.
  void Paint() {
    control->AdjustLayout();
    control->RedrawControl();
    control->UpdateWindow();
  }
  // The index is the position on display. After a sort Row(2) may show another record, so a test
  // that sorts keeps the record pointer instead.
  CTKReportRow* Row(int i) { return control->GetRows()->GetAt(i); }
  CTKReportColumn* Col(int i) { return control->GetColumns()->GetAt(i); }
  // Here col is the item's index within its record, whereas Col(i) goes by the column list. The
  // two agree as long as no test reorders the columns.
  CTKReportRecordItem* Item(int row, int col) { return Row(row)->GetRecord()->GetItem(col); }
  CRect Cell(int row, int col) { return Row(row)->GetItemRect(Item(row, col)); }
  CPoint Screen(CPoint client) {
    ::ClientToScreen(control->m_hWnd, &client);
    return client;
  }
  // A whole click on the centre of a cell, with the modifier keys held around it and let go in the
  // reverse order. Everything queued is handled before it returns.
  void ClickCell(int row, int col, BYTE modifiers = 0) {
    const CPoint pt = Screen(Cell(row, col).CenterPoint());
    if (modifiers & FCONTROL) pv::test::KeyDown(VK_CONTROL);
    if (modifiers & FSHIFT) pv::test::KeyDown(VK_SHIFT);
    pv::test::Click(pt.x, pt.y);
    if (modifiers & FSHIFT) pv::test::KeyUp(VK_SHIFT);
    if (modifiers & FCONTROL) pv::test::KeyUp(VK_CONTROL);
    // Handled before the clock moves, so the click is processed at the time it was made.
    pv::test::PumpUntilIdle();
    // Apart from the next click by more than the double-click time.
    pv::test::AdvanceAndPump(::GetDoubleClickTime() + 100);
  }
  std::vector<int> Selected() {
#ifndef NDEBUG
    // In debug builds each look at the selection also checks the control's own consistency; an
    // empty string means nothing was found wrong.
    EXPECT_EQ(control->CheckInvariants(), "");
#endif
    // Rows are visited by rising index, so the result is sorted whatever order the rows were
    // selected in, and the tests can compare it with a plain list.
    std::vector<int> v;
    for (int i = 0; i < control->GetRows()->GetCount(); i++)
      if (Row(i)->IsSelected()) v.push_back(i);
    return v;
  }
  // Opens the editor on a cell as F2 or a click would.
  void Edit(int row, int col) {
    // Whether an editor really opened is not checked here, since the read-only tests expect none.
    // A test that goes on to use the editor asserts IsEditMode() itself.
    TK_REPORTRECORDITEM_ARGS args(control, Row(row), Col(col));
    control->EditItem(&args);
    pv::test::PumpUntilIdle();
  }
  CString EditText() {
    CString text;
    control->GetInplaceEdit()->GetWindowText(text);
    return text;
  }

  // Declared before the parent, so the fake clock is in place when the window object is made and
  // outlives it when the members are destroyed in reverse order.
  pv::FakeClockScope clock;
  Recorder parent;
  CTKReportControl* control = nullptr;
};

// ---- selection by mouse and keys -------------------------------------------------------------------

TEST_F(ReportInputTest, ClicksWithCtrlAndShiftSelectAsTheModelSays) {
  ClickCell(2, 0);
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
  EXPECT_EQ(control->GetFocusedRow(), Row(2));
  ClickCell(5, 0, FCONTROL);
  EXPECT_EQ(Selected(), (std::vector<int>{2, 5}));
  ClickCell(5, 0, FCONTROL);  // a second Ctrl-click takes it out again
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
  // A plain click drops the old selection and becomes the fixed end of the range: with Shift, the
  // click on 6 then selects 3 to 6 and moves the focus to 6.
  ClickCell(3, 0);
  ClickCell(6, 0, FSHIFT);
  EXPECT_EQ(Selected(), (std::vector<int>{3, 4, 5, 6}));
  EXPECT_EQ(control->GetFocusedRow(), Row(6));
  ClickCell(1, 0);
  EXPECT_EQ(Selected(), (std::vector<int>{1}));
}

// A sort by a header click keeps the selection by record: the focused row
// the user took out of the selection with Ctrl+Space stays out of it.
TEST_F(ReportInputTest, HeaderSortKeepsTheFocusedRowTheUserDeselected) {
  // Looks the header rectangle up anew for each click and then lets more than the double-click
  // time pass, so two calls in a row count as two single clicks and reverse the sort order.
  auto clickHeader = [&](int col) {
    const CPoint pt = Screen(CRect(Col(col)->m_rcColumn).CenterPoint());
    pv::test::Click(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    pv::test::AdvanceAndPump(::GetDoubleClickTime() + 100);
  };
  // Turns row positions into first-column captions, because after a sort the same position shows
  // another record.
  auto names = [&](const std::vector<int>& rows) {
    std::vector<std::string> out;
    for (int i : rows) out.push_back(pv::Utf16ToUtf8(Item(i, 0)->GetCaption(nullptr).GetString()));
    return out;
  };
  ClickCell(2, 0);
  ClickCell(5, 0, FCONTROL);
  ASSERT_EQ(Selected(), (std::vector<int>{2, 5}));
  ASSERT_EQ(control->GetFocusedRow(), Row(5));
  // Takes the focused row 5 out of the selection but leaves the focus on it, which is the state
  // the sort has to preserve.
  pv::test::Chord(FCONTROL, VK_SPACE);
  pv::test::PumpUntilIdle();
  ASSERT_EQ(Selected(), (std::vector<int>{2}));
  // Remembered by record, as the row index will not survive the sort.
  CTKReportRecord* focused = control->GetFocusedRow()->GetRecord();

  // The records are already in ascending order, so this click moves nothing. The next one reverses
  // them: r9 comes to the top, r5 goes from row 5 to row 4 and r2 from row 2 to row 7.
  clickHeader(0);  // ascending
  clickHeader(0);  // descending: the rows move
  ASSERT_EQ(names({0}), std::vector<std::string>{"r9 c0"});
  EXPECT_EQ(control->GetFocusedRow()->GetRecord(), focused);
  EXPECT_EQ(names(Selected()), std::vector<std::string>{"r2 c0"});
  EXPECT_FALSE(control->GetFocusedRow()->IsSelected());

  // With nothing selected at all, the sort selects nothing either.
  pv::test::Chord(FCONTROL, VK_SPACE);  // the focused row back in
  // A plain click leaves the focused row as the only one selected, so that the next Ctrl+Space
  // empties the selection altogether.
  ClickCell(control->GetFocusedRow()->GetIndex(), 0);
  pv::test::Chord(FCONTROL, VK_SPACE);  // and out: the selection is empty
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(Selected().empty());
  clickHeader(1);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(control->GetFocusedRow()->GetRecord(), focused);
}

TEST_F(ReportInputTest, CtrlASelectsEveryRowOnce) {
  ClickCell(3, 0);
  // The first click may already have asked the owner, so only the requests made after this point
  // are counted.
  const int asked = parent.Count(TK_NM_REPORT_SELCHANGING);
  pv::test::Chord(FCONTROL, 'A');
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Ten adjoining rows must be kept as a single block, not as ten blocks of one row.
  EXPECT_EQ(control->GetSelectedRows()->GetBlocks().size(), 1u);
  // The owner is asked for each row (the focused one was selected already).
  EXPECT_EQ(parent.Count(TK_NM_REPORT_SELCHANGING) - asked, 10);
}

TEST_F(ReportInputTest, KeysMoveAndExtendTheSelection) {
  ClickCell(1, 0);
  pv::test::KeyPress(VK_DOWN);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(control->GetFocusedRow(), Row(2));
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
  // Row 2 stays the fixed end while the focus goes to 3 and then 4, so the Ctrl+Space below takes
  // out row 4 and leaves 2 and 3.
  pv::test::Chord(FSHIFT, VK_DOWN);
  pv::test::Chord(FSHIFT, VK_DOWN);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4}));
  // Ctrl+Space toggles the focused row.
  pv::test::Chord(FCONTROL, VK_SPACE);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Selected(), (std::vector<int>{2, 3}));
  pv::test::Chord(FCONTROL, 'A');
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Selected().size(), 10u);

  // Without multiple selection Ctrl+A changes nothing.
  control->SetMultipleSelection(FALSE);
  // The plain click brings the ten selected rows down to row 0 before Ctrl+A is tried again in
  // single selection.
  ClickCell(0, 0);
  pv::test::Chord(FCONTROL, 'A');
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Selected(), (std::vector<int>{0}));
}

TEST_F(ReportInputTest, AnOwnerThatCancelsThePreviewEatsTheKey) {
  ClickCell(1, 0);
  parent.notices.clear();
  // The message is built by hand so that the result of PreTranslateMessage can be seen: TRUE means
  // the key is used up and must not be dispatched, FALSE lets it go on to the window.
  MSG msg{control->m_hWnd, WM_KEYDOWN, VK_DOWN, 1, 0, {0, 0}};
  parent.cancelKeys = TRUE;
  EXPECT_TRUE(control->PreTranslateMessage(&msg));
  EXPECT_EQ(parent.Count(TK_NM_REPORT_PREVIEWKEYDOWN), 1);
  parent.cancelKeys = FALSE;
  EXPECT_FALSE(control->PreTranslateMessage(&msg));
  ::DispatchMessage(&msg);
  // Only the second, dispatched key moves the focus, from row 1 to row 2, and only that one is
  // reported as a key down.
  EXPECT_EQ(control->GetFocusedRow(), Row(2));
  EXPECT_EQ(parent.Count(TK_NM_REPORT_KEYDOWN), 1);
}

// ---- the delayed edit -------------------------------------------------------------------------------

TEST_F(ReportInputTest, ASecondClickOnTheFocusedCellEditsAfterTheDoubleClickTime) {
  control->SetAllowEdit(TRUE);
  // Of the three ways to open the editor only the delayed one is left on, so an open editor here
  // can come from nothing but the wait.
  control->m_bEditOnClick = FALSE;
  control->m_bEditOnDelayClick = TRUE;
  control->m_bEditOnDoubleClick = FALSE;
  ClickCell(3, 1);  // selects the row and remembers the cell
  EXPECT_FALSE(control->IsEditMode());
  // Clicked directly and not through ClickCell, whose wait of the double-click time plus 100 ms
  // would already run past the moment the editor opens.
  const CPoint pt = Screen(Cell(3, 1).CenterPoint());
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(control->IsEditMode());
  // The editor is due 50 ms after the double-click time. One millisecond before that it must still
  // be closed, and the single millisecond that follows opens it.
  pv::test::AdvanceAndPump(::GetDoubleClickTime() + 49);
  EXPECT_FALSE(control->IsEditMode());
  pv::test::AdvanceAndPump(1);
  ASSERT_TRUE(control->IsEditMode());
  EXPECT_EQ(control->GetInplaceEdit()->pItem, Item(3, 1));

  // A double click in between opens nothing.
  control->EditItem(nullptr);
  ClickCell(4, 1);
  const CPoint other = Screen(Cell(4, 1).CenterPoint());
  pv::test::DoubleClick(other.x, other.y);
  EXPECT_LT(pv::test::AdvanceAndPump(::GetDoubleClickTime() * 3), 1000);
  EXPECT_FALSE(control->IsEditMode());

  // A double click over the open editor settles (the pointer leaving the
  // control for the editor once).
  ClickCell(5, 1);
  const CPoint fifth = Screen(Cell(5, 1).CenterPoint());
  pv::test::Click(fifth.x, fifth.y);
  pv::test::AdvanceAndPump(::GetDoubleClickTime() + 50);
  ASSERT_TRUE(control->IsEditMode());
  pv::test::DoubleClick(fifth.x, fifth.y);
  EXPECT_LT(pv::test::PumpUntilIdle(), 1000);
}

// ---- in-place editing -------------------------------------------------------------------------------

TEST_F(ReportInputTest, EnterCommitsEscapeRestoresAndRejectedTextKeepsTheOldValue) {
  control->SetAllowEdit(TRUE);
  // Column 1 is filled with GuardedItem by the fixture, which makes this cast valid.
  auto* item = static_cast<GuardedItem*>(Item(2, 1));
  Edit(2, 1);
  ASSERT_TRUE(control->IsEditMode());
  EXPECT_EQ(parent.Count(TK_NM_REPORT_BEGINEDIT), 1);
  EXPECT_EQ(EditText(), CString(u"r2 c1"));
  // The typing goes to the end of the existing text, so "r2 c1" becomes "r2 c142" and is not
  // replaced by "42".
  pv::test::TypeText(u"42");
  pv::test::PumpUntilIdle();
  EXPECT_EQ(EditText(), CString(u"r2 c142"));
  pv::test::TypeText(u"x");  // refused while typing: the text stays, with a beep
  pv::test::PumpUntilIdle();
  EXPECT_EQ(EditText(), CString(u"r2 c142"));
  // Taking the beeps also empties the list, so the single beep expected at the end of this test is
  // a new one.
  EXPECT_EQ(pv::test::TakeBeeps().size(), 1u);
  pv::test::KeyPress(VK_RETURN);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(control->IsEditMode());
  EXPECT_EQ(item->GetCaption(Col(1)), CString(u"r2 c142"));
  EXPECT_EQ(parent.Count(TK_NM_REPORT_VALUECHANGED), 1);
  EXPECT_EQ(parent.Count(TK_NM_REPORT_EDIT_CANCELED), 0);

  // Escape: whatever was typed, the item keeps its text and hears -72.
  Edit(2, 1);
  pv::test::TypeText(u"99");
  pv::test::KeyPress(VK_ESCAPE);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(control->IsEditMode());
  EXPECT_EQ(item->GetCaption(Col(1)), CString(u"r2 c142"));
  EXPECT_EQ(parent.Count(TK_NM_REPORT_VALUECHANGED), 1);
  EXPECT_EQ(parent.Count(TK_NM_REPORT_EDIT_CANCELED), 1);

  // Text put in without typing is offered again when committed.
  Edit(2, 1);
  // Setting the window text avoids the check made for each typed character, which leaves the check
  // at the commit as the one that must refuse.
  control->GetInplaceEdit()->SetWindowText(u"bad x");
  control->EditItem(nullptr);
  EXPECT_EQ(item->GetCaption(Col(1)), CString(u"r2 c142"));
  EXPECT_EQ(parent.Count(TK_NM_REPORT_VALUECHANGED), 1);
  // A refusal at the commit is reported as a cancelled edit, which raises the count from Escape's
  // 1 to 2, while the count of changed values stays at 1.
  EXPECT_EQ(parent.Count(TK_NM_REPORT_EDIT_CANCELED), 2);
  EXPECT_EQ(pv::test::TakeBeeps().size(), 1u);
}

TEST_F(ReportInputTest, AReadOnlyColumnOrRecordOpensNoEditor) {
  control->SetAllowEdit(TRUE);
  // Permission is tried at three levels in turn: the column, the record and the whole control.
  // Each refused cell is allowed by the other two levels, so the refusal can be put down to one of
  // them.
  Col(0)->SetEditable(FALSE);
  Edit(1, 0);
  EXPECT_FALSE(control->IsEditMode());
  Row(1)->GetRecord()->SetEditable(FALSE);
  Edit(1, 2);
  EXPECT_FALSE(control->IsEditMode());
  // Another record in a column that is still editable: neither of the two bans above may spread to
  // it.
  Edit(2, 2);
  EXPECT_TRUE(control->IsEditMode());
  // Switched off while the editor on row 2 is open, so the last check also requires that this
  // editor is gone.
  control->SetAllowEdit(FALSE);
  Edit(3, 2);
  EXPECT_FALSE(control->IsEditMode());
}

TEST_F(ReportInputTest, NumberAndDateCellsKeepTheirValueForTextThatIsNone) {
  control->SetAllowEdit(TRUE);
  auto* record = new CTKReportRecord();
  auto* number = new CTKReportRecordItemNumber(12.5);
  number->SetFormatString(u"%g");
  COleDateTime date(2026, 12, 10, 0, 0, 0);
  auto* when = new CTKReportRecordItemDateTime(date);
  record->AddItem(number);
  // Fills column 1 so that the date falls in column 2; the cases below edit only columns 0 and 2.
  record->AddItem(new CTKReportRecordItemText(u"x"));
  record->AddItem(when);
  control->AddRecord(record);
  control->RebuildRows();
  Paint();
  // The new record was added last and nothing is sorted, so it is the last row, at index 10.
  const int row = control->GetRows()->GetCount() - 1;
  ASSERT_EQ(Row(row)->GetRecord(), record);
  // Throws away any earlier beeps, because each case below counts its own.
  pv::test::TakeBeeps();
  struct Case {
    int column;
    const char16_t* text;
    bool kept;
  };
  for (const Case& c :
       {Case{0, u"abc", true}, Case{0, u"-3.5", false}, Case{2, u"no date", true}, Case{2, u"2027-03-04", false}}) {
    // Read again for every case, since an accepted text changes the value the next case starts
    // from.
    const double numberBefore = number->GetValue();
    const DATE dateBefore = when->GetValue().m_dt;
    Edit(row, c.column);
    ASSERT_TRUE(control->IsEditMode());
    control->GetInplaceEdit()->SetWindowText(c.text);
    control->EditItem(nullptr);
    if (c.column == 0) {
      EXPECT_EQ(number->GetValue() == numberBefore, c.kept) << CString(c.text);
    } else {
      EXPECT_EQ(when->GetValue().m_dt == dateBefore, c.kept) << CString(c.text);
      // Even refused text such as "no date" must leave a valid date behind and not an invalid
      // status.
      EXPECT_EQ(when->GetValue().GetStatus(), COleDateTime::valid);
    }
    EXPECT_EQ(pv::test::TakeBeeps().size(), c.kept ? 1u : 0u) << CString(c.text);
  }
  // An exact comparison works here because -3.5 has an exact binary form.
  EXPECT_EQ(number->GetValue(), -3.5);
}

// ---- choices ----------------------------------------------------------------------------------------

class ReportChoiceTest : public ReportInputTest {
 protected:
  void SetUp() override {
    ReportInputTest::SetUp();
    control->SetAllowEdit(TRUE);
    CTKReportRecordItemEditOptions* options = Col(2)->GetEditOptions();
    options->m_bConstraintEdit = TRUE;
    // The order matters to the tests: "two" is choice 1, "one" is the first and "Countless" the
    // last. Two of the choices begin with 't', so typing that letter has something to step
    // between.
    for (LPCTSTR text : {u"one", u"two", u"three", u"Countless"}) options->AddConstraint(text, 0);
    combo = options->AddComboButton(TRUE);
    // Gives the item a value that is among the choices, so the list opens with it selected and the
    // keys have a place to start from.
    static_cast<CTKReportRecordItemText*>(Item(4, 2))->SetValue(u"two");
  }
  void PressCombo() {
    // The button must have a visible window, so an editor has to be opened on a cell of column 2
    // first. A failed assertion here leaves only this helper, not the calling test.
    ASSERT_TRUE(combo->m_hWnd && combo->IsWindowVisible());
    CRect rc;
    combo->GetWindowRect(&rc);
    pv::test::Click(rc.CenterPoint().x, rc.CenterPoint().y);
    pv::test::PumpUntilIdle();
  }
  CTKReportInplaceButton* combo = nullptr;
};

TEST_F(ReportChoiceTest, TheListPicksWithEnterAndEscapeLeavesTheValue) {
  Edit(4, 2);
  PressCombo();
  CTKReportInplaceList* list = control->GetInplaceList();
  ASSERT_TRUE(list->m_hWnd && list->IsWindowVisible());
  EXPECT_EQ(list->GetCount(), 4);
  EXPECT_EQ(list->GetCurSel(), 1);  // the item's own choice
  pv::test::KeyPress(VK_DOWN);
  pv::test::PumpUntilIdle();
  // Opening the list sends no selecting notice; the one counted comes from the Down key, which
  // moves from "two" to "three".
  EXPECT_EQ(parent.Count(TK_NM_REPORT_CONSTRAINT_SELECTING), 1);
  pv::test::KeyPress(VK_ESCAPE);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(list->m_hWnd);
  EXPECT_EQ(Item(4, 2)->GetCaption(Col(2)), CString(u"two"));
  EXPECT_EQ(parent.Count(TK_NM_REPORT_VALUECHANGED), 0);

  Edit(4, 2);
  PressCombo();
  // The same list object is used again. Its window was gone after Escape and has to be there once
  // more.
  ASSERT_TRUE(list->m_hWnd);
  pv::test::KeyPress(VK_DOWN);
  pv::test::KeyPress(VK_RETURN);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(list->m_hWnd);
  EXPECT_EQ(Item(4, 2)->GetCaption(Col(2)), CString(u"three"));
  EXPECT_EQ(parent.Count(TK_NM_REPORT_VALUECHANGED), 1);
}

TEST_F(ReportChoiceTest, KeysInTheEditStepThroughTheChoices) {
  Edit(4, 2);
  ASSERT_TRUE(control->IsEditMode());
  struct Step {
    // When this is not 0 the step presses the key and ignores ch.
    UINT key;  // a virtual key, or 0 for the character
    WCHAR ch;
    const char16_t* expected;
  };
  // Each step starts from the result of the one before, beginning at "two". A letter looks for the
  // next choice that starts with it and goes round past the end: 't' gives "three", then "two"
  // again. A letter without a match changes nothing. The arrow keys do not go round: Down stays on
  // "Countless" and Up stays on "one", while Page Up and Page Down jump to the two ends.
  const Step steps[] = {
      {0, u't', u"three"},  // after "two", cyclically
      {0, u't', u"two"},          {0, u'x', u"two"},     {VK_DOWN, 0, u"three"}, {VK_DOWN, 0, u"Countless"},
      {VK_DOWN, 0, u"Countless"}, {VK_PRIOR, 0, u"one"}, {VK_UP, 0, u"one"},     {VK_NEXT, 0, u"Countless"},
  };
  for (const Step& step : steps) {
    if (step.key) pv::test::KeyPress(step.key);
    else pv::test::Char(step.ch);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(EditText(), CString(step.expected)) << static_cast<int>(step.key) << " " << static_cast<int>(step.ch);
  }
  pv::test::KeyPress(VK_RETURN);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Item(4, 2)->GetCaption(Col(2)), CString(u"Countless"));
  // The nine steps altered only the text in the editor; the item changes once, when Enter commits.
  EXPECT_EQ(parent.Count(TK_NM_REPORT_VALUECHANGED), 1);
}

// ---- spin buttons -----------------------------------------------------------------------------------

class ReportSpinTest : public ReportInputTest {
 protected:
  void SetUp() override {
    ReportInputTest::SetUp();
    control->SetAllowEdit(TRUE);
    // Column 1 is used because its items count how often they are asked to validate.
    spin = Col(1)->GetEditOptions()->AddSpinButton(FALSE);
  }
  // Presses the upper (up) or lower half of the spin button.
  void Press(bool up) {
    // Aims two pixels inside the top or bottom edge, well within the wanted half. The mouse button
    // stays down, so the repeating goes on until Release() is called.
    CRect rc;
    spin->GetWindowRect(&rc);
    pv::test::MouseDown(Button::Left, rc.CenterPoint().x, up ? rc.top + 2 : rc.bottom - 2);
    pv::test::PumpUntilIdle();
  }
  void Release() {
    CRect rc;
    spin->GetWindowRect(&rc);
    // Let go over the upper half whichever half was pressed; the step was already made by the
    // press.
    pv::test::MouseUp(Button::Left, rc.CenterPoint().x, rc.top + 2);
    pv::test::PumpUntilIdle();
  }
  void EditWith(LPCTSTR text) {
    // The text is set and not typed, so no single characters are offered to the item on the way.
    Edit(2, 1);
    ASSERT_TRUE(control->IsEditMode());
    control->GetInplaceEdit()->SetWindowText(text);
  }
  CTKReportInplaceButton* spin = nullptr;
};

TEST_F(ReportSpinTest, StepsStopAtTheLimitsWithoutWrapping) {
  struct Case {
    int min, max, step;
    const char16_t* text;
    bool up;
    const char16_t* expected;
    int offers;  // times the item was asked to validate
  };
  // A step past a limit ends on the limit: 9 + 5 gives 10 and not 14, and 2147483000 + 1000 gives
  // 2147483647 without overflowing. When the value is already at the limit nothing changes and the
  // item is not asked, hence 0 offers. The twenty-digit text does not fit an int and ends at the
  // maximum 10, although the lower half is pressed.
  const Case cases[] = {
      {INT_MIN, INT_MAX, 1, u"2147483647", true, u"2147483647", 0},
      {INT_MIN, INT_MAX, 1, u"-2147483648", false, u"-2147483648", 0},
      {INT_MIN, INT_MAX, 1000, u"2147483000", true, u"2147483647", 1},
      {INT_MIN, INT_MAX, 1000, u"-2147483000", false, u"-2147483648", 1},
      {0, 10, 5, u"9", true, u"10", 1},
      {0, 10, 5, u"10", true, u"10", 0},
      {0, 10, 5, u"3", false, u"0", 1},
      {0, 10, 5, u"abc", true, u"5", 1},  // no number counts as 0
      {0, 10, 5, u"99999999999999999999", false, u"10", 1},
  };
  for (const Case& c : cases) {
    spin->SetSpinButtonMin(c.min);
    spin->SetSpinButtonMax(c.max);
    spin->SetSpinButtonStep(c.step);
    EditWith(c.text);
    auto* item = static_cast<GuardedItem*>(Item(2, 1));
    // Set back after the editor has been filled, so that only the offers caused by the press are
    // counted.
    item->offers = 0;
    Press(c.up);
    Release();
    EXPECT_EQ(EditText(), CString(c.expected)) << static_cast<const void*>(c.text);
    EXPECT_EQ(item->offers, c.offers) << CString(c.text);
    // Puts the fixture's own text back before committing. It holds no 'x', so the item accepts it
    // and the next case starts from the same state.
    control->GetInplaceEdit()->SetWindowText(u"r2 c1");
    control->EditItem(nullptr);
  }
}

TEST_F(ReportSpinTest, HoldingTheButtonRepeatsAndAccelerates) {
  EditWith(u"0");
  // The first step comes with the press itself, before any time has passed.
  Press(true);
  EXPECT_EQ(EditText(), CString(u"1"));
  // The first repeat comes after 500 ms, the later ones every 100 ms. The tick at 500 ms gives 2,
  // and eighteen more ticks of one step each give 20.
  pv::test::AdvanceAndPump(499);
  EXPECT_EQ(EditText(), CString(u"1"));
  pv::test::AdvanceAndPump(1);
  EXPECT_EQ(EditText(), CString(u"2"));
  for (int i = 0; i < 18; i++) pv::test::AdvanceAndPump(100);
  EXPECT_EQ(EditText(), CString(u"20"));
  pv::test::AdvanceAndPump(100);  // the twentieth tick steps by ten
  EXPECT_EQ(EditText(), CString(u"30"));
  Release();
  // Long enough for ten more ticks, so an unchanged text shows that the release ended the
  // repeating.
  pv::test::AdvanceAndPump(1000);
  EXPECT_EQ(EditText(), CString(u"30"));
}

// ---- check boxes ------------------------------------------------------------------------------------

TEST_F(ReportInputTest, ACheckBoxClickTogglesOnceAndNotifiesOnce) {
  CTKReportRecordItem* item = Item(3, 0);
  item->SetHasCheckbox(TRUE, TRUE);
  const CRect cell = Cell(3, 0);
  Paint();  // the painting places the box
  ASSERT_FALSE(CRect(item->GetCheckboxRect()).IsRectEmpty());
  const CPoint box = Screen(CRect(item->GetCheckboxRect()).CenterPoint());
  // The state starts at 0, and four clicks lead through 1, 2, 0 and back to 1, so state 1 is what
  // the rest of the test expects to stay. The wait after each click keeps the next from counting
  // as a double click.
  for (int expected : {1, 2, 0, 1}) {  // tri-state cycles
    pv::test::Click(box.x, box.y);
    pv::test::PumpUntilIdle();
    pv::test::AdvanceAndPump(1000);
    EXPECT_EQ(item->GetCheckedState(), expected);
  }
  EXPECT_EQ(parent.Count(TK_NM_REPORT_CHECKED), 4);
  EXPECT_EQ(parent.Count(TK_NM_REPORT_ITEMCHECKING), 4);
  EXPECT_EQ(parent.Last(TK_NM_REPORT_CHECKED)->item, item);

  // Pressed outside the box and released on it: no toggle.
  const CPoint outside = Screen(CPoint(cell.right - 5, cell.CenterPoint().y));
  // Presses near the right edge of the same cell, so only the place of the press differs from a
  // real click on the box.
  pv::test::MouseDown(Button::Left, outside.x, outside.y);
  pv::test::MouseUp(Button::Left, box.x, box.y);
  pv::test::PumpUntilIdle();
  pv::test::AdvanceAndPump(1000);
  EXPECT_EQ(item->GetCheckedState(), 1);
  EXPECT_EQ(parent.Count(TK_NM_REPORT_CHECKED), 4);

  // A refusing owner: nothing changes and -53 is not sent.
  parent.cancelChecking = TRUE;
  pv::test::Click(box.x, box.y);
  pv::test::PumpUntilIdle();
  pv::test::AdvanceAndPump(1000);
  EXPECT_EQ(item->GetCheckedState(), 1);
  EXPECT_EQ(parent.Count(TK_NM_REPORT_CHECKED), 4);
  parent.cancelChecking = FALSE;

  // Toggling switched off: the state stays, the click is still reported.
  control->m_bCheckboxToggleOnClick = FALSE;
  pv::test::Click(box.x, box.y);
  pv::test::PumpUntilIdle();
  pv::test::AdvanceAndPump(1000);
  EXPECT_EQ(item->GetCheckedState(), 1);
  // The fifth notice comes without a change of state, which leaves it to the owner to set a new
  // one.
  EXPECT_EQ(parent.Count(TK_NM_REPORT_CHECKED), 5);
}

TEST_F(ReportInputTest, TheSpaceBarTogglesTheFocusedCellsCheckBox) {
  // With sub-item focus on, the click gives the focus to a column as well as to a row, and so the
  // space bar has one cell to act on.
  control->FocusSubItems(TRUE);
  control->SetAllowEdit(TRUE);
  CTKReportRecordItem* item = Item(2, 0);
  item->SetHasCheckbox(TRUE);
  ClickCell(2, 0);
  // The click may have opened an editor, as editing is allowed. It is closed and the focus
  // returned to the control, otherwise the space would be typed into the edit.
  control->EditItem(nullptr);
  control->SetFocus();
  ASSERT_EQ(control->GetFocusedColumn(), Col(0));
  const int before = parent.Count(TK_NM_REPORT_CHECKED);
  pv::test::Char(u' ');
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(item->IsChecked());
  EXPECT_EQ(parent.Count(TK_NM_REPORT_CHECKED), before + 1);
}

// ---- in-cell buttons --------------------------------------------------------------------------------

TEST_F(ReportInputTest, AnInCellButtonReportsAClickReleasedOnIt) {
  CTKReportRecordItem* item = Item(5, 2);
  CTKReportRecordItemControl* button = item->GetItemControls()->AddControl(1);
  ASSERT_NE(button, nullptr);
  // The height of 0 makes the button as high as its cell, and alignment 2 puts it at the right
  // edge, as the rectangle checked below shows.
  button->SetSize(CSize(35, 0));
  button->SetAlignment(2);
  const CRect cell = Cell(5, 2);
  Paint();  // the painting lays the button out
  EXPECT_EQ(CRect(button->GetRect()), CRect(cell.right - 35, cell.top, cell.right, cell.bottom));
  const CPoint on = Screen(CRect(button->GetRect()).CenterPoint());

  pv::test::MouseDown(Button::Left, on.x, on.y);
  pv::test::PumpUntilIdle();
  // In this test state 3 is the pressed button, 1 the normal one and 4 the disabled one.
  EXPECT_EQ(button->m_nState, 3);
  pv::test::MouseUp(Button::Left, on.x, on.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(button->m_nState, 1);
  ASSERT_EQ(parent.Count(TK_NM_REPORT_ITEMBUTTONCLICK), 1);
  EXPECT_EQ(parent.Last(TK_NM_REPORT_ITEMBUTTONCLICK)->extra, button);
  EXPECT_EQ(parent.Last(TK_NM_REPORT_ITEMBUTTONCLICK)->item, item);
  pv::test::AdvanceAndPump(1000);

  // Dragged off before the release: nothing sent, back to normal.
  pv::test::MouseDown(Button::Left, on.x, on.y);
  // A hundred pixels further down is outside the button, so the release no longer belongs to it.
  pv::test::MouseMove(on.x, on.y + 100);
  pv::test::MouseUp(Button::Left, on.x, on.y + 100);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(button->m_nState, 1);
  EXPECT_EQ(parent.Count(TK_NM_REPORT_ITEMBUTTONCLICK), 1);
  pv::test::AdvanceAndPump(1000);

  // A disabled button neither pushes nor sends.
  button->SetEnable(FALSE);
  pv::test::MouseDown(Button::Left, on.x, on.y);
  pv::test::PumpUntilIdle();
  EXPECT_NE(button->m_nState, 3);
  pv::test::MouseUp(Button::Left, on.x, on.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(button->m_nState, 4);
  EXPECT_EQ(parent.Count(TK_NM_REPORT_ITEMBUTTONCLICK), 1);
}

// ---- hyperlinks -------------------------------------------------------------------------------------

TEST_F(ReportInputTest, AHyperlinkClickNotifiesWithTheLinkUnderThePointer) {
  auto* item = static_cast<CTKReportRecordItemText*>(Item(6, 0));
  item->SetValue(u"aaaaa bbbbb ccccc");
  const CRect cell = Cell(6, 0);
  // The links start at characters 0, 6 and 12 and are 5 long, so each covers one of the three
  // words and leaves out the spaces.
  for (int i = 0; i < 3; i++) item->AddHyperlink(new CTKReportHyperlink(i * 6, 5));
  Paint();  // the painting records where each link went
  for (int i = 0; i < 3; i++) ASSERT_FALSE(CRect(item->GetHyperlinkAt(i)->m_rcHyperSpot).IsRectEmpty()) << i;
  // Not in rising order, so a reported index that merely counted the clicks would not pass.
  for (int target : {1, 2, 0}) {
    const CPoint pt = Screen(CRect(item->GetHyperlinkAt(target)->m_rcHyperSpot).CenterPoint());
    pv::test::Click(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    pv::test::AdvanceAndPump(1000);
    // Fetched again in each round, because the list of notices has grown since and may have moved.
    const Notice* notice = parent.Last(TK_NM_REPORT_HYPERLINK);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->link, target);
    EXPECT_EQ(notice->item, item);
    EXPECT_EQ(notice->row, Row(6));
  }
  EXPECT_EQ(parent.Count(TK_NM_REPORT_HYPERLINK), 3);
  // After the links: a click, but no link.
  const CPoint gap = Screen(CPoint(CRect(item->GetHyperlinkAt(2)->m_rcHyperSpot).right + 20, cell.CenterPoint().y));
  pv::test::Click(gap.x, gap.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(parent.Count(TK_NM_REPORT_HYPERLINK), 3);
}

// ---- accessibility ----------------------------------------------------------------------------------

TEST_F(ReportInputTest, AccessibleAnswersCountTheHeaderAndTheRows) {
  LONG count = 0;
  ASSERT_EQ(control->GetAccessibleChildCount(&count), S_OK);
  // One for the header and one for each of the ten rows.
  EXPECT_EQ(count, 11);
  VARIANT self;
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  ASSERT_EQ(control->GetAccessibleName(self, &name), S_OK);
  EXPECT_EQ(CString(name), CString(u"Report"));
  ::SysFreeString(name);
  VARIANT role;
  ASSERT_EQ(control->GetAccessibleRole(self, &role), S_OK);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_TABLE);
  VARIANT child;
  child.vt = VT_I4;
  // Child numbers start at 1 with the header, so body row r is child r + 2.
  child.lVal = 4;  // body row 2
  IDispatch* dispatch = nullptr;
  ASSERT_EQ(control->GetAccessibleChild(child, &dispatch), S_OK);
  EXPECT_EQ(dispatch, Row(2)->GetAccessibleInterface());
  // Gives back the reference that came with the child. The interface got from the row in the line
  // above is only compared and needs no release.
  dispatch->Release();
  LONG x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(control->AccessibleLocation(&x, &y, &w, &h, child), S_OK);
  // The row's rectangle is in client coordinates, while the answer gives a screen position with a
  // width and height, so both are brought to screen corners before comparing.
  CRect rc(Row(2)->GetRect());
  control->ClientToScreen(&rc);
  EXPECT_EQ(CRect(x, y, x + w, y + h), rc);
}

// A row's accessible part is made on the first request and answers as the
// row: name, role and place through the interface, references on the row.
TEST_F(ReportInputTest, ARowsAccessiblePartIsMadeWhenAskedAndAnswersAsTheRow) {
  CTKReportRow* row = Row(3);
  // Has to come before any call for the interface, since the first such call makes the part.
  EXPECT_EQ(row->m_pAccessible, nullptr) << "a row no client asked about holds no accessible part";
  IAccessible* acc = row->GetAccessibleInterface();
  ASSERT_NE(acc, nullptr);
  EXPECT_EQ(row->GetAccessibleInterface(), acc) << "one part per row";
  VARIANT self;
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT cell;
  cell.vt = VT_I4;
  // Within a row the children are its cells, counted from 1, so this one is the item at index 0.
  cell.lVal = 1;
  struct NameCase {
    VARIANT child;
    CString expected;
  };
  const NameCase names[] = {{self, u"Report Row"}, {cell, row->GetRecord()->GetItem(0)->GetCaption(nullptr)}};
  for (const NameCase& c : names) {
    BSTR name = nullptr;
    ASSERT_EQ(acc->get_accName(c.child, &name), S_OK);
    EXPECT_EQ(CString(name), c.expected) << "child " << c.child.lVal;
    ::SysFreeString(name);
  }
  // Makes sure the cell's name was compared with a real caption, as two empty strings would also
  // be equal.
  EXPECT_FALSE(names[1].expected.IsEmpty());
  VARIANT role;
  ASSERT_EQ(acc->get_accRole(self, &role), S_OK);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_ROW);
  LONG x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(acc->accLocation(&x, &y, &w, &h, self), S_OK);
  CRect rc(row->GetRect());
  control->ClientToScreen(&rc);
  EXPECT_EQ(CRect(x, y, x + w, y + h), rc);
  // The starting count depends on who holds the row at the moment, so only the change by one is
  // checked, up and then back down.
  const LONG before = row->m_dwRef;
  acc->AddRef();
  EXPECT_EQ(row->m_dwRef, before + 1) << "the part's references are the row's";
  acc->Release();
  EXPECT_EQ(row->m_dwRef, before);
}

}  // namespace
