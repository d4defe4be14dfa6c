// The enquiry form: every range kind, keywords matched literally, the date
// keyword parsed by the program, and the double click that opens the
// result's task.
#include "app/views/search.h"

#include "app/views/enquirysql.h"
#include "app/views/planstore.h"
#include "app/views/planthings.h"
#include "app/views/searchrecord.h"
#include "app/resource.h"
#include "platform/system/processmemory.h"
#include "platform/window/test_input.h"
#include "tests/toolkit/common/input_test_support.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportheader.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportselectedrows.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecords.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportrows.h"
#include "toolkit/report/reportslotpool.h"
#include "views_fixture.h"

namespace {

using storetest::RawDb;
using viewstest::Narrow;

class SearchFormTest : public viewstest::ViewsTest {
 protected:
  void SetUp() override {
    Start();
    work_ = AddWork(u"Garden", 1);
    plan_ = AddTask(work_, u"Plan 50% cut", 1, COleDateTime(2012, 2, 5, 0, 0, 0));
    other_ = AddTask(work_, u"Plan 5 cuts_x", 2, COleDateTime(2012, 2, 5, 9, 30, 0));
    obrien_ = AddTask(work_, u"O'Brien visit", 1, COleDateTime(2012, 2, 6, 0, 0, 0));
    RawExec("update task set personnel='Ann', place='Shed', brief='under [the] roof' where taid=" +
            std::to_string(plan_));
    RawExec("insert into files (filename,extendionname,taid) values ('report.final','doc'," + std::to_string(other_) +
            ")");
    InsertReminder(Store(), other_, COleDateTime(2012, 2, 5, 8, 0, 0));
    RawExec("update remind set content='call 100%'");
    RefillWorkTree();
    RefillDateTree();
  }
  CSearchView* Open(const char16_t* range, const char16_t* keyword) {
    Frame().SetEnquiryRange(range);
    Frame().SetEnquiryKeyword(keyword);
    app_.OpenEnquiryView();
    CMDIChildWnd* child = Frame().MDIGetActive();
    return child ? dynamic_cast<CSearchView*>(child->GetActiveView()) : nullptr;
  }
  // The task ids listed, in order.
  std::vector<int> Listed(CSearchView* view) {
    std::vector<int> ids;
    CTKReportRows* rows = view->m_wndResults.GetBodyRows();
    for (int i = 0; rows && i < rows->GetCount(); ++i) {
      auto* item = dynamic_cast<CTKReportRecordItemVariant*>(rows->GetAt(i)->GetRecord()->GetItem(0));
      ids.push_back(item ? static_cast<int>(item->GetValue().lVal) : -1);
    }
    return ids;
  }
  int EnquiryForms() {
    int count = 0;
    for (CWnd* w = Frame().GetWindow(GW_CHILD); w; w = w->GetNextWindow())
      for (CWnd* c = w->GetWindow(GW_CHILD); c; c = c->GetNextWindow())
        if (auto* f = dynamic_cast<CFrameWnd*>(c); f && dynamic_cast<CSearchView*>(f->GetActiveView())) ++count;
    return count;
  }
  int work_ = 0, plan_ = 0, other_ = 0, obrien_ = 0;
};

TEST_F(SearchFormTest, EachRangeKindListsItsMatchesLiterally) {
  struct Case {
    const char16_t* range;
    const char16_t* keyword;
    std::vector<int> want;
  };
  const std::vector<Case> cases = {
      {u"tasktitle", u"plan", {plan_, other_}},
      {u"tasktitle", u"50%", {plan_}},   // % is no wildcard
      {u"tasktitle", u"s_x", {other_}},  // nor is _
      {u"tasktitle", u"5_", {}},
      {u"tasktitle", u"O'Brien", {obrien_}},  // a quote is a value
      {u"personnel", u"ann", {plan_}},
      {u"place", u"hed", {plan_}},
      {u"brief", u"[the]", {plan_}},
      {u"Task RemindDate,like:20120205", u"20120205", {plan_}},  // midnight only
      {u"Task RemindDate,like:20120205", u"2012-02-06", {obrien_}},
      {u"filename", u"final", {other_}},
      {u"Remind RemindDate,like:20120205", u"20120205", {other_}},
      {u"content", u"100%", {other_}},
      {u"content", u"1000", {}},
  };
  for (const Case& c : cases) {
    CSearchView* view = Open(c.range, c.keyword);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Listed(view), c.want) << Narrow(c.range) << " / " << Narrow(c.keyword);
    EXPECT_EQ(boxes_.Shown().size(), 0u) << Narrow(c.range);
    CString heading;
    view->GetDlgItemText(1063, heading);
    EXPECT_EQ(heading, CString(u"\u67e5\u8be2\u7ed3\u679c:") + c.keyword);
    EXPECT_EQ(view->GetDocument()->GetTitle(), CString(c.keyword));
  }
  // The three ids are hidden.
  CSearchView* view = Open(u"tasktitle", u"plan");
  EXPECT_FALSE(view->m_wndResults.GetColumns()->Find(0)->IsVisible());
  EXPECT_FALSE(view->m_wndResults.GetColumns()->Find(2)->IsVisible());
  EXPECT_TRUE(view->m_wndResults.GetColumns()->Find(3)->IsVisible());
}

