// The count form: items of a period listed and summed in double precision,
// the exclude check box and the delete button, and the double click that
// opens the task under its own work.
#include "app/views/financial.h"

#include <set>
#include <sstream>
#include <typeinfo>

#include "app/views/financialrecord.h"
#include "app/views/forms.h"
#include "app/resource.h"
#include "platform/system/processmemory.h"
#include "platform/window/test_input.h"
#include "toolkit/common/refptr.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportitemcontrols.h"
#include "toolkit/report/reportselectedrows.h"
#include "toolkit/report/reportslotpool.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecords.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportrows.h"
#include "views_fixture.h"

namespace {

using viewstest::Narrow;

class CountFormTest : public viewstest::ViewsTest {
 protected:
  void SetUp() override {
    Start();
    work_ = AddWork(u"Shop", 1);
    day_ = AddTask(work_, u"Market", 1, COleDateTime(2012, 3, 5, 0, 0, 0));
    late_ = AddTask(work_, u"Late", 1, COleDateTime(2012, 3, 6, 10, 0, 0));
    Row(1, u"apples", 120.75, 0, day_);
    Row(2, u"100% juice", 0, 30.5, day_);
    Row(3, u"bags", 0, 2, late_);
    app_.OnOpenCount();
    CMDIChildWnd* child = Frame().MDIGetActive();
    view_ = child ? dynamic_cast<CFinancialView*>(child->GetActiveView()) : nullptr;
    ASSERT_NE(view_, nullptr);
  }
  void Row(int fiid, const char16_t* item, double income, double expenditure, int taid) {
    ASSERT_TRUE(
        Store().ExecuteSql(u"insert into financial (fiid,Item,income,expenditure,remarks,taid) values (?,?,?,?,'',?)",
                           {_variant_t(static_cast<long>(fiid)), CDataStore::TextValue(item), _variant_t(income),
                            _variant_t(expenditure), _variant_t(static_cast<long>(taid))}));
  }
  void Period(const COleDateTime& start, const COleDateTime& end, const char16_t* keyword) {
    view_->m_start = start;
    view_->m_end = end;
    view_->m_strKeyword = keyword;
    view_->UpdateData(FALSE);
  }
  int Rows() { return view_->m_wndItems.GetBodyRows()->GetCount(); }
  void SelectFirstRow() { view_->m_wndItems.GetSelectedRows()->Select(view_->m_wndItems.GetBodyRows()->GetAt(0)); }
  // A double click on the grid, as its notification reaches the form.
  void DoubleClick() {
    NMHDR hdr{};
    LRESULT result = 0;
    view_->OnItemDblClk(&hdr, &result);
  }
  // The form's window fills the desktop, no part of the grid clipped, and
  // the grid is painted (its cells' controls laid out).
  void ShowGridWhole() {
    CFileReportControl& grid = view_->m_wndItems;
    Frame().ShowWindow(SW_MAXIMIZE);
    grid.GetParentFrame()->ShowWindow(SW_MAXIMIZE);
    pv::test::PumpUntilIdle();
    grid.AdjustLayout();
    grid.RedrawControl();
    grid.UpdateWindow();
    pv::test::PumpUntilIdle();
  }
  CTKReportRecord* RecordAt(int i) { return view_->m_wndItems.GetBodyRows()->GetAt(i)->GetRecord(); }
  // A row's delete button as painted (laid out 35 pixels wide, its face on
  // screen) clicked where a user would.
  void ClickDeleteButton(CTKReportRecordItemControl* button) {
    CFileReportControl& grid = view_->m_wndItems;
    const CRect rc(button->GetRect());
    ASSERT_FALSE(rc.IsRectEmpty()) << "the painting lays the button out";
    EXPECT_EQ(rc.Width(), 35);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
    EXPECT_EQ(pv::test::WindowPixel(grid.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y) & 0xFFFFFF, face);
    CPoint pt = rc.CenterPoint();
    grid.ClientToScreen(&pt);
    // The form's group box lies over the grid; the click goes through it.
    EXPECT_EQ(::WindowFromPoint(pt), grid.m_hWnd);
    pv::test::Click(pt.x, pt.y);
    pv::test::PumpUntilIdle();
  }
  std::string Shown(int id) {
    CString text;
    view_->GetDlgItemText(id, text);
    return Narrow(text);
  }
  int work_ = 0, day_ = 0, late_ = 0;
  CFinancialView* view_ = nullptr;
};

TEST_F(CountFormTest, SearchSumsInDoubleAndShowsWholeNumbers) {
  Period(COleDateTime(2012, 3, 5, 8, 0, 0), COleDateTime(2012, 3, 6, 8, 0, 0), u"");
  view_->OnSearch();
  // The task at 10:00 on the end day is not in the period.
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Narrow(RecordAt(0)->GetItem(1)->GetCaption(nullptr)), "121");
  EXPECT_DOUBLE_EQ(view_->m_dIncome, 120.75);
  EXPECT_DOUBLE_EQ(view_->m_dExpenditure, 30.5);
  EXPECT_FLOAT_EQ(view_->m_fTotal, 90.25f);
  EXPECT_EQ(Shown(1039), "120.75");
  EXPECT_EQ(Shown(1041), "90.25");
  EXPECT_EQ(RecordAt(0)->GetItem(5)->GetItemControls()->GetCount(), 1);

