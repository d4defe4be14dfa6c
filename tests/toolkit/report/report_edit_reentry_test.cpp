// An edit that ends while the grid is asked for something else: the owner's
// answer to the ended edit may rebuild the rows (a refused value put back),
// refresh a record's row or remove the record, and the request that ended
// the edit goes on with the rows as they are after that, never with the row
// the caller took before.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "platform/base/clock.h"
#include "platform/framework/afx.h"
#include "platform/window/test_input.h"
#include "tests/support/fixture_reset.h"
#include "toolkit/report/reportbehavior.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportinplaceedit.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecords.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportrows.h"

namespace {

// The grid's owner: answers a changed value with the test's action, as a
// form answers a refused one.
class Owner : public CWnd {
 public:
  std::function<void(CTKReportRecordItem*)> onValueChanged;
  // Asked before the grid moves its focus; the grid goes on after it.
  std::function<void()> onFocusChanging;
  int changes = 0;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_NOTIFY) return CWnd::WindowProc(message, wParam, lParam);
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (static_cast<int>(hdr->code) == TK_NM_REPORT_VALUECHANGED) {
      ++changes;
      if (onValueChanged) onValueChanged(reinterpret_cast<ReportItemNotify*>(lParam)->pItem);
    }
    if (static_cast<int>(hdr->code) == TK_NM_REPORT_FOCUS_CHANGING && onFocusChanging) onFocusChanging();
    return 0;
  }
};

class ReportEditReentryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pvtest::ResetDesktop();
    pv::test::SetScreen(1280, 1024, 40);
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                               nullptr, nullptr));
    control = new CTKReportControl();
    ASSERT_TRUE(control->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 600, 400), &owner, 100));
    control->AddColumn(new CTKReportColumn(0, u"Name", 200));
    control->AddColumn(new CTKReportColumn(1, u"Kind", 200));
    for (int r = 0; r < 6; ++r) {
      auto* record = new CTKReportRecord();
      record->AddItem(new CTKReportRecordItemText(Text(u"name", r)));
      record->AddItem(new CTKReportRecordItemText(Text(u"kind", r)));
      control->AddRecord(record);
    }
    control->SetAllowEdit(TRUE);
    control->RebuildRows();
    control->AdjustScrollBars();
    control->AdjustLayout();
    control->UpdateWindow();
    control->SetFocus();
    pv::test::PumpUntilIdle();
  }
  void TearDown() override {
    delete control;
    control = nullptr;
    owner.DestroyWindow();
    pvtest::ResetDesktop();
  }
  static CString Text(const char16_t* stem, int r) {
    CString text;
    text.Format(u"%s %d", stem, r);
    return text;
  }
  CTKReportRow* Row(int i) { return control->GetRows()->GetAt(i); }
  CTKReportRecord* Record(int i) { return control->GetRecords()->GetAt(i); }
  // The row the grid shows now for a record.
  CTKReportRow* ShownRow(CTKReportRecord* record) { return control->GetRows()->FindRow(record); }
  // The editor opened on a row's name, and something typed that is not
  // applied yet.
  void OpenAndType(int row, const char16_t* typed) {
    TK_REPORTRECORDITEM_ARGS args(control, Row(row), control->GetColumns()->Find(0));
    ASSERT_TRUE(control->EditItem(&args));
    ASSERT_TRUE(control->IsEditMode());
    control->GetInplaceEdit()->SetWindowText(typed);
  }

  pv::FakeClockScope clock;
  Owner owner;
  CTKReportControl* control = nullptr;
};

// What the owner does with the value the ended edit applied.
struct OwnerAnswer {
  const char* name;
  void (*answer)(CTKReportControl* control, CTKReportRecordItem* item);
  bool editedRecordStays;
};

void PutBackAndRebuild(CTKReportControl* control, CTKReportRecordItem* item) {
  static_cast<CTKReportRecordItemText*>(item)->SetValue(u"name 2");
  control->RebuildRows();
}

const OwnerAnswer kAnswers[] = {
    {"PutsTheOldTextBackAndRebuilds", PutBackAndRebuild, true},
    {"RefreshesTheRecordsRow",
     [](CTKReportControl* control, CTKReportRecordItem* item) { control->UpdateRecord(item->GetRecord(), TRUE); },
     true},
    {"RemovesTheFirstRecordAndRebuilds",
     [](CTKReportControl* control, CTKReportRecordItem* item) {
       PutBackAndRebuild(control, item);
       control->RemoveRecordEx(control->GetRecords()->GetAt(0));
       control->RebuildRows();
     },
     true},
    {"RemovesTheEditedRecord",
     [](CTKReportControl* control, CTKReportRecordItem* item) {
       control->RemoveRecordEx(item->GetRecord());
       control->RebuildRows();
     },
     false},
    {"OnlyRedraws", [](CTKReportControl* control, CTKReportRecordItem*) { control->RedrawControl(); }, true},
};

// The edited row (2) asked for again, as Modify asks for the focused row,
// and another row (4), as a click or a key asks: the editor opens on the row
// the grid shows for the record now, or not at all when the record is gone.
class EditAskedWhileAnEditEnds : public ReportEditReentryTest,
                                 public ::testing::WithParamInterface<std::tuple<OwnerAnswer, int>> {};