// Listed, the results stand on their own: the form keeps no recordset
// open, a click on a caption sorts them, and Delete deletes nothing, a
// single table's result (a task without its details, attachments, accounts
// and reminders) no more than a join's.
TEST_F(SearchFormTest, ListedResultsSortAndDeleteNothing) {
  struct Case {
    const char16_t* range;
    const char16_t* keyword;
    const char* table;
  };
  for (const Case& c : {Case{u"tasktitle", u"plan", "task"}, Case{u"filename", u"final", "files"},
                        Case{u"content", u"100%", "remind"}}) {
    CSearchView* view = Open(c.range, c.keyword);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(!view->m_pRecordset || view->m_pRecordset->GetState() == adStateClosed) << Narrow(c.range);
    const std::string count = "select count(*) from " + std::string(c.table);
    const auto before = RawDb(folder_.Database()).Rows(count);
    CFileReportControl& grid = view->m_wndResults;
    const int listed = grid.GetBodyRows()->GetCount();
    ASSERT_GT(listed, 0);
    grid.SetFocusedRow(grid.GetBodyRows()->GetAt(0), FALSE);
    grid.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(RawDb(folder_.Database()).Rows(count), before) << Narrow(c.range);
    EXPECT_EQ(grid.GetBodyRows()->GetCount(), listed) << Narrow(c.range);
    EXPECT_TRUE(boxes_.Shown().empty()) << Narrow(c.range);
  }
  // A click on the title's caption sorts by title; a second click turns it.
  CSearchView* view = Open(u"tasktitle", u"plan");
  ASSERT_NE(view, nullptr);
  CFileReportControl& grid = view->m_wndResults;
  grid.RedrawControl();
  grid.UpdateWindow();
  const CPoint caption = CRect(grid.GetColumns()->Find(3)->m_rcColumn).CenterPoint();
  for (const std::vector<int>& order : {std::vector<int>{plan_, other_}, std::vector<int>{other_, plan_}}) {
    grid.GetReportHeader()->OnLButtonDown(caption);
    grid.GetReportHeader()->OnLButtonUp(0, caption);
    EXPECT_EQ(Listed(view), order);
  }
}

// Closing an enquiry gives the memory its rows held back to the system once
// the form is gone.
TEST_F(SearchFormTest, ClosingTheFormGivesItsRowsMemoryBack) {
  CSearchView* view = Open(u"tasktitle", u"plan");
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->m_wndResults.GetBodyRows()->GetCount(), 2);
  const long before = pv::FreedMemoryGiveBacks();
  CFrameWnd* form = view->GetParentFrame();
  ASSERT_NE(form, nullptr);
  form->SendMessage(WM_CLOSE);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(EnquiryForms(), 0);
  EXPECT_EQ(pv::FreedMemoryGiveBacks(), before + 1);
}

TEST_F(SearchFormTest, ADateKeywordThatIsNoDayIsRefusedWithAMessage) {
  for (const char16_t* bad : {u"2012-02-30", u"2012025", u"20121305", u"5 Feb 2012"}) {
    boxes_.Clear();
    CSearchView* view = Open(u"Task RemindDate,like:20120205", bad);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Listed(view).empty());
    ASSERT_EQ(boxes_.Shown().size(), 1u) << Narrow(bad);
    EXPECT_EQ(boxes_.Last().caption, u"Prompt");
  }
  COleDateTime day;
  ASSERT_TRUE(ParseEnquiryDate(u" 2012-02-29 ", day));
  EXPECT_EQ(Narrow(day.Format(u"%Y-%m-%d %H:%M:%S")), "2012-02-29 00:00:00");
  EXPECT_FALSE(ParseEnquiryDate(u"20130229", day));
}