  // Exclude toggles the row out of the sums and back.
  CTKReportRecordItem* exclude = RecordAt(0)->GetItem(4);
  ReportItemNotify notify{};
  notify.pItem = exclude;
  LRESULT result = 0;
  exclude->SetChecked(TRUE);
  view_->OnExcludeChecked(&notify.hdr, &result);
  EXPECT_DOUBLE_EQ(view_->m_dIncome, 0);
  EXPECT_EQ(Shown(1041), "-30.5");
  exclude->SetChecked(FALSE);
  view_->OnExcludeChecked(&notify.hdr, &result);
  EXPECT_DOUBLE_EQ(view_->m_dIncome, 120.75);

  // A keyword is matched literally; Add appends and lists items twice.
  Period(COleDateTime(2012, 3, 5, 0, 0, 0), COleDateTime(2012, 3, 7, 0, 0, 0), u"100%");
  view_->OnAdd();
  ASSERT_EQ(Rows(), 3);
  EXPECT_DOUBLE_EQ(view_->m_dExpenditure, 61);
  EXPECT_EQ(static_cast<CTKReportRecordItemNumber*>(RecordAt(2)->GetItem(7))->GetValue(), 2);

  Period(COleDateTime(2012, 3, 5, 0, 0, 0), COleDateTime(2012, 3, 7, 0, 0, 0), u"");
  view_->OnSearch();
  EXPECT_EQ(Rows(), 3) << "Search starts a new list";
  view_->OnClear();
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(Shown(1039), "0");
  viewstest::RawDb raw(folder_.Database());
  EXPECT_EQ(raw.One("select count(*) from financial"), "3") << "the form never deletes";
}

TEST_F(CountFormTest, SumsDoNotLoseUnitsASingleWould) {
  const int big = AddTask(work_, u"Big", 1, COleDateTime(2012, 4, 1, 0, 0, 0));
  Row(10, u"large", 16777216, 0, big);  // 2^24: a single's last whole step
  Row(11, u"small", 1, 0, big);
  Period(COleDateTime(2012, 4, 1, 0, 0, 0), COleDateTime(2012, 4, 1, 0, 0, 0), u"");
  view_->OnSearch();
  ASSERT_EQ(Rows(), 2);
  EXPECT_DOUBLE_EQ(view_->m_dIncome, 16777217.0);
}

TEST_F(CountFormTest, ExcludeSortsUncheckedFirst) {
  CFinancialExcludeItemCheck on(TRUE), off(FALSE);
  EXPECT_GT(on.Compare(nullptr, &off), 0);
  EXPECT_LT(off.Compare(nullptr, &on), 0);
  // No text is edited beside the box.
  EXPECT_FALSE(on.GetEditTextWithCheckbox());
}

// The exclude box as a user ticks it: a click on the box or Space on the
// focused row leaves the row out of the sums at once, and the same again
// counts it back; the list and the database stay as they were.
TEST_F(CountFormTest, ExcludeTicksByClickAndSpaceAndTheSumsFollowAtOnce) {
  Period(COleDateTime(2012, 3, 5, 0, 0, 0), COleDateTime(2012, 3, 5, 0, 0, 0), u"");
  view_->OnSearch();
  ASSERT_EQ(Rows(), 2);
  CFileReportControl& grid = view_->m_wndItems;
  ShowGridWhole();
  const int apples = Narrow(RecordAt(0)->GetItem(0)->GetCaption(nullptr)) == "apples" ? 0 : 1;
  CTKReportRecordItem* box = RecordAt(apples)->GetItem(4);
  const CRect glyph(box->GetCheckboxRect());
  ASSERT_FALSE(glyph.IsRectEmpty()) << "the painting lays the box out";
  CPoint at = glyph.CenterPoint();
  grid.ClientToScreen(&at);
  ASSERT_EQ(::WindowFromPoint(at), grid.m_hWnd);
  struct Step {
    const char* how;
    bool checked;
    const char* income;
    const char* total;
  };
  const Step steps[] = {{"click", true, "0", "-30.5"},
                        {"click", false, "120.75", "90.25"},
                        {"space", true, "0", "-30.5"},
                        {"space", false, "120.75", "90.25"}};
  int clicks = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.how);
    if (std::string(step.how) == "click") {
      // Two clicks a few pixels apart inside the box: two clicks, not one
      // double click.
      const int x = at.x + (clicks++ % 2 ? 3 : -3);
      pv::test::MouseMove(x, at.y);
      pv::test::Click(x, at.y);
    } else {
      ASSERT_EQ(grid.GetFocusedRow(), grid.GetBodyRows()->GetAt(apples));
      grid.SetFocus();
      pv::test::KeyPress(VK_SPACE);
    }
    pv::test::PumpUntilIdle();
    EXPECT_EQ(box->IsChecked() != FALSE, step.checked);
    EXPECT_EQ(Shown(1039), step.income);
    EXPECT_EQ(Shown(1040), "30.5");
    EXPECT_EQ(Shown(1041), step.total);
  }
  EXPECT_EQ(Rows(), 2);
  viewstest::RawDb raw(folder_.Database());
  EXPECT_EQ(raw.One("select count(*) from financial"), "3");
}

