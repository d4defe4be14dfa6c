// The date picker window: grid size rules, mouse selections (days, Ctrl
// ranges, Shift from the anchor, whole weeks, the maximum), the keyboard,
// and GoModal's outcomes.
#include "datepicker_test_support.h"
#include "platform/window/sessionend.h"

namespace {

using namespace dptest;

// ---- construction and grid ----------------------------------------------------------------------
TEST_F(DatePickerTest, NewControlShowsTodaysMonthWithoutSelection) {
  // The control has no window here: month, buttons and week start must be in place from
  // construction, with the month taken from the fixture's clock, 14 March 2024.
  CTKDatePickerControl c;
  EXPECT_EQ(c.GetMonthCount(), 1);
  EXPECT_EQ(c.GetFirstMonth().GetYear(), 2024);
  EXPECT_EQ(c.GetFirstMonth().GetMonth(), 3);
  EXPECT_TRUE(c.IsTodayButtonVisible());
  EXPECT_TRUE(c.IsNoneButtonVisible());
  // Days of the week count from Sunday as 1, so 2 is Monday.
  EXPECT_EQ(c.GetFirstDayOfWeek(), 2);
  COleDateTime a, b;
  EXPECT_FALSE(c.GetCurSel(a));
  EXPECT_FALSE(c.GetSelRange(a, b));
  // Index 0 is Today and index 1 is None; later tests find the buttons to click by these
  // positions.
  EXPECT_EQ(c.GetButtons()[0]->GetCaption(), CString(u"Today"));
  EXPECT_EQ(c.GetButtons()[1]->GetCaption(), CString(u"None"));
  // March 2024 begins on a Friday: the Monday grid starts on 26 February.
  EXPECT_EQ(CTKDatePickerDaysCollection::DayOf(c.GetMonth(0)->GetDay(0)->GetDate()), DayNumber(2024, 2, 26));
}

TEST_F(DatePickerTest, TwelveMonthRangeChoosesTheGrid) {
  // The window's room is cut to a grid of exactly twelve months: 8x2 has 16 places and becomes
  // 6x2, 5x3 has 15 and becomes 4x3. With room for fewer than twelve, as in 3x1, the grid stays as
  // it fits.
  struct Case {
    int cols, rows, wantCols, wantRows;
  } cases[] = {{8, 2, 6, 2}, {6, 3, 6, 2}, {5, 3, 4, 3}, {5, 4, 4, 3}, {3, 1, 3, 1}};
  auto c = MakeControl();
  // A device context of the whole screen, needed just to measure the month size with the paint
  // manager's fonts.
  CWindowDC dc(nullptr);
  const CSize month = c->GetPaintManager()->GetMonthSize(&dc);
  for (const Case& k : cases) {
    const COleDateTime lo = Date(2024, 1, 1), hi = Date(2024, 12, 31);
    c->SetRange(&lo, &hi);
    // Each row needs two pixels more than the month's height; without them the last row would not
    // fit and the case would test a smaller grid.
    c->CalcGridSize(CRect(0, 0, k.cols * month.cx, k.rows * (month.cy + 2)));
    EXPECT_EQ(c->GetCols(), k.wantCols) << k.cols << "x" << k.rows;
    EXPECT_EQ(c->GetRows(), k.wantRows) << k.cols << "x" << k.rows;
  }
}

TEST_F(DatePickerTest, WindowSizedForEightByTwoShowsTheYearAsSixByTwo) {
  auto c = std::make_unique<CTKDatePickerControl>();
  const COleDateTime lo = Date(2024, 1, 1), hi = Date(2024, 12, 31);
  c->SetRange(&lo, &hi);
  CRect r;
  c->GetMinReqRect(&r, 2, 8);
  // Two pixels for each of the two rows, as in MakeControl. GetMinReqRect takes rows before
  // columns, so this is room for 8 columns by 2 rows, 16 months. Here the grid is settled by
  // creating the window, not by a direct call of CalcGridSize.
  r.bottom += 4;
  ASSERT_TRUE(c->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, r.Width(), r.Height()), host.get(), 100));
  EXPECT_EQ(c->GetCols(), 6);
  EXPECT_EQ(c->GetRows(), 2);
  ASSERT_EQ(c->GetMonthCount(), 12);
  EXPECT_EQ(c->GetMonth(0)->GetMonth().GetMonth(), 1);
  EXPECT_EQ(c->GetMonth(11)->GetMonth().GetMonth(), 12);
  // Only the first month scrolls back and the end of the first row forward;
  // both bounds are reached.
  EXPECT_FALSE(c->GetMonth(0)->m_bShowLeftScroll);
  EXPECT_FALSE(c->GetMonth(5)->m_bShowRightScroll);
}