TEST_F(SearchFormTest, DoubleClickOpensTheResultsTaskOrActivatesItsForm) {
  CSearchView* view = Open(u"filename", u"final");
  ASSERT_NE(view, nullptr);
  CTKReportRows* rows = view->m_wndResults.GetBodyRows();
  ASSERT_EQ(rows->GetCount(), 1);
  view->m_wndResults.GetSelectedRows()->Select(rows->GetAt(0));
  NMHDR hdr{};
  LRESULT result = 0;
  view->OnResultDblClk(&hdr, &result);
  CMDIChildWnd* child = Frame().MDIGetActive();
  auto* plan = child ? dynamic_cast<CPlanThingsView*>(child->GetActiveView()) : nullptr;
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(plan->m_nTaskId, other_);
  EXPECT_EQ(Narrow(plan->m_strTitle), "Plan 5 cuts_x");
  EXPECT_EQ(Frame().RecordId(), other_);
  EXPECT_EQ(static_cast<LPARAM>(Frame().WorkTree().GetItemData(Frame().WorkTreeItem())), -other_);
  EXPECT_FALSE(Frame().OpeningTask());
  EXPECT_FALSE(app_.m_openExistingTask);

  // Again: the open form is activated, no second one is made.
  Frame().MDIActivate(view->GetParentFrame());
  view->OnResultDblClk(&hdr, &result);
  EXPECT_EQ(Frame().MDIGetActive(), plan->GetParentFrame());
  int forms = 0;
  for (CWnd* w = Frame().MDIGetActive()->GetParent()->GetWindow(GW_CHILD); w; w = w->GetNextWindow())
    if (auto* f = dynamic_cast<CFrameWnd*>(w); f && dynamic_cast<CPlanThingsView*>(f->GetActiveView())) ++forms;
  EXPECT_EQ(forms, 1);
}

// A result double-clicked while another program holds the database's
// lock: the store's one box says why (the task's work could not be read),
// and nothing more is tried: no form, no second box. Once the lock is gone
// the same double click opens the task as stored.
TEST_F(SearchFormTest, AResultDoubleClickedUnderAnotherProgramsLockIsToldOnceAndOpensNothing) {
  const struct {
    const char* what;
    int row;  // of the results of "Plan" in the titles
    bool scheduled;
  } cases[] = {
      {"a completed task", 0, false},
      {"a scheduled task", 1, true},
  };
  CSearchView* view = Open(u"tasktitle", u"Plan");
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(Listed(view), (std::vector<int>{plan_, other_}));
  const std::string tasks = RawDb(folder_.Database()).One("select group_concat(taid||tasktitle) from task");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Frame().MDIActivate(view->GetParentFrame());
    view->m_wndResults.GetSelectedRows()->Select(view->m_wndResults.GetBodyRows()->GetAt(c.row));
    NMHDR hdr{};
    LRESULT result = 0;
    boxes_.Clear();
    {
      storetest::LockingProcess other(folder_.Database(), 60000, "BEGIN EXCLUSIVE");
      view->OnResultDblClk(&hdr, &result);
      other.End();
    }
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    const std::string told = pv::Utf16ToUtf8(boxes_.Last().text);
    EXPECT_NE(told.find("locked by another process"), std::string::npos) << told;
    EXPECT_EQ(Documents(u"Completed") + Documents(u"Scheduled"), 0);
    EXPECT_FALSE(Frame().OpeningTask());
    EXPECT_EQ(RawDb(folder_.Database()).One("select group_concat(taid||tasktitle) from task"), tasks);

    boxes_.Clear();
    view->OnResultDblClk(&hdr, &result);
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_EQ(Documents(c.scheduled ? u"Scheduled" : u"Completed"), 1);
    CMDIChildWnd* child = Frame().MDIGetActive();
    ASSERT_NE(child, nullptr);
    child->SendMessage(WM_CLOSE);
    pv::test::PumpUntilIdle();
  }
}

}  // namespace