TEST_F(CountFormTest, DoubleClickOpensTheTaskUnderItsOwnWork) {
  const int other = AddWork(u"v1.2 plan", 1);
  RefillWorkTree();
  RefillDateTree();
  Frame().SetCurrentWorkId(other);
  Frame().SetCurrentWorkText(u"v1.2 plan");
  Period(COleDateTime(2012, 3, 5, 0, 0, 0), COleDateTime(2012, 3, 5, 0, 0, 0), u"apples");
  view_->OnSearch();
  ASSERT_EQ(Rows(), 1);
  SelectFirstRow();
  DoubleClick();
  EXPECT_EQ(Frame().RecordId(), day_);
  EXPECT_EQ(Frame().CurrentWorkId(), work_);
  EXPECT_EQ(Narrow(Frame().CurrentWorkText()), "Shop");
  EXPECT_FALSE(Frame().OpeningTask());
}

// A row double-clicked while another program holds the database's lock:
// the store's one box says why, and no form comes up to be refused and
// told again. Once the lock is gone the same double click opens the task.
TEST_F(CountFormTest, ADoubleClickUnderAnotherProgramsLockIsToldOnceAndOpensNothing) {
  Period(COleDateTime(2012, 3, 5, 0, 0, 0), COleDateTime(2012, 3, 5, 0, 0, 0), u"apples");
  view_->OnSearch();
  ASSERT_EQ(Rows(), 1);
  SelectFirstRow();
  boxes_.Clear();
  {
    storetest::LockingProcess other(folder_.Database(), 60000, "BEGIN EXCLUSIVE");
    DoubleClick();
    other.End();
  }
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  const std::string told = pv::Utf16ToUtf8(boxes_.Last().text);
  EXPECT_NE(told.find("locked by another process"), std::string::npos) << told;
  EXPECT_EQ(Documents(u"Completed"), 0);
  EXPECT_FALSE(Frame().OpeningTask());

  boxes_.Clear();
  DoubleClick();
  EXPECT_TRUE(boxes_.Shown().empty());
  EXPECT_EQ(Documents(u"Completed"), 1);
  EXPECT_EQ(Frame().CurrentWorkId(), work_);
}

TEST_F(CountFormTest, TheDeleteButtonOfARowRemovesItByAClick) {
  Period(COleDateTime(2012, 3, 5, 0, 0, 0), COleDateTime(2012, 3, 7, 0, 0, 0), u"");
  view_->OnSearch();
  ASSERT_EQ(Rows(), 3);
  ShowGridWhole();
  CTKReportRecord* second = RecordAt(1);
  const double income = static_cast<CTKReportRecordItemNumber*>(second->GetItem(1))->GetValue();
  const double expenditure = static_cast<CTKReportRecordItemNumber*>(second->GetItem(2))->GetValue();
  const double total = view_->m_dIncome - view_->m_dExpenditure;
  ClickDeleteButton(second->GetItem(5)->GetItemControls()->GetAt(0));
  ASSERT_EQ(Rows(), 2);
  EXPECT_DOUBLE_EQ(view_->m_dIncome - view_->m_dExpenditure, total - income + expenditure);
}