TEST_F(DatePickerTest, ScrollingStopsAtTheYearHundredAndTheMaximum) {
  CTKDatePickerControl c;
  c.EnsureVisible(Date(100, 1, 15));
  // One step left from January 100 has nowhere to go, so the first month must stay. GetFirstMonth
  // still says January, while the month item below shows February.
  c.ScrollLeft(1);
  EXPECT_EQ(c.GetFirstMonth().GetYear(), 100);
  EXPECT_EQ(c.GetFirstMonth().GetMonth(), 1);
  // January of the year 100 is shown as February: its leading days would
  // lie before the first day there is.
  EXPECT_EQ(c.GetMonth(0)->GetMonth().GetMonth(), 2);

  const COleDateTime hi = Date(2024, 6, 10);
  // A null lower bound leaves that end open, so the maximum alone limits the scrolling.
  c.SetRange(nullptr, &hi);
  c.EnsureVisible(Date(2024, 5, 1));
  // Five steps from May would reach October; scrolling stops at June, the month that holds the
  // maximum.
  c.ScrollRight(5);
  EXPECT_EQ(c.GetFirstMonth().GetMonth(), 6);
  EXPECT_EQ(c.GetFirstMonth().GetYear(), 2024);
}

// A new theme-image set refreshes and redraws a picker whose paint theme
// follows the images (the native look); other themes ignore it. A picker gone no longer
// listens.
TEST_F(DatePickerTest, ANewThemeImageSetRefreshesAPickerThatFollowsIt) {
  // Counts the refreshes and passes each on to the base class, so the control still lays itself
  // out with real metrics.
  class CountingPaintManager : public CTKDatePickerPaintManager {
   public:
    explicit CountingPaintManager(TKPaintTheme theme) { m_paintTheme = theme; }
    void RefreshMetrics() override {
      ++refreshes;
      CTKDatePickerPaintManager::RefreshMetrics();
    }
    int refreshes = 0;
  };
  CTKNotifyConnection* images = GetResourceImages()->GetConnection();
  for (TKPaintTheme theme : {TKPaintTheme::NativeXP, TKPaintTheme::Office2003}) {
    const bool follows = theme == TKPaintTheme::NativeXP;
    auto c = MakeControl();
    // Nothing here deletes the manager once the control has it. Its counter is read only inside
    // this pass of the loop, while the control is alive.
    auto* pm = new CountingPaintManager(theme);
    c->SetPaintManager(pm);
    ::UpdateWindow(c->m_hWnd);
    pv::test::PumpUntilIdle();
    ExpectSane(*c);
    // The window has to be clean before the broadcast; if it were still dirty, the IsDirty check
    // after it would prove nothing.
    ASSERT_FALSE(c->IsDirty()) << TKPaintThemeNumber(theme);
    // Installing the manager may refresh it as well, so the test compares with the count taken
    // here and not with zero.
    const int before = pm->refreshes;
    images->BroadcastEvent(CTKResourceImages::kEventImagesChanged, 0, 0);
    EXPECT_EQ(pm->refreshes - before, follows ? 1 : 0) << TKPaintThemeNumber(theme);
    EXPECT_EQ(c->IsDirty(), follows ? TRUE : FALSE) << TKPaintThemeNumber(theme);
    // The neighbouring event code must leave the count as it was: the control has to look at the
    // code, not just at the sender.
    images->BroadcastEvent(CTKResourceImages::kEventImagesChanged + 1, 0, 0);  // another event
    EXPECT_EQ(pm->refreshes - before, follows ? 1 : 0) << TKPaintThemeNumber(theme);
    ExpectSane(*c);
  }
  // Both controls were destroyed at the end of their pass. One still registered would be called
  // here after its destruction.
  images->BroadcastEvent(CTKResourceImages::kEventImagesChanged, 0, 0);  // nobody left to tell
}

// ---- mouse selection ----------------------------------------------------------------------------
TEST_F(DatePickerTest, ClickCtrlClickAndCtrlDeselect) {
  // Every expectation compares sets of day numbers, so the way the collection splits days into
  // blocks matters only where the block count is checked.
  auto c = MakeControl();
  ClickDay(*c, Date(2024, 3, 5));
  EXPECT_EQ(Selected(*c->GetSelectedDays()), std::set<int>{DayNumber(2024, 3, 5)});
  ClickDay(*c, Date(2024, 3, 7), FCONTROL);
  // The 7th was added before the 6th, so this click fills a gap between two blocks. They must
  // merge into one block, 5 to 7 March, which the block count below confirms.
  ClickDay(*c, Date(2024, 3, 6), FCONTROL);
  EXPECT_EQ(Selected(*c->GetSelectedDays()), Range(DayNumber(2024, 3, 5), DayNumber(2024, 3, 7)));
  EXPECT_EQ(c->GetSelectedDays()->GetSelectedBlocksCount(), 1);
  ClickDay(*c, Date(2024, 3, 6), FCONTROL);  // a selected day: deselects
  EXPECT_EQ(Selected(*c->GetSelectedDays()), (std::set<int>{DayNumber(2024, 3, 5), DayNumber(2024, 3, 7)}));
  ClickDay(*c, Date(2024, 3, 20));  // without Ctrl: starts afresh
  EXPECT_EQ(Selected(*c->GetSelectedDays()), std::set<int>{DayNumber(2024, 3, 20)});
}