// A search record keeps what the data layer read in one block and makes
// items equal to the variant items the rows had: every kind it keeps, texts
// narrow and wide, empty and at a column's limit, each item once.
TEST(SearchRecordTest, MakesItemsEqualToTheValuesItKept) {
  const std::u16string limit(255, u'w');
  struct Case {
    const char* name;
    COleVariant value;
  };
  COleVariant null, money, withNul;
  null.vt = VT_NULL;
  money.vt = VT_CY;
  money.cyVal.int64 = 123456789;
  withNul.vt = VT_BSTR;
  withNul.bstrVal = SysAllocStringLen(u"a\0b", 3);
  const std::vector<Case> cases = {
      {"empty", COleVariant()},
      {"null", null},
      {"short", COleVariant(static_cast<short>(-3), VT_I2)},
      {"long", COleVariant(123456L, VT_I4)},
      {"byte", COleVariant(static_cast<BYTE>(7))},
      {"boolean", COleVariant(static_cast<short>(VARIANT_TRUE), VT_BOOL)},
      {"real", COleVariant(2.5)},
      {"date", COleVariant(COleDateTime(2012, 2, 5, 9, 30, 0))},
      {"currency", money},
      {"no text", COleVariant(u"")},
      {"narrow text", COleVariant(u"Task 7 mit M\u00fcller")},
      {"wide text", COleVariant(u"\u4f1a\u8bae Task 7")},
      {"text at the limit", COleVariant(limit.c_str())},
      {"text with a nul", withNul},
  };
  std::vector<VARIANT> values;
  for (const Case& c : cases) {
    ASSERT_TRUE(CSearchRecord::Keeps(c.value)) << c.name;
    values.push_back(c.value);
  }
  // The record and one block for all its values: no item, no text of its own.
  const std::size_t slotsBefore = TKReportSlotStatistics().nSlots;
  auto record = CTKRefPtr<CSearchRecord>::Adopt(new CSearchRecord(values.data(), static_cast<int>(values.size())));
  EXPECT_EQ(TKReportSlotStatistics().nSlots, slotsBefore + 2);
  ASSERT_EQ(record->GetItemCount(), static_cast<int>(cases.size()));
  EXPECT_EQ(record->m_arrItems.GetSize(), 0);  // nothing made yet
  for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
    const VARIANT& want = cases[static_cast<std::size_t>(i)].value;
    const char* name = cases[static_cast<std::size_t>(i)].name;
    EXPECT_TRUE(record->HoldsValue(i)) << name;
    // A text is read unmade (for a sort) as its item will hold it.
    std::u16string held = u"x";
    ASSERT_EQ(record->AppendHeldText(i, held), want.vt == VT_BSTR) << name;
    if (want.vt == VT_BSTR) EXPECT_EQ(held, u"x" + std::u16string(want.bstrVal, SysStringLen(want.bstrVal))) << name;
    else EXPECT_EQ(held, u"x") << name;
    auto* item = dynamic_cast<CTKReportRecordItemVariant*>(record->GetItem(i));
    ASSERT_NE(item, nullptr) << name;
    EXPECT_FALSE(record->HoldsValue(i)) << name;
    EXPECT_FALSE(record->AppendHeldText(i, held)) << name << ": made, the item is the value";
    EXPECT_EQ(record->GetItem(i), item) << name;  // made once
    const VARIANT& got = item->m_oleValue;
    ASSERT_EQ(got.vt, want.vt) << name;
    if (want.vt == VT_BSTR) {
      ASSERT_NE(got.bstrVal, nullptr) << name;
      EXPECT_EQ(std::u16string_view(got.bstrVal, SysStringLen(got.bstrVal)),
                std::u16string_view(want.bstrVal, SysStringLen(want.bstrVal)))
          << name;
    } else if (want.vt == VT_I2 || want.vt == VT_BOOL) {
      EXPECT_EQ(got.iVal, want.iVal) << name;
    } else if (want.vt == VT_UI1) {
      EXPECT_EQ(got.bVal, want.bVal) << name;
    } else {
      EXPECT_EQ(got.llVal, want.llVal) << name;
    }
    EXPECT_EQ(item->GetCaption(nullptr), CTKReportRecordItemVariant(want).GetCaption(nullptr)) << name;
  }
  // What it cannot keep is listed as before, with its items made at once.
  COleVariant nullText;
  nullText.vt = VT_BSTR;
  nullText.bstrVal = nullptr;
  VARIANT decimal;
  VariantInit(&decimal);
  decimal.vt = VT_DECIMAL;
  EXPECT_FALSE(CSearchRecord::Keeps(nullText));
  EXPECT_FALSE(CSearchRecord::Keeps(decimal));
}

