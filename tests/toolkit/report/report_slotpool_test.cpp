// The slot pool under the report allocators: slots of each size, runs and
// regions given back as they empty, and a grid's records and items taking
// slots instead of a heap block each.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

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

}  // namespace

TEST(ReportSlotPool, SlotsOfEachSizeAreAlignedDistinctAndReused) {
  const SlotPoolSizeCase cases[] = {{1, 8}, {8, 8}, {9, 16}, {64, 64}, {72, 72}, {120, 120}, {136, 136}, {256, 256}};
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
      if (last) EXPECT_GE(start - last, c.slotBytes);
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
    const TK_REPORTSLOT_STATS after = TKReportSlotStatistics();
    EXPECT_EQ(after.nSlots, before.nSlots);
    EXPECT_EQ(after.nRuns, before.nRuns) << "emptied runs go back";
    EXPECT_EQ(after.nRegions, before.nRegions) << "emptied regions go back to the heap";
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
  const TK_REPORTSLOT_STATS before = TKReportSlotStatistics();
  const LONG objectsBefore = CTKReportDataAllocator::GetCount();
  {
    CTKRefPtr<CTKReportRecords> records = CTKRefPtr<CTKReportRecords>::Adopt(new CTKReportRecords);
    for (int i = 0; i < kRows; ++i) records->Add(MakeSlotTestRow(i));
    const LONG objects = CTKReportDataAllocator::GetCount() - objectsBefore;
    EXPECT_GE(objects, 9 * kRows) << "a record and eight items a row";
    const TK_REPORTSLOT_STATS filled = TKReportSlotStatistics();
    EXPECT_EQ(filled.nSlots - before.nSlots, static_cast<std::size_t>(objects)) << "every record and item in a slot";
    // What the heap was asked for: the regions, a few for thousands of rows.
    const std::size_t heapBlocks = filled.nRegionsMade - before.nRegionsMade;
    EXPECT_LE(heapBlocks * 100, static_cast<std::size_t>(kRows)) << heapBlocks << " heap blocks for the objects";
    EXPECT_EQ(records->GetCount(), kRows);
    EXPECT_DOUBLE_EQ(static_cast<CTKReportRecordItemNumber*>(records->GetAt(kRows - 1)->GetItem(7))->GetValue(),
                     kRows - 1);
  }
  EXPECT_EQ(CTKReportDataAllocator::GetCount(), objectsBefore);
  const TK_REPORTSLOT_STATS after = TKReportSlotStatistics();
  EXPECT_EQ(after.nSlots, before.nSlots);
  EXPECT_EQ(after.nRegions, before.nRegions) << "a cleared grid keeps no memory in the pool";
}
