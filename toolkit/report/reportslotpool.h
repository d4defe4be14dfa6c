// Slots for the report grid's small objects (records, items, rows, lists).
//
// A grid of 10^5 rows holds about a million objects of a few sizes. Taken
// one heap block each, every object pays the heap's header and its rounding
// to 16 bytes, and the heap is asked a million times. Here each object
// takes a slot of its own size (rounded to 8 bytes) in a 64 KiB run of
// slots of that size; runs are carved from regions of 2 MiB taken from the
// system, each a mapping of its own (pv::MapMemoryRegion) apart
// from the heap. A run goes back to its region when its last slot is
// freed; an empty region stays for the next runs (a grid cleared and filled
// again finds its pages as it left them, and an object of a size that
// comes and goes alone does not map a region and unmap it each time) until
// TKReportSlotGiveBack, which a report control's destructor calls: a closed
// form's rows go back to the system whole, however the heap lies around
// them, and the next form's rows land on fresh huge pages again.
//
// Used from any thread (one lock). Under AddressSanitizer free slots are
// poisoned, so a use after free is still reported.
#pragma once

#include <cstddef>

// Objects above this size are left to the heap. A text of a column's
// limit (255 UTF-16 code units with its length) still takes a slot.
constexpr std::size_t kTKReportSlotMaxBytes = 512;
// What one region of the pool maps.
constexpr std::size_t kTKReportSlotRegionBytes = 2 * 1024 * 1024;

// A slot of at least `bytes` (8-byte aligned), or null when `bytes` is 0 or
// above kTKReportSlotMaxBytes, or memory ran out: the caller then asks the
// heap.
void* TKReportSlotAlloc(std::size_t bytes);
// Frees a slot of TKReportSlotAlloc(bytes), given the same bytes.
void TKReportSlotFree(void* slot, std::size_t bytes);

// Gives every empty region back to the system.
void TKReportSlotGiveBack();

struct TK_REPORTSLOT_STATS {
  std::size_t nSlots = 0;    // slots handed out and not freed
  std::size_t nRuns = 0;     // runs holding them
  std::size_t nRegions = 0;  // regions the pool holds
  std::size_t nEmptyRegions = 0;  // of them, those with no slot in use
  std::size_t nRegionsMade = 0;   // regions mapped since the start
};
TK_REPORTSLOT_STATS TKReportSlotStatistics();
