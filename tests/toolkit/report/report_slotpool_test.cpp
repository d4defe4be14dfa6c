// The slot pool under the report allocators: slots of each size, runs
// given back as they empty and empty regions when told, a grid's records
// and items taking slots instead of a heap block each, and a destroyed
// grid's memory given back to the system.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/system/processmemory.h"
#include "report_engine_support.h"
#include "tests/support/measured_exit.h"
#include "toolkit/report/reportallocator.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecords.h"
#include "toolkit/report/reportslotpool.h"

namespace {

struct SlotPoolSizeCase {
  std::size_t bytes;
  std::size_t slotBytes;  // what the pool hands out for it
};

// A count row's record with its eight items, as the count form makes it.
CTKReportRecord* MakeSlotTestRow(int i) {
  auto* record = new CTKReportRecord;
  record->ReserveItems(8);
  record->AddItem(new CTKReportRecordItemText(u"item text"));
  record->AddItem(new CTKReportRecordItemNumber(i));
  record->AddItem(new CTKReportRecordItemNumber(i * 2));
  record->AddItem(new CTKReportRecordItemText(u"a remark"));
  record->AddItem(new CTKReportRecordItem);
  record->AddItem(new CTKReportRecordItem);
  record->AddItem(new CTKReportRecordItemNumber(7));
  record->AddItem(new CTKReportRecordItemNumber(i));
  return record;
}

// Whether the page holding `address` is mapped in this process.
bool PageMapped(std::uintptr_t address) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  unsigned char resident = 0;
  return mincore(reinterpret_cast<void*>(address & ~(page - 1)), page, &resident) == 0 || errno != ENOMEM;
}

// In a process of its own, the heap set up as the program sets it: a large
// list's rows filled, freed and their regions given back, twice. Each time
// the rows' pages leave the process (unmapped; and, where the heap is the C
// library's, the resident memory falls back to within a quarter of what
// the rows added: the rest is the records' item arrays, kept by the heap
// for the next list), and the second list maps regions afresh. The number
// of faults found, printed to stderr.
int GivenBackRowsLeaveTheProcess() {
  pv::PrepareProcessHeap();
  constexpr int kRows = 40000;
  int failures = 0;
  for (int pass = 0; pass < 2; ++pass) {
    TKReportSlotGiveBack();
    const TK_REPORTSLOT_STATS before = TKReportSlotStatistics();
    const double residentBefore = static_cast<double>(pv::ProcessResidentMemory());
    std::vector<std::uintptr_t> records;
    double residentFilled = 0;
    {
      CTKRefPtr<CTKReportRecords> list = CTKRefPtr<CTKReportRecords>::Adopt(new CTKReportRecords);
      for (int i = 0; i < kRows; ++i) {
        list->Add(MakeSlotTestRow(i));
        if (i % 1000 == 0) records.push_back(reinterpret_cast<std::uintptr_t>(list->GetAt(i)));
      }
      residentFilled = static_cast<double>(pv::ProcessResidentMemory());
    }
    const std::size_t made = TKReportSlotStatistics().nRegionsMade - before.nRegionsMade;
    TKReportSlotGiveBack();
    int stillMapped = 0;
    for (std::uintptr_t record : records) stillMapped += PageMapped(record) ? 1 : 0;
    const double added = residentFilled - static_cast<double>(residentBefore);
    const double kept = static_cast<double>(pv::ProcessResidentMemory()) - residentBefore;
    if (made == 0 || stillMapped > 0 || (!pvtest::kSanitizedAllocator && kept > added / 4)) {
      std::fprintf(stderr, "pass %d: %zu regions mapped, %d of %zu rows' pages still mapped, %.1f of %.1f MiB kept\n",
                   pass, made, stillMapped, records.size(), kept / 1048576.0, added / 1048576.0);
      ++failures;
    }
  }
  return failures;
}

}  // namespace

TEST(ReportSlotPoolDeathTest, GivenBackRowsLeaveTheProcessAndTheNextListMapsItsOwn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(GivenBackRowsLeaveTheProcess()), ::testing::ExitedWithCode(0), "");
}

TEST(ReportSlotPool, SlotsOfEachSizeAreAlignedDistinctAndReused) {
  const SlotPoolSizeCase cases[] = {{1, 8}, {8, 8}, {9, 16}, {64, 64}, {72, 72}, {120, 120}, {136, 136}, {256, 256}};
  TKReportSlotGiveBack();
  const TK_REPORTSLOT_STATS before = TKReportSlotStatistics();
  for (const SlotPoolSizeCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::vector<unsigned char*> slots;
    std::set<std::uintptr_t> starts;
    // More than one run of the size.
    const std::size_t count = 2 * 64 * 1024 / c.slotBytes + 3;
    for (std::size_t i = 0; i < count; ++i) {
      auto* slot = static_cast<unsigned char*>(TKReportSlotAlloc(c.bytes));
      ASSERT_NE(slot, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slot) % 8, 0u);
      std::memset(slot, static_cast<int>(i & 0xFF), c.bytes);
      slots.push_back(slot);
      starts.insert(reinterpret_cast<std::uintptr_t>(slot));
    }
    EXPECT_EQ(starts.size(), count);
    // Neighbours lie at least a slot apart, and each kept what was written.
    std::uintptr_t last = 0;
    for (std::uintptr_t start : starts) {
      if (last) {
        EXPECT_GE(start - last, c.slotBytes);
      }
      last = start;
    }
    for (std::size_t i = 0; i < count; ++i)
      EXPECT_EQ(slots[i][c.bytes - 1], static_cast<unsigned char>(i & 0xFF));
    EXPECT_EQ(TKReportSlotStatistics().nSlots - before.nSlots, count);
    EXPECT_GE(TKReportSlotStatistics().nRuns - before.nRuns, 2u);

    // A freed slot is the next one handed out for its size.
    unsigned char* freed = slots[count / 2];
    TKReportSlotFree(freed, c.bytes);
    slots[count / 2] = static_cast<unsigned char*>(TKReportSlotAlloc(c.bytes));
    EXPECT_EQ(slots[count / 2], freed);

    for (unsigned char* slot : slots) TKReportSlotFree(slot, c.bytes);
    const TK_REPORTSLOT_STATS emptied = TKReportSlotStatistics();
    EXPECT_EQ(emptied.nSlots, before.nSlots);
    EXPECT_EQ(emptied.nRuns, before.nRuns) << "emptied runs go back to their regions";
    EXPECT_EQ(emptied.nRegions - emptied.nEmptyRegions, before.nRegions) << "the regions left are empty";
    TKReportSlotGiveBack();
    const TK_REPORTSLOT_STATS after = TKReportSlotStatistics();
    EXPECT_EQ(after.nRegions, before.nRegions) << "empty regions go back to the system when told";
    EXPECT_EQ(after.nEmptyRegions, 0u);
  }
}