TEST_F(DatePickerTest, ShiftClickOnAFreshControlSelectsOnlyTheClickedDay) {
  auto c = MakeControl();
  // With a null anchor there is no day to extend from, so Shift+click has to act like a plain
  // click and set the anchor itself.
  EXPECT_EQ(c->GetDragAnchor().GetStatus(), COleDateTime::null);
  ClickDay(*c, Date(2024, 3, 15), FSHIFT);
  EXPECT_EQ(Selected(*c->GetSelectedDays()), std::set<int>{DayNumber(2024, 3, 15)});
  // A later Shift+click extends from that anchor.
  ClickDay(*c, Date(2024, 3, 12), FSHIFT);
  // The range runs backwards from the anchor: 12 to 15 March, both ends included, four days.
  EXPECT_EQ(Selected(*c->GetSelectedDays()), Range(DayNumber(2024, 3, 12), DayNumber(2024, 3, 15)));
}

TEST_F(DatePickerTest, DragWithMaximumThreeKeepsTheDaysNearestTheAnchor) {
  // Forwards and backwards, because the limit has to cut the far end of the drag each time and not
  // simply the later days.
  for (int direction : {+1, -1}) {
    auto c = MakeControl();
    c->SetMaxSelCount(3);
    const COleDateTime anchor = Date(2024, 3, 15);
    // Nine days away is 24 or 6 March. Both lie in the displayed month, so CellOf finds their
    // cells and the results can be used unchecked.
    const COleDateTime end = anchor + COleDateTimeSpan(9 * direction, 0, 0, 0);
    const CPoint from = CentreOf(CellOf(*c, anchor)->GetRect()), to = CentreOf(CellOf(*c, end)->GetRect());
    // The mouse calls below name no window, so the client points are converted first.
    const POINT a = pv::test::ClientPoint(c->m_hWnd, from.x, from.y), b = pv::test::ClientPoint(c->m_hWnd, to.x, to.y);
    pv::test::MouseDown(pv::test::Button::Left, a.x, a.y);
    // The button stays down while the messages are pumped, so the checks that follow see the
    // control in the middle of the drag.
    pv::test::MouseMove(b.x, b.y);
    pv::test::PumpUntilIdle();
    ExpectSane(*c);
    // While dragging, the picture shows what the release will select.
    int shown = 0;
    // Looks at 5 to 25 March, wider than the drag itself, so a day shown selected on the wrong
    // side of the anchor would be counted too.
    for (int k = -10; k <= 10; ++k) shown += c->IsSelected(anchor + COleDateTimeSpan(k, 0, 0, 0)) ? 1 : 0;
    EXPECT_EQ(shown, 3);
    pv::test::MouseUp(pv::test::Button::Left, b.x, b.y);
    pv::test::PumpUntilIdle();
    ExpectSane(*c);
    const int first = DayNumber(2024, 3, 15);
    // Ten days were dragged over and three stay, the anchor among them: 15 to 17 March forwards,
    // 13 to 15 March backwards.
    EXPECT_EQ(Selected(*c->GetSelectedDays()), direction > 0 ? Range(first, first + 2) : Range(first - 2, first))
        << "direction " << direction;
  }
}

TEST_F(DatePickerTest, WeekNumberClickAndDragSelectWholeWeeks) {
  auto c = MakeControl();
  CTKDatePickerItemMonth* m = c->GetMonth(0);
  // Row 2 of March 2024 (Monday first) is 11-17 March.
  const CRect row2 = m->GetDay(14)->GetRect(), row3 = m->GetDay(21)->GetRect(), row1 = m->GetDay(7)->GetRect();
  // The week-number column gives x and a day cell of the row gives y. Rows hold seven cells, so
  // row n begins at cell 7n: the grid starts on 26 February, and cell 14 is 11 March.
  const int x = (m->m_rcWeekNumbers.left + m->m_rcWeekNumbers.right) / 2;
  auto at = [&](const CRect& r) { return pv::test::ClientPoint(c->m_hWnd, x, (r.top + r.bottom) / 2); };

  POINT p = at(row2);
  pv::test::Click(p.x, p.y);
  pv::test::PumpUntilIdle();
  ExpectSane(*c);
  EXPECT_EQ(Selected(*c->GetSelectedDays()), Range(DayNumber(2024, 3, 11), DayNumber(2024, 3, 17)));

  // Pressed on the week of 11 March and released on the one below: both weeks are selected in
  // full, 14 days up to the 24th.
  pv::test::MouseDown(pv::test::Button::Left, p.x, p.y);
  const POINT down = at(row3);
  pv::test::MouseMove(down.x, down.y);
  pv::test::MouseUp(pv::test::Button::Left, down.x, down.y);
  pv::test::PumpUntilIdle();
  ExpectSane(*c);
  EXPECT_EQ(Selected(*c->GetSelectedDays()), Range(DayNumber(2024, 3, 11), DayNumber(2024, 3, 24)));

  // Upwards, the week where the drag began must stay whole. If the range were anchored on its
  // Monday alone, 12 to 17 March would be lost.
  pv::test::MouseDown(pv::test::Button::Left, p.x, p.y);
  const POINT up = at(row1);
  pv::test::MouseMove(up.x, up.y);
  pv::test::MouseUp(pv::test::Button::Left, up.x, up.y);
  pv::test::PumpUntilIdle();
  ExpectSane(*c);
  EXPECT_EQ(Selected(*c->GetSelectedDays()), Range(DayNumber(2024, 3, 4), DayNumber(2024, 3, 17)));
}