// An enquiry of many tasks holds each row's values once, in its record,
// and makes items only for the rows drawn. Items made for every row (a
// copy of each text beside the record's) fail here.
TEST_F(SearchFormTest, RowsKeepTheirTextsOnceAndMakeItemsWhenDrawn) {
  for (int i = 0; i < 200; ++i) AddTask(work_, CString(u"Survey ") + CString(std::to_string(i).c_str()), 1,
                                        COleDateTime(2013, 1, 1 + i % 28, 0, 0, 0));
  RawExec("update task set personnel='J\xc3\xbcrgen Gro\xc3\x9f', place='Room 3', brief='Bring the plans' where "
          "tasktitle like 'Survey%'");
  CSearchView* view = Open(u"tasktitle", u"Survey");
  ASSERT_NE(view, nullptr);
  CFileReportControl& grid = view->m_wndResults;
  CTKReportRecords* records = grid.GetRecords();
  ASSERT_EQ(records->GetCount(), 200);
  for (int i = 0; i < records->GetCount(); ++i) {
    auto* record = dynamic_cast<CSearchRecord*>(records->GetAt(i));
    ASSERT_NE(record, nullptr) << i;
    EXPECT_EQ(record->GetItemCount(), 8) << i;
    EXPECT_EQ(record->m_arrItems.GetSize(), 0) << i;
    for (int k = 0; k < 8; ++k) EXPECT_TRUE(record->HoldsValue(k)) << i << "/" << k;
  }
  grid.RedrawControl();
  grid.UpdateWindow();
  int drawn = 0;
  for (int i = 0; i < records->GetCount(); ++i) {
    auto* record = static_cast<CSearchRecord*>(records->GetAt(i));
    if (record->m_arrItems.GetSize() == 0) continue;
    ++drawn;
    // The title, people, place, time and brief shown: made from the record.
    for (int k = 3; k < 8; ++k) EXPECT_FALSE(record->HoldsValue(k)) << i << "/" << k;
  }
  EXPECT_GT(drawn, 0);
  EXPECT_LT(drawn, 100);
  // What the rows show is what the task holds.
  CTKReportRecord* first = grid.GetBodyRows()->GetAt(0)->GetRecord();
  EXPECT_EQ(Narrow(first->GetItem(4)->GetCaption(nullptr)), "J\xc3\xbcrgen Gro\xc3\x9f");
  EXPECT_EQ(Narrow(first->GetItem(7)->GetCaption(nullptr)), "Bring the plans");
  // A click on the title header sorts by the titles the records hold,
  // making no title item for the rows not drawn; the order is the one the
  // title items give once made.
  std::vector<CTKReportRecord*> undrawn;
  for (int i = 0; i < records->GetCount(); ++i)
    if (static_cast<CSearchRecord*>(records->GetAt(i))->HoldsValue(3)) undrawn.push_back(records->GetAt(i));
  ASSERT_FALSE(undrawn.empty());
  CTKReportColumn* title = grid.GetColumns()->Find(3);
  ASSERT_NE(title, nullptr);
  grid.GetColumns()->GetSortOrder()->Clear();
  grid.GetColumns()->GetSortOrder()->Add(title);
  title->SetSortIncreasing(FALSE);
  grid.ReSortRows();
  for (CTKReportRecord* record : undrawn) EXPECT_TRUE(static_cast<CSearchRecord*>(record)->HoldsValue(3));
  auto listed = [&] {
    std::vector<CTKReportRecord*> order;
    for (int i = 0; i < grid.GetBodyRows()->GetCount(); ++i) order.push_back(grid.GetBodyRows()->GetAt(i)->GetRecord());
    return order;
  };
  const std::vector<CTKReportRecord*> byHeld = listed();
  for (int i = 0; i < records->GetCount(); ++i) records->GetAt(i)->GetItem(3);
  grid.ReSortRows();
  EXPECT_EQ(listed(), byHeld);
  EXPECT_EQ(Narrow(byHeld.front()->GetItem(3)->GetCaption(nullptr)), "Survey 99");
}