// A long list: the rows on screen show their delete buttons, the rows
// below hold none until they are scrolled into view, and then the button
// shows and removes its row as on the first screen.
TEST_F(CountFormTest, RowsBelowTheScreenGetTheirDeleteButtonWhenScrolledTo) {
  for (int i = 0; i < 80; ++i) Row(100 + i, u"extra", 1, 0, day_);
  Period(COleDateTime(2012, 3, 5, 0, 0, 0), COleDateTime(2012, 3, 7, 0, 0, 0), u"");
  view_->OnSearch();
  ASSERT_EQ(Rows(), 83);
  CFileReportControl& grid = view_->m_wndItems;
  ShowGridWhole();
  CTKReportRecordItem* first = RecordAt(0)->GetItem(5);
  CTKReportRecordItem* last = RecordAt(82)->GetItem(5);
  ASSERT_NE(first->m_pExtra, nullptr) << "a row on screen shows its button";
  EXPECT_EQ(first->m_pExtra->pItemControls->GetSize(), 1);
  EXPECT_EQ(last->m_pExtra, nullptr) << "a row never shown holds no button";
  grid.EnsureVisible(grid.GetBodyRows()->GetAt(82));
  grid.RedrawControl();
  grid.UpdateWindow();
  pv::test::PumpUntilIdle();
  ASSERT_NE(last->m_pExtra, nullptr) << "drawn, the row has made its button";
  const double total = view_->m_dIncome - view_->m_dExpenditure;
  const double income = static_cast<CTKReportRecordItemNumber*>(RecordAt(82)->GetItem(1))->GetValue();
  ClickDeleteButton(last->m_pExtra->pItemControls->GetAt(0));
  ASSERT_EQ(Rows(), 82);
  EXPECT_DOUBLE_EQ(view_->m_dIncome - view_->m_dExpenditure, total - income);
}

// A long list holds items only for the rows drawn: a row never shown holds
// its record, its row and its two texts, and the sums are read without
// making the items. Slots of the grid's pool are what the objects take.
TEST_F(CountFormTest, ALongListHoldsItemsOnlyForTheRowsDrawn) {
  constexpr int kExtra = 600;
  for (int i = 0; i < kExtra; ++i) Row(100 + i, u"extra item", i, 1, day_);
  Period(COleDateTime(2012, 3, 5, 0, 0, 0), COleDateTime(2012, 3, 7, 0, 0, 0), u"");
  ShowGridWhole();
  const std::size_t before = TKReportSlotStatistics().nSlots;
  view_->OnSearch();
  ShowGridWhole();
  ASSERT_EQ(Rows(), kExtra + 3);
  const double slotsPerRow = static_cast<double>(TKReportSlotStatistics().nSlots - before) / Rows();
  // A row, its record and two texts: 4; every item made would add 8.
  EXPECT_LT(slotsPerRow, 5.0);
  EXPECT_DOUBLE_EQ(view_->m_dIncome, 120.75 + (kExtra - 1) * kExtra / 2.0);
  EXPECT_DOUBLE_EQ(view_->m_dExpenditure, 30.5 + 2 + kExtra);
  // Asked for, a row's items are there as the form made them.
  CTKReportRecord* last = RecordAt(Rows() - 1);
  ASSERT_EQ(last->GetItemCount(), 8);
  EXPECT_EQ(Narrow(last->GetItem(0)->GetCaption(nullptr)), "extra item");
  EXPECT_EQ(Narrow(last->GetItem(2)->GetCaption(nullptr)), "1");
  EXPECT_EQ(static_cast<CTKReportRecordItemNumber*>(last->GetItem(7))->GetValue(), 0) << "Search reads no item id";
}

// Search again and Clear as a user uses them on a long list scrolled down,
// with a row focused and selected and its exclude box ticked: Search again
// lists the same rows as the first Search, nothing of the old list left
// (the focus and the selection on the first row as after the first Search,
// no tick, at the top), every row numbered at its place and the sums the
// first Search showed; Clear empties the list.
// Closing a form that listed rows gives their memory back to the system once
// the form is gone: the heap would keep it for the rest of the session.
TEST_F(CountFormTest, ClosingTheFormGivesItsRowsMemoryBack) {
  Period(COleDateTime(2012, 3, 5, 0, 0, 0), COleDateTime(2012, 3, 7, 0, 0, 0), u"");
  view_->OnSearch();
  ASSERT_EQ(Rows(), 3);
  const long before = pv::FreedMemoryGiveBacks();
  CFrameWnd* form = view_->GetParentFrame();
  ASSERT_NE(form, nullptr);
  form->SendMessage(WM_CLOSE);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Frame().MDIGetActive(), nullptr);
  EXPECT_EQ(pv::FreedMemoryGiveBacks(), before + 1);
}