TEST_P(EditAskedWhileAnEditEnds, OpensOnTheRowShownNowForTheRecord) {
  const auto& [answer, asked] = GetParam();
  CTKReportRecord* edited = Record(2);
  CTKReportRecord* wanted = Record(asked);
  owner.onValueChanged = [&, fn = answer.answer](CTKReportRecordItem* item) { fn(control, item); };
  OpenAndType(2, u"a/b");
  TK_REPORTRECORDITEM_ARGS args(control, Row(asked), control->GetColumns()->Find(0));
  const BOOL opened = control->EditItem(&args);
  EXPECT_EQ(owner.changes, 1);
  const bool wantedStays = asked != 2 || answer.editedRecordStays;
  EXPECT_EQ(opened != FALSE, wantedStays);
  EXPECT_EQ(control->IsEditMode() != FALSE, wantedStays);
  EXPECT_EQ(ShownRow(edited) != nullptr, answer.editedRecordStays);
  if (!wantedStays) return;
  CTKReportRow* shown = ShownRow(wanted);
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(control->GetActiveItemArgs(), nullptr);
  EXPECT_EQ(control->GetActiveItemArgs()->pRow, shown);
  EXPECT_EQ(control->GetActiveItemArgs()->pItem, wanted->GetItem(0));
  EXPECT_EQ(control->GetFocusedRow(), shown);
  CString text;
  control->GetInplaceEdit()->GetWindowText(text);
  EXPECT_EQ(text, wanted->GetItem(0)->GetCaption(nullptr));
}

INSTANTIATE_TEST_SUITE_P(Answers, EditAskedWhileAnEditEnds,
                         ::testing::Combine(::testing::ValuesIn(kAnswers), ::testing::Values(2, 4)),
                         [](const ::testing::TestParamInfo<std::tuple<OwnerAnswer, int>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_Row" +
                                  std::to_string(std::get<1>(info.param));
                         });

// A row focused while an edit is open: the owner's answer removes the first
// record and rebuilds, so every row after it moves up one. The focus goes to
// the row shown now for the record asked for (a call), or back to the row
// that had it (a click whose row keeps the focus only while it is handled).
TEST_F(ReportEditReentryTest, FocusAskedWhileAnEditEndsLandsOnTheRowShownNow) {
  owner.onValueChanged = [&](CTKReportRecordItem* item) { kAnswers[2].answer(control, item); };
  CTKReportRecord* wanted = Record(4);
  OpenAndType(2, u"a/b");
  control->SetFocusedRow(Row(4));
  EXPECT_EQ(owner.changes, 1);
  EXPECT_FALSE(control->IsEditMode());
  ASSERT_NE(control->GetFocusedRow(), nullptr);
  EXPECT_EQ(control->GetFocusedRow()->GetRecord(), wanted);
}

TEST_F(ReportEditReentryTest, AClickThatFocusesItsRowForTheWhileGivesTheFocusBackToTheRowShownNow) {
  owner.onValueChanged = [&](CTKReportRecordItem* item) { kAnswers[2].answer(control, item); };
  CTKReportBehaviorRowMouseButton* down = control->GetBehavior()->GetRowButton(1, 0);
  down->bFocusRow = FALSE;
  down->bFocusRowTemporarily = TRUE;
  CTKReportRecord* edited = Record(2);
  OpenAndType(2, u"a/b");
  CPoint at = CRect(Row(4)->GetItemRect(Record(4)->GetItem(1))).CenterPoint();
  ::ClientToScreen(control->m_hWnd, &at);
  pv::test::Click(at.x, at.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(owner.changes, 1);
  ASSERT_NE(control->GetFocusedRow(), nullptr);
  EXPECT_EQ(control->GetFocusedRow()->GetRecord(), edited);
  control->EditItem(nullptr);
}

// An owner that rebuilds the rows whenever the focus is about to move (a
// probe: no form does so today). The row the grid found again for the
// record asked for, after the ended edit's answer rebuilt the rows, is
// dropped by that rebuild: the grid holds it while it still uses it, and
// the focus and the editor end on the row shown now for the record, or
// nowhere. Under the sanitizers a row used after it was freed fails here.
TEST_F(ReportEditReentryTest, AnOwnerThatRebuildsAsTheFocusMovesFreesNoRowTheGridStillUses) {
  struct Ask {
    const char* name;
    bool (*ask)(CTKReportControl* control, CTKReportRow* row);
  } const asks[] = {
      {"SetFocusedRow", [](CTKReportControl* control, CTKReportRow* row) { return control->SetFocusedRow(row) != 0; }},
      {"EditItem",
       [](CTKReportControl* control, CTKReportRow* row) {
         TK_REPORTRECORDITEM_ARGS args(control, row, control->GetColumns()->Find(0));
         return control->EditItem(&args) != 0;
       }},
  };
  for (const Ask& a : asks) {
    SCOPED_TRACE(a.name);
    control->EditItem(nullptr);
    control->SetFocusedRow(Row(0));
    owner.onFocusChanging = nullptr;
    owner.onValueChanged = [&](CTKReportRecordItem* item) {
      PutBackAndRebuild(control, item);
      owner.onFocusChanging = [&] { control->RebuildRows(); };
    };
    CTKReportRecord* wanted = Record(4);
    OpenAndType(2, u"a/b");
    a.ask(control, Row(4));
    owner.onFocusChanging = nullptr;
    CTKReportRow* focused = control->GetFocusedRow();
    if (focused) {
      EXPECT_EQ(focused, ShownRow(focused->GetRecord()));
      EXPECT_EQ(focused->GetRecord(), wanted);
    }
    if (control->IsEditMode()) {
      ASSERT_NE(control->GetActiveItemArgs(), nullptr);
      EXPECT_EQ(control->GetActiveItemArgs()->pRow, ShownRow(wanted));
    }
  }
}

}  // namespace
