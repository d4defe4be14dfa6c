// Locale formatting of dates, the counting allocators and row batches, and
// the behaviour settings.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/system/locale.h"
#include "platform/system/processmemory.h"
#include "tests/support/measured_exit.h"
#include "toolkit/report/reportallocator.h"
#include "toolkit/report/reportbehavior.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportlocale.h"
#include "toolkit/report/reportrecords.h"

namespace {

// The C library's strftime in en_US.UTF-8 (or C, whose English names are
// the same) for a date.
std::string Strftime(const char* format, int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  // The C library counts years from 1900 and months from 0, so December 2026 is stored as tm_year
  // 126 and tm_mon 11.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  // mktime may also normalise the hour for daylight saving, so it works on a copy. Only the
  // weekday and day of the year are taken back, and the caller's clock time is formatted
  // unchanged.
  std::tm copy = tm;
  std::mktime(&copy);  // fills the weekday and the day of the year
  tm.tm_wday = copy.tm_wday;
  tm.tm_yday = copy.tm_yday;
  char buffer[256];
  size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
  // The returned length bounds the string, because the buffer's contents are unspecified when
  // strftime returns 0.
  return std::string(buffer, n);
}

}  // namespace

TEST(ReportLocale, DatesMatchTheCLibrary) {
  const char* saved = std::setlocale(LC_TIME, nullptr);
  // The name is copied at once, since a later setlocale call may overwrite the storage the pointer
  // refers to.
  std::string previous = saved ? saved : "C";
  if (!std::setlocale(LC_TIME, "en_US.UTF-8")) std::setlocale(LC_TIME, "C");
  // The last two formats check that a doubled percent sign uses up both characters before a token
  // is read: for day 8, "%%d %%%d" gives "%d %08".
  const char* formats[] = {"%a %b/%d/%Y %I:%M %p", "%A %B", "%y %H:%M:%S", "%j",      "%U", "%W", "%w",
                           "%a %Y-%m-%d",          "%H:%M", "100%% %d",    "%%d %%%d"};
  // The fixed seed repeats the same dates on each run, so a failure can be reproduced.
  std::mt19937 random(5);
  for (int n = 0; n < 400; ++n) {
    int year = 1901 + static_cast<int>(random() % 180);
    int month = 1 + static_cast<int>(random() % 12);
    // Days stop at 28 so that each drawn date exists in its month, February included.
    int day = 1 + static_cast<int>(random() % 28);
    int hour = static_cast<int>(random() % 24);
    int minute = static_cast<int>(random() % 60);
    int second = static_cast<int>(random() % 60);
    if (n == 0) year = 2026, month = 12, day = 8, hour = 19, minute = 30, second = 0;
    COleDateTime date(year, month, day, hour, minute, second);
    for (const char* format : formats) {
      // 0x0409 is the US English locale identifier, matching the names strftime gives in either
      // locale set above.
      CString ours = CTKReportControlLocale::FormatDateTimeLCID(date, CString(format), 0x0409);
      ASSERT_EQ(CStringA(ours).GetString(), Strftime(format, year, month, day, hour, minute, second))
          << format << " on " << year << "-" << month << "-" << day;
    }
  }
  std::setlocale(LC_TIME, previous.c_str());
}