TEST(ReportSlotPool, LeavesWhatItCannotHoldToTheHeap) {
  EXPECT_EQ(TKReportSlotAlloc(0), nullptr);
  EXPECT_EQ(TKReportSlotAlloc(kTKReportSlotMaxBytes + 1), nullptr);
  EXPECT_EQ(TKReportSlotAlloc(4096), nullptr);
}

// A row's record and items are a few slots among many, not a heap block
// each, and a grid's worth of them given back leaves the pool as it was.
TEST(ReportSlotPool, CountRowsTakeSlotsAndGiveTheirMemoryBack) {
  constexpr int kRows = 4000;
  TKReportSlotGiveBack();
  const TK_REPORTSLOT_STATS before = TKReportSlotStatistics();
  const LONG objectsBefore = CTKReportDataAllocator::GetCount();
  {
    CTKRefPtr<CTKReportRecords> records = CTKRefPtr<CTKReportRecords>::Adopt(new CTKReportRecords);
    for (int i = 0; i < kRows; ++i) records->Add(MakeSlotTestRow(i));
    const LONG objects = CTKReportDataAllocator::GetCount() - objectsBefore;
    EXPECT_GE(objects, 9 * kRows) << "a record and eight items a row";
    const TK_REPORTSLOT_STATS filled = TKReportSlotStatistics();
    EXPECT_EQ(filled.nSlots - before.nSlots, static_cast<std::size_t>(objects + 2 * kRows))
        << "every record and item in a slot, and each row's two texts";
    // What the system was asked for: regions, a few for thousands of rows.
    const std::size_t regions = filled.nRegionsMade - before.nRegionsMade;
    EXPECT_LE(regions * 100, static_cast<std::size_t>(kRows)) << regions << " regions for the objects";
    EXPECT_EQ(records->GetCount(), kRows);
    EXPECT_DOUBLE_EQ(static_cast<CTKReportRecordItemNumber*>(records->GetAt(kRows - 1)->GetItem(7))->GetValue(),
                     kRows - 1);
  }
  EXPECT_EQ(CTKReportDataAllocator::GetCount(), objectsBefore);
  const TK_REPORTSLOT_STATS emptied = TKReportSlotStatistics();
  EXPECT_EQ(emptied.nSlots, before.nSlots);
  EXPECT_EQ(emptied.nRuns, before.nRuns);
  // Filled again, the rows take the regions they left before any new one.
  {
    CTKRefPtr<CTKReportRecords> records = CTKRefPtr<CTKReportRecords>::Adopt(new CTKReportRecords);
    for (int i = 0; i < kRows; ++i) records->Add(MakeSlotTestRow(i));
    EXPECT_EQ(TKReportSlotStatistics().nRegionsMade, emptied.nRegionsMade);
  }
  TKReportSlotGiveBack();
  EXPECT_EQ(TKReportSlotStatistics().nRegions, before.nRegions);
}

// A grid's form closing destroys the grid: its rows' memory goes back to
// the system whole.
class ReportSlotPoolGridTest : public rptest::ControlTest {};

TEST_F(ReportSlotPoolGridTest, ADestroyedGridGivesItsRowsMemoryBack) {
  TKReportSlotGiveBack();
  const TK_REPORTSLOT_STATS before = TKReportSlotStatistics();
  for (int i = 0; i < 12000; ++i) Add("row " + std::to_string(i), "some text of a row", i);
  control->RebuildRows();
  EXPECT_EQ(Rows()->GetCount(), 12000);
  const TK_REPORTSLOT_STATS filled = TKReportSlotStatistics();
  EXPECT_GT(filled.nRegions, before.nRegions);
  control->ResetContent();
  const TK_REPORTSLOT_STATS cleared = TKReportSlotStatistics();
  EXPECT_LT(cleared.nSlots - before.nSlots, 100u) << "cleared: the records, items and rows freed";
  EXPECT_GT(cleared.nEmptyRegions, 0u) << "kept for the next Search while the grid lives";
  control.reset();
  const TK_REPORTSLOT_STATS after = TKReportSlotStatistics();
  EXPECT_LE(after.nSlots, before.nSlots);
  EXPECT_LE(after.nRegions, before.nRegions) << "the pool keeps nothing once the grid is gone";
  EXPECT_EQ(after.nEmptyRegions, 0u);
}