TEST_F(DatePickerTest, TodayButtonWithMaximumZeroShowsTodaysMonthOnly) {
  auto c = MakeControl();
  // Moves the view away from March first, so that the jump back to today's month can be seen.
  c->EnsureVisible(Date(2023, 7, 1));
  // With a maximum of 0 no day can be selected, so the button is left with its other effect,
  // showing the month.
  c->SetMaxSelCount(0);
  const CPoint p = CentreOf(c->GetButtons()[0]->m_rcButton);
  pv::test::ClickClient(c->m_hWnd, p.x, p.y);
  pv::test::PumpUntilIdle();
  ExpectSane(*c);
  EXPECT_EQ(c->GetFirstMonth().GetMonth(), 3);
  EXPECT_EQ(c->GetSelectedDays()->GetSelectedDaysCount(), 0);
  // With -1 the same click on the same spot also selects today, 14 March.
  c->SetMaxSelCount(-1);
  pv::test::ClickClient(c->m_hWnd, p.x, p.y);
  pv::test::PumpUntilIdle();
  ExpectSane(*c);
  EXPECT_EQ(Selected(*c->GetSelectedDays()), std::set<int>{DayNumber(2024, 3, 14)});
}

TEST_F(DatePickerTest, AddingAHeldDayDoesNotRedraw) {
  auto c = MakeControl();
  c->SetSelRange(Date(2024, 3, 4), Date(2024, 3, 8));
  pv::test::PumpUntilIdle();
  ExpectSane(*c);
  // The redraw from SetSelRange must be finished, or the dirty flag would say nothing about
  // AddDay.
  ASSERT_FALSE(c->IsDirty());
  // The 6th already lies within 4 to 8 March, so the selection does not change and nothing may be
  // invalidated; the 9th below does extend it.
  c->GetSelectedDays()->AddDay(Date(2024, 3, 6));
  EXPECT_FALSE(c->IsDirty());
  c->GetSelectedDays()->AddDay(Date(2024, 3, 9));
  EXPECT_TRUE(c->IsDirty());
  EXPECT_EQ(Selected(*c->GetSelectedDays()), Range(DayNumber(2024, 3, 4), DayNumber(2024, 3, 9)));
}

// ---- keyboard -------------------------------------------------------------------------------------
TEST_F(DatePickerTest, ShiftRightWithMaximumThreeSelectsAtMostThreeDays) {
  auto c = MakeControl();
  c->SetMaxSelCount(3);
  ClickDay(*c, Date(2024, 3, 10));
  const int first = DayNumber(2024, 3, 10);
  for (int i = 1; i <= 6; ++i) {
    pv::test::Chord(FSHIFT, VK_RIGHT);
    pv::test::PumpUntilIdle();
    ExpectSane(*c);
    // The range grows to the limit and then stands still: 10 to 11 March after one press, 10 to 12
    // after two and after each later one.
    EXPECT_EQ(Selected(*c->GetSelectedDays()), Range(first, first + std::min(i, 2))) << i << " presses";
  }
  // The focus is not held back by the limit: after six presses it is on 16 March, four days beyond
  // the last selected day.
  EXPECT_EQ(CTKDatePickerDaysCollection::DayOf(c->GetFocusDay()), first + 6);
}

TEST_F(DatePickerTest, ShiftRangeKeepsItsAnchorAcrossAMonthBoundary) {
  auto c = MakeControl();
  ClickDay(*c, Date(2024, 3, 30));
  // March's grid shows up to 7 April: the ninth step scrolls to April.
  for (int i = 0; i < 10; ++i) pv::test::Chord(FSHIFT, VK_RIGHT);
  // All ten presses are sent before this one pump, so the scroll to April happens between key
  // steps with no pause for the test to repair anything.
  pv::test::PumpUntilIdle();
  ExpectSane(*c);
  EXPECT_EQ(c->GetFirstMonth().GetMonth(), 4);
  // Ten steps from 30 March end on 9 April. The anchor has to be kept as a date, since the grid's
  // cells were filled anew when the month changed.
  EXPECT_EQ(Selected(*c->GetSelectedDays()), Range(DayNumber(2024, 3, 30), DayNumber(2024, 4, 9)));
}

TEST_F(DatePickerTest, PageKeysKeepTheDayOfTheMonthWherePossible) {
  // Page keys move by a month, with Ctrl by a year. A day that the target month lacks becomes its
  // last day: 31 January gives 29 February in 2024 but 28 February in 2023, and 29 February 2024
  // plus a year gives 28 February 2025.
  struct Case {
    year_month_day from;
    UINT key;
    BYTE modifiers;
    year_month_day want;
  } cases[] = {
      {2024y / January / 31, VK_NEXT, 0, 2024y / February / last},
      {2023y / January / 31, VK_NEXT, 0, 2023y / February / last},
      {2023y / March / 31, VK_PRIOR, 0, 2023y / February / last},
      {2024y / February / 29, VK_NEXT, FCONTROL, 2025y / February / last},
      {2024y / March / 15, VK_PRIOR, FCONTROL, 2023y / March / 15},
  };
  for (const Case& k : cases) {
    auto c = MakeControl();
    // DayNumber counts from 30 December 1899, day zero of a DATE, so its result converts directly.
    const COleDateTime from(static_cast<DATE>(DayNumber(k.from)));
    c->EnsureVisible(from);
    c->SetCurSel(from);
    if (k.modifiers) pv::test::Chord(k.modifiers, k.key);
    else pv::test::KeyPress(k.key);
    pv::test::PumpUntilIdle();
    ExpectSane(*c);
    const int want = DayNumber(year_month_day{sys_days(k.want)});
    EXPECT_EQ(Selected(*c->GetSelectedDays()), std::set<int>{want})
        << static_cast<int>(k.from.year()) << "-" << static_cast<unsigned>(k.from.month());
    COleDateTime first, last;
    // The step must also scroll: the selected day has to lie between the first and last visible
    // days, or the user would lose sight of it.
    ASSERT_TRUE(c->GetVisibleDays(first, last));
    EXPECT_LE(CTKDatePickerDaysCollection::DayOf(first), want);
    EXPECT_GE(CTKDatePickerDaysCollection::DayOf(last), want);
  }
}