TEST(ReportLocale, TokensWithoutLeadingZerosAndSpecialValues) {
  // Day, hour, minute and second are single digits, so %d gives 08 where %#d gives 8. December 8
  // is day 334 + 8 = 342 of this year, the value expected for %j.
  COleDateTime date(2026, 12, 8, 7, 5, 3);
  struct {
    const char16_t* format;
    const char16_t* expected;
  } const table[] = {
      {u"100%% %d", u"100% 08"}, {u"%#d", u"8"},       {u"%#m/%#d %#H:%#M:%#S", u"12/8 7:5:3"},
      {u"%j", u"342"},           {u"%#I %p", u"7 AM"}, {u"%c", u"12/8/2026 7:05:03 AM"},
      {u"%%%%", u"%%"},          {u"%q%", u"%q%"},
  };
  for (auto c : table)
    EXPECT_EQ(CTKReportControlLocale::FormatDateTime(date, c.format), c.expected) << CStringA(c.format).GetString();
  COleDateTime invalid;
  invalid.SetStatus(COleDateTime::invalid);
  COleDateTime null;
  null.SetStatus(COleDateTime::null);
  EXPECT_EQ(CTKReportControlLocale::FormatDateTime(invalid, u"%d"), u"");
  // The format holds no token, yet the result must be empty: the date's status decides, not
  // whether the format uses the date.
  EXPECT_EQ(CTKReportControlLocale::FormatDateTime(null, u"text"), u"");
  EXPECT_EQ(CTKReportControlLocale::GetActiveLCID(), LOCALE_USER_DEFAULT);

  COleVariant value(u"12");
  // The conversion is done in place, so the variant itself holds the integer that the next line
  // reads from lVal.
  EXPECT_TRUE(CTKReportControlLocale::ChangeVariantType(&value, VT_I4, FALSE));
  EXPECT_EQ(value.lVal, 12);
  COleVariant word(u"twelve");
  EXPECT_FALSE(CTKReportControlLocale::ChangeVariantType(&word, VT_I4, FALSE));
  // The flag proves that the handler ran. Without it, a call that merely returned FALSE would pass
  // unnoticed.
  bool raised = false;
  try {
    CTKReportControlLocale::ChangeVariantType(&word, VT_I4, TRUE);
  } catch (COleException* e) {
    raised = true;
    // MFC exceptions are thrown by pointer, and the handler that ends one releases it with Delete.
    e->Delete();
  }
  EXPECT_TRUE(raised);
}

// ---- allocators ---------------------------------------------------------------------------------

namespace {
// A state type of its own makes TestAllocator a separate instantiation, so the arena test can
// expect exact counts such as 2, where the data allocator's test compares differences.
struct TestHeapState : TK_HEAPALLOCATOR_STATE {};
using TestAllocator = CTKHeapAllocatorT<TestHeapState>;
class HeapThing : public CTKHeapObjectT<CCmdTarget, TestAllocator> {
 public:
  char payload[40];
};

// Batches and row blocks are tallied in two states, which lets the batch test tell the number of
// rows from the number of blocks holding them.
struct TestBatchState : TK_BATCHALLOC_STATE {};
struct TestRowState : TK_HEAPALLOCATOR_STATE {};
using TestRowAllocator = CTKHeapAllocatorT<TestRowState>;
class RowBase : public CCmdTarget {
 public:
  long long value = 0;
};
using BatchRow = CTKBatchAllocObjT<RowBase, TestBatchState, TestRowAllocator>;
using Batches = CTKBatchAllocManagerT<TestRowAllocator, TestBatchState>;
}  // namespace

TEST(ReportAllocator, CountsEqualLiveObjectsAndNoHeapWithSwitchesOff) {
  // Other report objects may already be alive in this process, so the test checks growth from this
  // starting count.
  LONG before = CTKReportDataAllocator::GetCount();
  std::vector<CTKReportRecord*> records;
  for (int i = 0; i < 50; ++i) {
    auto* record = new CTKReportRecord;
    record->AddItem(new CTKReportRecordItemText(u"a"));
    record->AddItem(new CTKReportRecordItemNumber(i));
    records.push_back(record);
    // Each round adds a record and its two items, so the count has grown by 3 after the first
    // round and by 150 after the last.
    EXPECT_EQ(CTKReportDataAllocator::GetCount() - before, 3 * (i + 1));
  }
  for (size_t i = 0; i < records.size(); ++i) {
    // Releasing a record must free its two items as well: after the first release 49 records
    // remain, which is 147 objects.
    records[i]->InternalRelease();
    EXPECT_EQ(CTKReportDataAllocator::GetCount() - before, static_cast<LONG>(3 * (records.size() - i - 1)));
  }
  EXPECT_EQ(CTKReportDataAllocator::GetHeap(), nullptr);
}