TEST_F(CountFormTest, SearchAgainAndClearLeaveNothingOfTheListBefore) {
  for (int i = 0; i < 60; ++i) {
    const std::u16string item = u"row " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
    Row(100 + i, item.c_str(), i, 0, day_);
  }
  Period(COleDateTime(2012, 3, 5, 0, 0, 0), COleDateTime(2012, 3, 7, 0, 0, 0), u"");
  view_->OnSearch();
  ASSERT_EQ(Rows(), 63);
  CFileReportControl& grid = view_->m_wndItems;
  auto listed = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < Rows(); ++i) {
      CTKReportRow* row = grid.GetBodyRows()->GetAt(i);
      EXPECT_EQ(row->GetIndex(), i);
      out.push_back(Narrow(row->GetRecord()->GetItem(0)->GetCaption(nullptr)) + "/" +
                    Narrow(row->GetRecord()->GetItem(1)->GetCaption(nullptr)));
    }
    return out;
  };
  const std::vector<std::string> first = listed();
  const std::string income = Shown(1039), total = Shown(1041);
  // A list starts with its first row focused and selected.
  ASSERT_EQ(grid.GetBodyRows()->GetFocusedRowIndex(), 0);
  ASSERT_EQ(grid.GetSelectedRows()->GetCount(), 1);
  ShowGridWhole();
  auto clickButton = [&](int id) {
    CWnd* button = view_->GetDlgItem(id);
    ASSERT_NE(button, nullptr);
    CRect rc;
    button->GetWindowRect(&rc);
    pv::test::Click(rc.CenterPoint().x, rc.CenterPoint().y);
    pv::test::PumpUntilIdle();
  };

  // A row clicked (focused, selected), the list paged down by the keys (the
  // focus and the selection go along), the focused row's exclude ticked by
  // Space.
  CRect client;
  grid.GetClientRect(&client);
  CPoint middle = client.CenterPoint();
  grid.ClientToScreen(&middle);
  pv::test::MouseMove(middle.x, middle.y);
  pv::test::Click(middle.x, middle.y);
  pv::test::PumpUntilIdle();
  for (int i = 0; i < 3; ++i) pv::test::KeyPress(VK_NEXT);
  pv::test::PumpUntilIdle();
  ASSERT_GT(grid.GetBodyRows()->GetTopRowIndex(), 0) << "the list is long enough to scroll";
  ASSERT_NE(grid.GetFocusedRow(), nullptr);
  ASSERT_EQ(grid.GetSelectedRows()->GetCount(), 1);
  const int ticked = grid.GetFocusedRow()->GetIndex();
  grid.SetFocus();
  pv::test::KeyPress(VK_SPACE);
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(grid.GetBodyRows()->GetAt(ticked)->GetRecord()->GetItem(4)->IsChecked());

  clickButton(IDC_COUNT_SEARCH);
  EXPECT_EQ(listed(), first);
  EXPECT_EQ(grid.GetBodyRows()->GetFocusedRowIndex(), 0);
  ASSERT_EQ(grid.GetSelectedRows()->GetCount(), 1);
  EXPECT_EQ(grid.GetSelectedRows()->GetAt(0), grid.GetBodyRows()->GetAt(0));
  EXPECT_EQ(grid.GetBodyRows()->GetTopRowIndex(), 0);
  for (int i = 0; i < Rows(); ++i) EXPECT_FALSE(RecordAt(i)->GetItem(4)->IsChecked()) << i;
  EXPECT_EQ(Shown(1039), income);
  EXPECT_EQ(Shown(1041), total);

  clickButton(IDC_COUNT_CLEAR);
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(grid.GetFocusedRow(), nullptr);
  EXPECT_EQ(grid.GetSelectedRows()->GetCount(), 0);
  EXPECT_EQ(grid.GetRecords()->GetCount(), 0);
  EXPECT_EQ(Shown(1039), "0");
  EXPECT_EQ(Shown(1041), "0");
}