TEST_F(DatePickerTest, HomeAndEndGoToTheEndsOfTheWeek) {
  auto c = MakeControl();
  // Weeks begin on Monday, so this Sunday is the last day of its week: Home goes back six days to
  // the 11th, and End returns to the 17th.
  c->SetCurSel(Date(2024, 3, 17));  // a Sunday
  pv::test::KeyPress(VK_HOME);
  pv::test::PumpUntilIdle();
  ExpectSane(*c);
  EXPECT_EQ(Selected(*c->GetSelectedDays()), std::set<int>{DayNumber(2024, 3, 11)});
  pv::test::KeyPress(VK_END);
  pv::test::PumpUntilIdle();
  ExpectSane(*c);
  EXPECT_EQ(Selected(*c->GetSelectedDays()), std::set<int>{DayNumber(2024, 3, 17)});
  // With Ctrl, End goes to the end of the month instead of the week, so the focus lands on 31
  // March.
  pv::test::Chord(FCONTROL, VK_END);
  pv::test::PumpUntilIdle();
  ExpectSane(*c);
  EXPECT_EQ(CTKDatePickerDaysCollection::DayOf(c->GetFocusDay()), DayNumber(2024, 3, 31));
}

TEST_F(DatePickerTest, KeyStepTellsTheOwnerOnceWithFocusKept) {
  auto c = MakeControl();
  ClickDay(*c, Date(2024, 3, 10));
  int events = 0;
  // Hooked up after the click above, so the counter sees just the key step. Dropping the 10th and
  // taking the 17th must arrive as one event.
  EventHook hook(*c, TK_DPEVENT_SELCHANGED, [&](WPARAM, LPARAM) {
    ++events;
    c->ClearFocus();  // whatever the owner does, the key's focus stays
  });
  pv::test::KeyPress(VK_DOWN);
  pv::test::PumpUntilIdle();
  ExpectSane(*c);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(CTKDatePickerDaysCollection::DayOf(c->GetFocusDay()), DayNumber(2024, 3, 17));
}

// ---- the calendar's ends ----------------------------------------------------------------------------
// Every key step stays between 1 January 100 and 31 December 9999: the
// focus and every selected day are real days, and a later Page Down moves
// on from there.
TEST_F(DatePickerTest, KeyStepsStopAtTheCalendarsEnds) {
  struct Case {
    const char* name;
    year_month_day from;
    std::vector<std::pair<BYTE, UINT>> keys;
    year_month_day focus;
    std::set<int> selection;
  };
  // The first day is a negative number, since it lies before 30 December 1899; comparisons and
  // sets of day numbers work the same for it.
  const int last = DayNumber(9999, 12, 31), first = DayNumber(100, 1, 1);
  // Steps that would leave the calendar stop at its end: 27 December 9999 plus a week gives the
  // 31st. Ctrl+Page Down from 15 March 9999 has no next year, so it goes to December and keeps the
  // 15th. The second Shift+Right finds the focus at the end already and leaves the range at two
  // days.
  const Case cases[] = {
      {"Right past the last day",
       9999y / December / 30,
       {{0, VK_RIGHT}, {0, VK_RIGHT}, {0, VK_RIGHT}},
       9999y / December / 31,
       {last}},
      {"Down past the last day", 9999y / December / 27, {{0, VK_DOWN}}, 9999y / December / 31, {last}},
      {"End of the last week", 9999y / December / 31, {{0, VK_END}}, 9999y / December / 31, {last}},
      {"Right, then Page Down",
       9999y / December / 30,
       {{0, VK_RIGHT}, {0, VK_RIGHT}, {0, VK_NEXT}},
       9999y / December / 31,
       {last}},
      {"Ctrl+Page Down in the last year",
       9999y / March / 15,
       {{FCONTROL, VK_NEXT}},
       9999y / December / 15,
       {DayNumber(9999, 12, 15)}},
      {"Shift+Right keeps a real range",
       9999y / December / 30,
       {{FSHIFT, VK_RIGHT}, {FSHIFT, VK_RIGHT}},
       9999y / December / 31,
       {last - 1, last}},
      {"Up before the first day", 100y / January / 3, {{0, VK_UP}}, 100y / January / 1, {first}},
      {"Left before the first day", 100y / January / 1, {{0, VK_LEFT}, {0, VK_LEFT}}, 100y / January / 1, {first}},
      {"Home of the first week", 100y / January / 1, {{0, VK_HOME}}, 100y / January / 1, {first}},
      {"Up, then Page Up", 100y / January / 3, {{0, VK_UP}, {0, VK_PRIOR}}, 100y / January / 1, {first}},
  };
  for (const Case& k : cases) {
    auto c = MakeControl();
    const COleDateTime from(static_cast<DATE>(DayNumber(k.from)));
    c->EnsureVisible(from);
    c->SetCurSel(from);
    ExpectSane(*c);
    for (const auto& [modifiers, key] : k.keys) {
      if (modifiers) pv::test::Chord(modifiers, key);
      else pv::test::KeyPress(key);
      // Pumped after every key, so an invalid focus date between two steps is caught even if a
      // later key would hide it.
      pv::test::PumpUntilIdle();
      ExpectSane(*c);
      EXPECT_EQ(c->GetFocusDay().GetStatus(), COleDateTime::valid) << k.name;
    }
    EXPECT_EQ(CTKDatePickerDaysCollection::DayOf(c->GetFocusDay()), DayNumber(k.focus)) << k.name;
    EXPECT_EQ(Selected(*c->GetSelectedDays()), k.selection) << k.name;
    COleDateTime lo, hi;
    // The ends of the range are checked as dates too, because a day number past the calendar still
    // looks like an ordinary integer in the set above.
    ASSERT_TRUE(c->GetSelRange(lo, hi)) << k.name;
    EXPECT_EQ(lo.GetStatus(), COleDateTime::valid) << k.name;
    EXPECT_EQ(hi.GetStatus(), COleDateTime::valid) << k.name;
  }
}