TEST(ReportAllocator, PrivateArenaLivesWithItsObjects) {
  // The switch is set before the first object is made, so that the allocation below creates the
  // arena.
  TestAllocator::SetUseHeap(TRUE);
  auto* a = new HeapThing;
  CTKReportArena* arena = TestAllocator::GetHeap();
  ASSERT_NE(arena, nullptr);
  auto* b = new HeapThing;
  EXPECT_EQ(TKReportArenaBlockCount(arena), 2u);
  EXPECT_EQ(TestAllocator::GetCount(), 2);
  a->InternalRelease();
  EXPECT_EQ(TestAllocator::GetHeap(), arena);
  b->InternalRelease();
  EXPECT_EQ(TestAllocator::GetHeap(), nullptr) << "the last free destroys the arena";
  auto* c = new HeapThing;
  EXPECT_NE(TestAllocator::GetHeap(), nullptr) << "the next allocation makes a new one";
  c->InternalRelease();
  EXPECT_EQ(TestAllocator::GetCount(), 0);
  // The switch is shared by all users of this allocator type, so it is put back once the count is
  // 0 and no object still lies in an arena.
  TestAllocator::SetUseHeap(FALSE);
}

TEST(ReportAllocator, RowBatchesOf1024) {
  Batches::State().bBatching = TRUE;
  std::vector<BatchRow*> rows;
  std::set<BatchRow*> distinct;
  for (int i = 0; i < 1024; ++i) rows.push_back(new BatchRow);
  EXPECT_EQ(Batches::GetBatchCount(), 1);
  // The row allocator sees whole batches here, not rows, so its count stays at 1 while 1024 rows
  // are alive.
  EXPECT_EQ(TestRowAllocator::GetCount(), 1) << "one block for 1024 rows";
  rows.push_back(new BatchRow);
  EXPECT_EQ(Batches::GetBatchCount(), 2) << "the 1025th row opens a second batch";
  EXPECT_EQ(Batches::GetCount(), 1025);
  for (BatchRow* row : rows) {
    // Each row stores its own address, and the values are read back only after all rows are
    // written. If two slots overlapped, the later write would spoil the earlier value.
    row->value = reinterpret_cast<long long>(row);
    distinct.insert(row);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(row) % 16, 0u);
  }
  EXPECT_EQ(distinct.size(), 1025u);
  for (BatchRow* row : rows) EXPECT_EQ(row->value, reinterpret_cast<long long>(row)) << "slots do not overlap";

  // Freeing a row of the full batch makes it the free-list head again.
  TK_BATCH_HEADER* full = Batches::State().pFullHead;
  // With 1025 rows the first batch is full and the second holds one row, so the full list's head
  // is the batch that rows[10] came from.
  ASSERT_NE(full, nullptr);
  rows[10]->InternalRelease();
  EXPECT_EQ(Batches::State().pFreeHead, full);
  // The new row takes the freed slot, so no third batch opens. It also replaces the released
  // pointer, which the release loop below would otherwise use again.
  rows[10] = new BatchRow;
  EXPECT_EQ(Batches::GetBatchCount(), 2);

  // Emptying with release on but not for the last batch: one batch stays.
  Batches::State().bReleaseEmptyBatches = TRUE;
  for (BatchRow* row : rows) row->InternalRelease();
  EXPECT_EQ(Batches::GetCount(), 0);
  EXPECT_EQ(Batches::GetBatchCount(), 1);
  EXPECT_EQ(TestRowAllocator::GetCount(), 1);
  // The empty batch that the releases kept goes only on this explicit call, which returns its
  // block to the row allocator.
  Batches::FreeUnusedBatches();
  EXPECT_EQ(Batches::GetBatchCount(), 0);
  EXPECT_EQ(TestRowAllocator::GetCount(), 0);
  Batches::State().bReleaseEmptyBatches = FALSE;
  Batches::State().bBatching = FALSE;
  auto* plain = new BatchRow;
  EXPECT_EQ(TestRowAllocator::GetCount(), 1) << "batching off: from the row allocator";
  plain->InternalRelease();
  EXPECT_EQ(TestRowAllocator::GetCount(), 0);
}