// What a user and the program can tell of the listed rows: per row in the
// order shown, every item's value, caption and state (those kept aside
// too: the delete button as painted, a hot or pressed control), its
// record's and its row's state; the list's focus, selection, top row and
// sums; and the grid's pixels. Record and item addresses are left out.
std::string Observed(CFinancialView& view, bool pixels) {
  CFileReportControl& grid = view.m_wndItems;
  std::ostringstream out;
  auto text = [](const CString& s) { return Narrow(s); };
  CTKReportRows* rows = grid.GetBodyRows();
  out << "rows " << rows->GetCount() << " records " << grid.GetRecords()->GetCount() << " focused "
      << rows->GetFocusedRowIndex() << " top " << rows->GetTopRowIndex() << " selected";
  for (int i = 0; i < grid.GetSelectedRows()->GetCount(); ++i)
    out << ' ' << grid.GetSelectedRows()->GetAt(i)->GetIndex();
  out << " sums " << view.m_dIncome << '/' << view.m_dExpenditure << '\n';
  for (int r = 0; r < rows->GetCount(); ++r) {
    CTKReportRow* row = rows->GetAt(r);
    CTKReportRecord* record = row->GetRecord();
    out << r << ": row " << row->GetIndex() << row->IsSelected() << row->IsFocused() << row->IsVisible()
        << row->IsExpanded() << row->GetTreeDepth() << row->GetRowHeight() << " record " << record->GetIndex()
        << (record->GetRecords() == grid.GetRecords()) << (record->GetReportControl() == &grid) << record->IsVisible()
        << record->IsEditable() << record->IsLocked() << record->IsExpanded() << record->IsSelected()
        << record->GetRowHeight() << record->GetBookmark().vt << record->HasChildren()
        << (record->GetPreviewItem() != nullptr) << record->GetItemCount() << record->IsAutomationEnabled() << '\n';
    for (int k = 0; k < record->GetItemCount(); ++k) {
      CTKReportRecordItem* item = record->GetItem(k);
      out << "  " << typeid(*item).name() << " '" << text(item->GetCaption(nullptr)) << "' stored '"
          << text(item->GetStoredCaption()) << "' format '" << text(item->GetFormatString()) << "' tip '"
          << text(item->GetTooltip()) << "' formula '" << text(item->GetFormula()) << "' group '"
          << text(item->GetStoredGroupCaption()) << "' " << item->GetCheckedState() << item->HasCheckbox()
          << item->IsTristateCheckbox() << item->GetEditTextWithCheckbox() << item->IsEditable() << item->IsFocusable()
          << item->IsBold() << ' ' << item->GetAlignment() << ' ' << item->GetSortPriority() << ' '
          << item->GetGroupPriority() << ' ' << item->GetIconIndex() << ' ' << item->GetTextColor() << ' '
          << item->GetBackgroundColor() << ' ' << item->GetItemData() << ' ' << (item->GetFont() != nullptr)
          << item->GetHyperlinksCount() << item->IsMerged() << (item->GetRecord() == record)
          << (item->GetReportControl() == &grid) << (item->GetMarkupUIElement() != nullptr)
          << (item->GetHotControl() != nullptr) << item->IsAutomationEnabled() << item->m_dwRef;
      const RECT& glyph = item->GetCheckboxRect();
      out << " box " << glyph.left << ',' << glyph.top << ',' << glyph.right << ',' << glyph.bottom;
      if (auto* number = dynamic_cast<CTKReportRecordItemNumber*>(item)) out << " value " << number->GetValue();
      if (auto* words = dynamic_cast<CTKReportRecordItemText*>(item))
        out << " value '" << text(words->GetValue()) << "'";
      // Asked without making them: the controls a cell holds now.
      if (CTKReportRecordItemControls* controls = item->m_pExtra ? item->m_pExtra->pItemControls.Get() : nullptr) {
        out << " controls " << controls->GetSize();
        for (int c = 0; c < controls->GetSize(); ++c) {
          CTKReportRecordItemControl* control = controls->GetAt(c);
          const CRect rc(control->GetRect());
          out << " [" << text(control->GetCaption()) << ' ' << rc.left << ',' << rc.top << ',' << rc.Width() << ','
              << rc.Height() << ' ' << control->GetEnable() << control->m_bThemed << control->m_nState
              << control->m_unFlags << control->m_dwRef << ']';
        }
      }
      out << '\n';
    }
  }
  if (pixels) {
    CRect client;
    grid.GetClientRect(&client);
    unsigned long long hash = 1469598103934665603ull;
    for (int y = 0; y < client.bottom; ++y)
      for (int x = 0; x < client.right; ++x)
        hash = (hash ^ (pv::test::WindowPixel(grid.m_hWnd, x, y) & 0xFFFFFF)) * 1099511628211ull;
    out << "pixels " << client.Width() << 'x' << client.Height() << ' ' << hash << '\n';
  }
  return out.str();
}