// A grid ending in December 9999 shows each month once, and the cells
// after 31 December 9999 stay empty (no "-1" drawn there) and take no click.
TEST_F(DatePickerTest, AGridAtTheLastMonthShowsEachMonthOnceAndNoDaysAfterIt) {
  // Four months and a single one: the larger grid could repeat December in its spare places, the
  // smaller one could scroll past it.
  for (int size : {2, 1}) {
    auto c = MakeControl(size, size);
    const int count = size * size;
    ASSERT_EQ(c->GetMonthCount(), count);
    c->EnsureVisible(Date(9999, 12, 1));
    // Tries to go one month beyond December 9999, which must leave the grid where it is.
    c->ScrollRight(1);
    pv::test::PumpUntilIdle();
    ExpectSane(*c);
    ASSERT_EQ(c->GetMonthCount(), count);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(c->GetMonth(i)->GetMonth().GetYear(), 9999) << i;
      // The grid has to end in December: four months are 9, 10, 11 and 12, and a single one is 12.
      EXPECT_EQ(c->GetMonth(i)->GetMonth().GetMonth(), 12 - count + 1 + i) << i;
    }
    // The last month's cells: 31 December is drawn, the cells after it are
    // plain background.
    ::RedrawWindow(c->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pv::test::PumpUntilIdle();
    CTKDatePickerItemMonth* december = c->GetMonth(count - 1);
    const CTKDatePickerItemDay* lastDay = CellOf(*c, Date(9999, 12, 31));
    ASSERT_NE(lastDay, nullptr);
    // Pixels of a cell unlike the control's background: text.
    const COLORREF back = c->GetPaintManager()->GetBackgroundColor();
    // Leaves out a one-pixel edge of the cell, so a border does not count as text, and masks off
    // the top byte so that red, green and blue alone are compared.
    auto inkPixels = [&](const CRect& r) {
      int n = 0;
      for (int y = r.top + 1; y < r.bottom - 1; ++y)
        for (int x = r.left + 1; x < r.right - 1; ++x)
          if ((pv::test::WindowPixel(c->m_hWnd, x, y) & 0xFFFFFF) != (back & 0xFFFFFF)) ++n;
      return n;
    };
    // Shows that the count does find text in a drawn cell; without this, the zeros expected below
    // could come from a window that was not painted.
    EXPECT_GT(inkPixels(lastDay->GetRect()), 0);
    int after = 0;
    // Walks back from the last cell to 31 December, so just the cells after that day are examined.
    for (int k = december->GetDayCount() - 1; k >= 0; --k) {
      CTKDatePickerItemDay* cell = december->GetDay(k);
      if (cell == lastDay) break;
      ++after;
      EXPECT_EQ(cell->GetDate().GetStatus(), COleDateTime::invalid) << k;
      EXPECT_EQ(inkPixels(cell->GetRect()), 0) << size << "x" << size << " cell " << k;
    }
    EXPECT_GT(after, 0);  // 31 December 9999 is a Friday: the grid runs on
    // A click there selects nothing.
    const CPoint p = CentreOf(december->GetDay(december->GetDayCount() - 1)->GetRect());
    // The cell clicked is the last of the grid, which the count above proves to lie after 31
    // December. It has no valid date to select.
    pv::test::ClickClient(c->m_hWnd, p.x, p.y);
    pv::test::PumpUntilIdle();
    ExpectSane(*c);
    EXPECT_TRUE(Selected(*c->GetSelectedDays()).empty());
  }
}