// ---- behaviour ----------------------------------------------------------------------------------

// In a process of its own, the heap set up as the program sets it: a grid's
// items made past the heap's first reserve and its growth step (a hundred
// megabytes, as 10^5 rows make) come from huge pages, because the
// allocator marks the heap's growth as it comes. 0 when they did; an
// Unmeasured code when there are none to have (no huge pages on request, a
// sanitizer's heap, or the kernel had none free).
static int GridItemsPastTheReserveTouchFewFreshPages() {
  if (pv::PrepareProcessHeap() != pv::HeapSetUp::OnHugePages) return pvtest::ExitCode(pvtest::Unmeasured::NoHugePages);
  std::vector<void*> reserve;
  // These 1024 blocks of 64 KiB take 64 MiB and are not freed, so the items made later cannot
  // reuse their space.
  for (int i = 0; i < 64 * 16; ++i) reserve.push_back(std::malloc(64 * 1024));
  // The file holds pairs of a name and a number. A kernel without this counter gives 0 both times,
  // which reads as no fallback.
  const auto fallbacks = [] {
    std::ifstream f("/proc/vmstat");
    std::string name;
    unsigned long value = 0;
    while (f >> name >> value)
      if (name == "thp_fault_fallback") return value;
    return 0ul;
  };
  const auto minorFaults = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
  };
  const unsigned long fallbacksBefore = fallbacks();
  // A number item takes 80 bytes of the heap: 128 MiB.
  constexpr int kItems = 128 * 1024 * 1024 / 80;
  std::vector<CTKReportRecordItemNumber*> items;
  // Reserving keeps the vector from growing inside the measured loop, where copying the pointers
  // to new storage would add page faults of its own.
  items.reserve(kItems);
  const long before = minorFaults();
  for (int i = 0; i < kItems; ++i) items.push_back(new CTKReportRecordItemNumber(i));
  const long faults = minorFaults() - before;
  // This check comes before the fault limit, because a kernel short of huge pages raises the fault
  // count whatever the allocator does. The counter covers the whole system, so another process can
  // also cause this result.
  if (fallbacks() != fallbacksBefore) return pvtest::ExitCode(pvtest::Unmeasured::KernelHadNoneFree);
  // In 4 KiB pages it would be 32,768 faults.
  if (faults > 8192) {
    std::fprintf(stderr, "%d items: %ld faults\n", kItems, faults);
    return 1;
  }
  return 0;
}

TEST(ReportAllocatorDeathTest, GridItemsPastTheHeapReserveComeFromHugePages) {
  // The threadsafe style runs the test program afresh for the child, so the heap is set up there
  // before other tests have used it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int status = 0;
  // _Exit turns the function's result into the exit code without running destructors or exit
  // handlers. The predicate receives the address of status, which the next line uses to choose
  // between a skip and a verdict.
  EXPECT_EXIT(std::_Exit(GridItemsPastTheReserveTouchFewFreshPages()), pvtest::MeasuredOrUnmeasured{&status}, "");
  if (const char* why = pvtest::UnmeasuredReason(status)) GTEST_SKIP() << why;
}