// Search again fills the records it finds free again in place: each ends
// as a record the first Search makes. The rows are sorted by a header
// click (the sort stays for both Searches), then used as a user does: rows
// selected with Ctrl and sorted again (the records remember the
// selection), exclude boxes ticked, a delete button pressed (its row goes)
// and another hovered, the list scrolled. Search again must show what a
// Search into the cleared form shows, to the pixel, on the same records.
TEST_F(CountFormTest, SearchAgainFillsItsRecordsAgainAsNewOnes) {
  for (int i = 0; i < 40; ++i) {
    const std::u16string item = u"row " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
    Row(100 + i, item.c_str(), i % 7, i % 3, i % 2 ? day_ : late_);
  }
  Period(COleDateTime(2012, 3, 5, 0, 0, 0), COleDateTime(2012, 3, 7, 0, 0, 0), u"");
  CFileReportControl& grid = view_->m_wndItems;
  view_->OnSearch();
  ASSERT_EQ(Rows(), 43);
  ShowGridWhole();
  auto at = [&](CPoint pt) {
    grid.ClientToScreen(&pt);
    return pt;
  };
  auto clickHeader = [&](int column) {
    CRect header(grid.GetColumns()->Find(column)->m_rcColumn);
    const CPoint pt = at(header.CenterPoint());
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::Click(pt.x, pt.y);
    pv::test::PumpUntilIdle();
  };
  auto cell = [&](int row, int item) {
    CTKReportRow* r = grid.GetBodyRows()->GetAt(row);
    return at(CRect(r->GetItemRect(r->GetRecord()->GetItem(item))).CenterPoint());
  };
  auto clickButton = [&](int id) {
    CRect rc;
    view_->GetDlgItem(id)->GetWindowRect(&rc);
    pv::test::MouseMove(rc.CenterPoint().x, rc.CenterPoint().y);
    pv::test::Click(rc.CenterPoint().x, rc.CenterPoint().y);
    pv::test::PumpUntilIdle();
  };
  auto repaint = [&] {
    grid.RedrawControl();
    grid.UpdateWindow();
    pv::test::PumpUntilIdle();
  };
  clickHeader(1);  // by income
  ASSERT_EQ(grid.GetColumns()->GetSortOrder()->GetCount(), 1);

  // A Search into the cleared form: every record new.
  clickButton(IDC_COUNT_CLEAR);
  ASSERT_EQ(Rows(), 0);
  clickButton(IDC_COUNT_SEARCH);
  repaint();
  const std::string fresh = Observed(*view_, true);
  std::set<CTKReportRecord*> made;
  for (int i = 0; i < Rows(); ++i) made.insert(RecordAt(i));

  // Used: rows selected with Ctrl and sorted by the other column and back,
  // boxes ticked, one delete button pressed, another hovered, scrolled.
  for (int row : {2, 5, 9}) {
    const CPoint pt = cell(row, 0);
    pv::test::KeyDown(VK_CONTROL);
    pv::test::Click(pt.x, pt.y);
    pv::test::KeyUp(VK_CONTROL);
    pv::test::PumpUntilIdle();
  }
  ASSERT_GE(grid.GetSelectedRows()->GetCount(), 3);
  clickHeader(2);
  clickHeader(1);
  int remembered = 0;
  for (int i = 0; i < Rows(); ++i) remembered += RecordAt(i)->IsSelected() ? 1 : 0;
  ASSERT_GE(remembered, 3) << "the sort leaves the selection in the records";
  repaint();
  for (int row : {0, 3, 4}) {
    CTKReportRecordItem* box = RecordAt(row)->GetItem(CFinancialView::kExcludeItem);
    const CRect glyph(box->GetCheckboxRect());
    ASSERT_FALSE(glyph.IsRectEmpty());
    const CPoint pt = at(glyph.CenterPoint());
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::Click(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    ASSERT_EQ(box->GetCheckedState(), 1);
  }
  ClickDeleteButton(RecordAt(6)->GetItem(5)->GetItemControls()->GetAt(0));
  ASSERT_EQ(Rows(), 42);
  CTKReportRecordItemControl* hovered = RecordAt(1)->GetItem(5)->GetItemControls()->GetAt(0);
  const CPoint over = at(CRect(hovered->GetRect()).CenterPoint());
  pv::test::MouseMove(over.x, over.y);
  pv::test::PumpUntilIdle();
  for (int i = 0; i < 2; ++i) pv::test::KeyPress(VK_NEXT);
  pv::test::PumpUntilIdle();
  ASSERT_NE(Observed(*view_, false), fresh);

  // Search again, by its button.
  clickButton(IDC_COUNT_SEARCH);
  repaint();
  // The rows last painted are still held by the grid's paint and go; the
  // others' records are free.
  int reused = 0;
  for (int i = 0; i < Rows(); ++i) reused += made.count(RecordAt(i)) ? 1 : 0;
  EXPECT_GE(reused, 20) << "the records free after the removal are filled again";
  EXPECT_EQ(Observed(*view_, true), fresh);
}

// A record something else still holds is not filled again: it goes, and
// a new record takes its row.
TEST_F(CountFormTest, SearchAgainMakesANewRecordWhereTheOldOneIsHeld) {
  Period(COleDateTime(2012, 3, 5, 0, 0, 0), COleDateTime(2012, 3, 7, 0, 0, 0), u"");
  view_->OnSearch();
  ASSERT_EQ(Rows(), 3);
  view_->OnClear();
  view_->OnSearch();
  const std::string fresh = Observed(*view_, false);
  CTKRefPtr<CTKReportRecord> held(RecordAt(0));
  CTKRefPtr<CTKReportRecordItem> heldItem(RecordAt(1)->GetItem(3));
  CTKReportRecord* third = RecordAt(2);
  const double before = static_cast<CTKReportRecordItemNumber*>(held->GetItem(1))->GetValue();
  view_->OnSearch();
  EXPECT_EQ(Observed(*view_, false), fresh);
  EXPECT_NE(RecordAt(0), held.Get());
  EXPECT_EQ(static_cast<CTKReportRecordItemNumber*>(held->GetItem(1))->GetValue(), before) << "left as it was";
  EXPECT_NE(RecordAt(1)->GetItem(3), heldItem.Get());
  int thirdListed = 0;
  for (int i = 0; i < Rows(); ++i) thirdListed += RecordAt(i) == third ? 1 : 0;
  EXPECT_EQ(thirdListed, 1) << "the free one is filled again";
}

// Each listed row shows its stored item, income, expenditure, remarks and
// task, whatever the order of its texts' lengths (the texts are read
// through one buffer kept from row to row); Add shows the item id too.
TEST_F(CountFormTest, EveryRowShowsItsOwnStoredColumns) {
  RawExec("update financial set remarks='a remark longer than its item' where fiid=1");
  RawExec("update financial set remarks='r' where fiid=2");
  Period(COleDateTime(2012, 3, 5, 0, 0, 0), COleDateTime(2012, 3, 7, 0, 0, 0), u"");
  view_->OnSearch();
  ASSERT_EQ(Rows(), 3);
  auto shown = [&](int row) {
    CTKReportRecord* record = RecordAt(row);
    std::string out;
    for (int k : {0, 1, 2, 3, 6, 7}) out += Narrow(record->GetItem(k)->GetCaption(nullptr)) + "|";
    return out;
  };
  const std::vector<std::string> expected = {
      "apples|121|0|a remark longer than its item|" + std::to_string(day_) + "|0|",
      "100% juice|0|30|r|" + std::to_string(day_) + "|0|", "bags|0|2||" + std::to_string(late_) + "|0|"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(shown(i), expected[static_cast<std::size_t>(i)]) << i;
  view_->OnSearch();  // the records filled again
  for (int i = 0; i < 3; ++i) EXPECT_EQ(shown(i), expected[static_cast<std::size_t>(i)]) << i;
  view_->OnClear();
  Period(COleDateTime(2012, 3, 6, 0, 0, 0), COleDateTime(2012, 3, 7, 0, 0, 0), u"");
  view_->OnAdd();
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(shown(0), "bags|0|2||" + std::to_string(late_) + "|3|");
}

// The date boxes by mouse and keys: a click puts the keyboard in the start
// box, Up and Down step its date, the box shows it and Search (clicked) uses it.
TEST_F(CountFormTest, TheStartBoxStepsWithTheArrowKeysAndSearchUsesIt) {
  Period(COleDateTime(2012, 3, 6, 0, 0, 0), COleDateTime(2012, 3, 7, 0, 0, 0), u"");
  Frame().ShowWindow(SW_MAXIMIZE);
  view_->GetParentFrame()->ShowWindow(SW_MAXIMIZE);
  pv::test::PumpUntilIdle();
  HWND start = view_->GetDlgItem(IDC_COUNT_START)->m_hWnd;
  auto clickCentre = [](HWND h, int x = -1) {
    RECT r;
    ::GetClientRect(h, &r);
    pv::test::ClickClient(h, x >= 0 ? x : r.right / 2, r.bottom / 2);
    pv::test::PumpUntilIdle();
  };
  // What the start box shows: its text and its face, left of its button.
  auto face = [start] {
    std::vector<COLORREF> pixels;
    RECT r;
    ::GetClientRect(start, &r);
    for (int y = 0; y < r.bottom; ++y)
      for (int x = 0; x < r.right - ::GetSystemMetrics(SM_CXVSCROLL); ++x)
        pixels.push_back(pv::test::WindowPixel(start, x, y));
    return pixels;
  };
  auto search = [&] {
    clickCentre(view_->GetDlgItem(IDC_COUNT_SEARCH)->m_hWnd);
    return Rows();
  };
  EXPECT_EQ(search(), 1);  // from 6 March: the task of 6 March at 10:00
  clickCentre(start, 6);   // on the date's first field
  ASSERT_EQ(::GetFocus(), start);
  const std::string before = pv::Utf16ToUtf8(pv::WindowText(start));
  const std::vector<COLORREF> beforeFace = face();
  // One step back: 5 March or 6 February, as the first field is the day or
  // the month; either way the task of 5 March at midnight joins.
  pv::test::KeyPress(VK_DOWN);
  pv::test::PumpUntilIdle();
  const std::string back = pv::Utf16ToUtf8(pv::WindowText(start));
  EXPECT_NE(back, before);
  EXPECT_NE(face(), beforeFace);
  EXPECT_EQ(search(), 3);
  const std::string used = Narrow(view_->m_start.Format(u"%Y-%m-%d"));
  EXPECT_TRUE(used == "2012-03-05" || used == "2012-02-06") << used;
  // Back up to where it was, then one more: past both tasks.
  clickCentre(start, 6);
  pv::test::KeyPress(VK_UP);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(pv::Utf16ToUtf8(pv::WindowText(start)), before);
  EXPECT_EQ(face(), beforeFace);
  pv::test::KeyPress(VK_UP);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(search(), 0);
  EXPECT_GT(view_->m_start, COleDateTime(2012, 3, 6, 0, 0, 0));
}

}  // namespace