// ---- GoModal --------------------------------------------------------------------------------------
class DatePickerModalTest : public DatePickerTest {
 public:
  // Runs GoModal with `script` queuing input once the window is up.
  BOOL RunModal(CTKDatePickerControl& c, std::function<void(CTKDatePickerControl&)> script) {
    // Five pixels are added on each side, which moves the left edge to a negative value; the
    // offset is worked out from the rectangle itself, so its corner lands at 200, 150.
    CRect r;
    c.GetMinReqRect(&r, 1, 1);
    r.InflateRect(5, 5);
    r.OffsetRect(200 - r.left, 150 - r.top);
    // When the event comes the window exists, so a script can locate cells, but the loop is not
    // yet running. Input queued now is the first that the loop will take.
    EventHook hook(c, TK_DPEVENT_MODALSTART, [&](WPARAM, LPARAM) {
      EXPECT_TRUE(c.IsModal() == FALSE);  // raised just before the loop
      script(c);
    });
    const BOOL result = c.GoModal(r, host.get());
    // The window is gone after the call, so positions from one run are of no use in the next;
    // scripts compute theirs inside the event.
    EXPECT_EQ(c.m_hWnd, nullptr);  // made anew by every call
    return result;
  }
  // Queues the click without pumping, unlike ClickDay: the messages are meant for GoModal's own
  // loop. The date must be in the displayed month, since the cell is used unchecked.
  void QueueDayClick(CTKDatePickerControl& c, const COleDateTime& date) {
    const CPoint p = CentreOf(CellOf(c, date)->GetRect());
    const POINT s = pv::test::ClientPoint(c.m_hWnd, p.x, p.y);
    pv::test::Click(s.x, s.y);
  }
};

TEST_F(DatePickerModalTest, Outcomes) {
  struct Case {
    const char* name;
    // The fixture is passed in as an argument because the scripts in the table capture nothing,
    // yet some of them need QueueDayClick.
    std::function<void(DatePickerModalTest*, CTKDatePickerControl&)> script;
    BOOL want;
    std::set<int> selection;
  };
  const int d14 = DayNumber(2024, 3, 14), d20 = DayNumber(2024, 3, 20), d21 = DayNumber(2024, 3, 21);
  const Case cases[] = {
      {"click outside",
       [](DatePickerModalTest*, CTKDatePickerControl& c) {
         // A negative x lies to the left of the window's client area.
         const POINT s = pv::test::ClientPoint(c.m_hWnd, -30, 10);
         pv::test::Click(s.x, s.y);
       },
       FALSE,
       {d14}},
      {"Enter", [](DatePickerModalTest*, CTKDatePickerControl&) { pv::test::KeyPress(VK_RETURN); }, TRUE, {d14}},
      {"Escape", [](DatePickerModalTest*, CTKDatePickerControl&) { pv::test::KeyPress(VK_ESCAPE); }, FALSE, {d14}},
      {"day click",
       [](DatePickerModalTest* t, CTKDatePickerControl& c) {
         t->QueueDayClick(c, Date(2024, 3, 20));
         pv::test::KeyPress(VK_ESCAPE);  // never reached: the click ended the loop
       },
       TRUE,
       {d20}},
      {"Ctrl+click, then Enter",
       [](DatePickerModalTest* t, CTKDatePickerControl& c) {
         // Ctrl stays down over both clicks: a click with Ctrl adds a day and leaves the loop
         // running, whereas the plain click in the case before ends it.
         pv::test::KeyDown(VK_CONTROL);
         t->QueueDayClick(c, Date(2024, 3, 20));
         t->QueueDayClick(c, Date(2024, 3, 21));
         pv::test::KeyUp(VK_CONTROL);
         pv::test::KeyPress(VK_RETURN);
       },
       TRUE,
       {d14, d20, d21}},
      {"Ctrl+click, then the queue runs dry",
       [](DatePickerModalTest* t, CTKDatePickerControl& c) {
         // With no input left the loop ends as cancelled, yet the 20th stays selected: FALSE does
         // not undo what was chosen before, so a caller has to go by the result.
         pv::test::KeyDown(VK_CONTROL);
         t->QueueDayClick(c, Date(2024, 3, 20));
         pv::test::KeyUp(VK_CONTROL);
       },
       FALSE,
       {d14, d20}},
      {"mouse captured away",
       [](DatePickerModalTest*, CTKDatePickerControl&) { pv::test::CaptureLoss(); },
       FALSE,
       {d14}},
      {"None button",
       [](DatePickerModalTest*, CTKDatePickerControl& c) {
         // TRUE with an empty selection: the result says that the user decided, not that there is
         // a day to read.
         const CPoint p = CentreOf(c.GetButtons()[1]->m_rcButton);
         const POINT s = pv::test::ClientPoint(c.m_hWnd, p.x, p.y);
         pv::test::Click(s.x, s.y);
       },
       TRUE,
       {}},
  };
  for (const Case& k : cases) {
    CTKDatePickerControl c;
    // Set before there is a window, so the 14th in an expected selection shows what survived the
    // run.
    c.GetSelectedDays()->SelectDay(Date(2024, 3, 14));
    c.EnsureVisible(Date(2024, 3, 14));
    const BOOL result = RunModal(c, [&](CTKDatePickerControl& ctl) { k.script(this, ctl); });
    EXPECT_EQ(result, k.want) << k.name;
    EXPECT_EQ(Selected(*c.GetSelectedDays()), k.selection) << k.name;
    // Takes messages a script left behind, such as the Escape after the day click, so that they
    // cannot reach the next case.
    pv::test::PumpUntilIdle();
    ExpectSane(c);
  }
}