TEST(ReportBehavior, DefaultSchemeTable) {
  CTKReportBehavior behavior;
  using B = CTKReportBehaviorRowMouseButton;
  struct {
    const char* name;
    // A pointer to member lets each table row name its setting, so one loop can read it from any
    // button object.
    BOOL B::*setting;
    bool downLeft, upLeft, downRight, upRight;
  } const table[] = {
      {"FocusRow", &B::bFocusRow, true, true, false, true},
      {"FocusRowTemporarily", &B::bFocusRowTemporarily, false, false, false, false},
      {"SelectRow", &B::bSelectRow, true, true, false, true},
      {"KeepSelectionIfSelected", &B::bKeepSelectionIfSelected, true, false, false, true},
      {"KeepFocusIfSelected", &B::bKeepFocusIfSelected, true, false, false, false},
      {"KeepSelectionIfModifierAtDown", &B::bKeepSelectionIfModifierAtDown, false, true, false, false},
      {"KeepFocusIfModifierAtDown", &B::bKeepFocusIfModifierAtDown, false, true, false, false},
      {"KeepSelectionIfModifier", &B::bKeepSelectionIfModifier, false, false, false, false},
      {"KeepFocusIfModifier", &B::bKeepFocusIfModifier, false, false, false, false},
      {"FocusColumn", &B::bFocusColumn, true, false, false, true},
      {"MakeRowVisible", &B::bMakeRowVisible, true, false, false, false},
      {"Click", &B::bClick, false, true, false, true},
      {"ContextMenu", &B::bContextMenu, false, false, false, true},
      {"CheckSelectedRows", &B::bCheckSelectedRows, false, false, false, false},
      {"StartDrag", &B::bStartDrag, true, false, false, false},
      {"StopDrag", &B::bStopDrag, false, true, false, true},
  };
  for (auto c : table) {
    // The arguments are the button, 1 for left and 3 for right, then the event, 0 for down and 1
    // for up. Comparing with FALSE turns the BOOL into a bool that matches the table.
    EXPECT_EQ(behavior.GetRowButton(1, 0)->*c.setting != FALSE, c.downLeft) << c.name;
    EXPECT_EQ(behavior.GetRowButton(1, 1)->*c.setting != FALSE, c.upLeft) << c.name;
    EXPECT_EQ(behavior.GetRowButton(3, 0)->*c.setting != FALSE, c.downRight) << c.name;
    EXPECT_EQ(behavior.GetRowButton(3, 1)->*c.setting != FALSE, c.upRight) << c.name;
    for (auto* mouse : {behavior.GroupRow->MouseDown, behavior.GroupRow->MouseUp})
      EXPECT_FALSE(mouse->Left->*c.setting || mouse->Right->*c.setting) << "group rows: " << c.name;
  }
  EXPECT_EQ(behavior.GetRowButton(3, 1)->m_nButton, 3);
  EXPECT_EQ(behavior.GetRowButton(3, 1)->m_nEvent, 1);
  EXPECT_EQ(behavior.GetScheme(), TKReportBehaviorScheme::Default);
  // The default scheme has just been shown to switch many settings on, so the loop below proves
  // that they are cleared, not merely that they started off.
  behavior.SetScheme(TKReportBehaviorScheme::None);
  EXPECT_EQ(behavior.GetScheme(), TKReportBehaviorScheme::None);
  for (int nButton : {1, 3})
    for (int nEvent : {0, 1})
      for (auto c : table)
        EXPECT_FALSE(behavior.GetRowButton(nButton, nEvent)->*c.setting)
            << "another scheme clears the settings: " << c.name << " " << nButton << "/" << nEvent;
}

// The schemes by their numbers: the two known ones, every other refused.
TEST(ReportBehavior, SchemeFromNumberKnowsTwoAndRefusesTheRest) {
  const struct {
    int nNumber;
    std::optional<TKReportBehaviorScheme> scheme;
  } cases[] = {
      {0, TKReportBehaviorScheme::None},
      {0x20000000, TKReportBehaviorScheme::Default},
      {1, std::nullopt},
      {-1, std::nullopt},
      {0x20000001, std::nullopt},
      {0x10000000, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nNumber);
    // 0x20000001 differs from a known number by one bit and must still be refused, so the whole
    // number has to match.
    EXPECT_EQ(TKReportBehaviorSchemeFromNumber(c.nNumber), c.scheme);
    // The way back is checked only for known schemes, since reading an empty optional is
    // undefined.
    if (c.scheme) {
      EXPECT_EQ(TKReportBehaviorSchemeNumber(*c.scheme), c.nNumber);
    }
  }
}