TEST_F(DatePickerModalTest, EnterAfterStepsPastTheLastDayGivesTheLastDay) {
  CTKDatePickerControl c;
  c.SetMaxSelCount(1);
  c.GetSelectedDays()->SelectDay(Date(9999, 12, 30));
  c.EnsureVisible(Date(9999, 12, 30));
  const BOOL result = RunModal(c, [](CTKDatePickerControl&) {
    // All five keys wait in the queue together: the first Right reaches the 31st, the others and
    // Page Down have nowhere to go, and Enter then accepts the focus day.
    for (UINT key : {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_NEXT, VK_RETURN}) pv::test::KeyPress(key);
  });
  EXPECT_TRUE(result);
  ExpectSane(c);
  ASSERT_EQ(c.GetSelectedDays()->GetSelectedBlocksCount(), 1);
  // Turns the block's day number back into a date, as a caller would: a number past the calendar's
  // end would give an invalid date here.
  const COleDateTime chosen =
      CTKDatePickerDaysCollection::DateOfDay(c.GetSelectedDays()->GetSelectedBlock(0).nDateBegin);
  EXPECT_EQ(chosen.GetStatus(), COleDateTime::valid);
  EXPECT_EQ(CTKDatePickerDaysCollection::DayOf(chosen), DayNumber(9999, 12, 31));
}

TEST_F(DatePickerModalTest, RunsAgainAndGivesTheFocusBack) {
  CWnd edit;
  ASSERT_TRUE(edit.CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), host.get(), 7));
  // Focus is on a control other than the host, so the check after the run shows that the previous
  // focus window gets it back, not simply the parent.
  edit.SetFocus();
  CTKDatePickerControl c;
  c.SetMaxSelCount(1);
  EXPECT_TRUE(RunModal(c, [this](CTKDatePickerControl& ctl) { QueueDayClick(ctl, Date(2024, 3, 5)); }));
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);
  // A second run on the same object needs a new window but keeps the selection. With a maximum of
  // one, the 6th must replace the 5th from the first run.
  EXPECT_TRUE(RunModal(c, [this](CTKDatePickerControl& ctl) { QueueDayClick(ctl, Date(2024, 3, 6)); }));
  EXPECT_EQ(Selected(*c.GetSelectedDays()), std::set<int>{DayNumber(2024, 3, 6)});
}

// A pop-up asked once the program's loop has taken the session's quit (an
// exit step that asks, with nobody left to answer) answers at once as
// cancelled: input still queued is not taken as the user's choice.
TEST_F(DatePickerModalTest, AskedAfterTheLoopTookTheSessionsQuitItIsCancelledAndTakesNoInput) {
  // A destructor does the clean-up so that it also runs when an assertion leaves the test early;
  // otherwise the ended session would spill over into later tests.
  struct SessionGoesOnAfter {
    ~SessionGoesOnAfter() { pv::test::ForgetSessionEnd(); }
  } goesOn;
  host->ShowWindow(SW_HIDE);  // kept from the closes the session's end asks for
  // GetMessage returns 0 when it takes the quit message, which ends the loop below. From then on
  // the queue holds no quit for GoModal to find, so it has to learn of the session's end in
  // another way.
  pv::BeginSessionEnd();
  MSG m{};
  while (::GetMessage(&m, nullptr, 0, 0)) ::DispatchMessage(&m);
  host->ShowWindow(SW_SHOWNA);
  CTKDatePickerControl c;
  c.GetSelectedDays()->SelectDay(Date(2024, 3, 14));
  c.EnsureVisible(Date(2024, 3, 14));
  // Were the click taken, the result would be TRUE and the selection the 20th, as in the day-click
  // case of Outcomes.
  EXPECT_FALSE(RunModal(c, [this](CTKDatePickerControl& ctl) { QueueDayClick(ctl, Date(2024, 3, 20)); }));
  EXPECT_EQ(Selected(*c.GetSelectedDays()), std::set<int>{DayNumber(2024, 3, 14)});
}

TEST_F(DatePickerTest, EnterAndEscapeOutsideGoModalOnlyTakeTheDefault) {
  auto c = MakeControl();
  c->SetCurSel(Date(2024, 3, 8));
  // The same two keys end the loop in GoModal. In a child control they must neither destroy the
  // window nor change the selection.
  pv::test::KeyPress(VK_RETURN);
  pv::test::KeyPress(VK_ESCAPE);
  pv::test::PumpUntilIdle();
  ExpectSane(*c);
  EXPECT_TRUE(::IsWindow(c->m_hWnd));
  EXPECT_EQ(Selected(*c->GetSelectedDays()), std::set<int>{DayNumber(2024, 3, 8)});
}

}  // namespace
