// The process heap's set-up for a program's start, and regions of memory apart from it.
#pragma once

#include <cstddef>

namespace pv {

// What PrepareProcessHeap did.
enum class HeapSetUp {
  Untouched,       // the allocator is not the C library's (sanitizers), or it refused
  GrownInSteps,    // the heap grows in large steps and keeps a reserve when memory is freed
  OnHugePages,     // as GrownInSteps, and the reserve may be backed by huge pages
};

// Call first thing in main, before any thread starts. The start allocates a
// few megabytes in thousands of small pieces and a handful of bitmaps of a
// megabyte or more; left to the defaults, each fresh 4 KiB page costs a
// kernel fault and each large bitmap is a new mapping faulted in page by page.
// Here the heap grows in large steps, bitmaps up to a window's size come from
// it (and are reused once freed), and where the kernel offers transparent huge
// pages on request the reserve is marked for them. Only address space is
// reserved: pages are still backed when first touched; the heap's later
// growth is marked by MarkHeapGrowth. Does nothing when a
// sanitizer replaces the allocator; asks for no huge pages when they are off
// or the machine has little memory. Calling it again does nothing more.
HeapSetUp PrepareProcessHeap();

// Where the set-up put the heap on huge pages: marks what the heap has grown
// by since the last look for them too, so that a heap growing past the
// reserve (what a large list makes beside its rows: the texts the data
// layer reads, the item arrays of the rows drawn) is not faulted in 4 KiB
// page by page. Only pages not yet touched gain. One look at the heap's
// end when it has not grown, nothing at all without the set-up: call it now
// and then from code that makes many small blocks in a row, often enough
// that a growth step (32 MiB) is found before much of it is used.
void MarkHeapGrowth();

// The process's resident memory now, in bytes; 0 when it cannot be read.
std::size_t ProcessResidentMemory();

// Gives the heap's freed memory back to the system, wherever it lies, but
// for a growth step's worth at the heap's end, once the process holds more
// than the trim threshold (64 MiB) beyond `residentBefore`: what it held
// before a large form opened (ProcessResidentMemory then). Call it once the
// form is gone. The allocator gives back on its own only what is freed at
// the heap's end, past the trim threshold: blocks a form freed below what
// was made after them would stay with the process for the rest of the
// session. A form's rows, records, items and the values they keep (texts
// up to a column's limit too) lie in regions of their own
// (MapMemoryRegion), given back whole when the form closes, so what is
// left here is its smaller part: kept for the next form below the
// threshold. Measured at 10^5 tasks (load average 12-20, one processor):
// an enquiry of every task, with people, place and brief near their
// columns' limits or not, leaves about 9 MiB above what the process held
// before it, and no close trims; when its texts lay in this heap (77 MiB
// of them with full briefs), every close trimmed and the next enquiry took
// 2.3 times what it took with the heap kept. A trim gives back free memory
// amid blocks still in use page by page, breaking the huge pages around
// it, and the next form then faults its memory in 4 KiB at a time. Asks
// nothing of a sanitizer's allocator, but is counted all the same.
void GiveBackFreedMemory(std::size_t residentBefore);
// How many times GiveBackFreedMemory was called in this process.
long FreedMemoryGiveBacks();

// A region of memory of its own, apart from the heap: `bytes` (a power of
// two, at least a page) starting on a multiple of `bytes`, null when the
// system refuses it or `bytes` is not such a size. Only address space is
// taken: pages are backed when first touched, by huge pages where the
// kernel offers them on request and the region holds one. Made for many
// small objects that come and go together (a grid's rows), so that their
// memory goes back to the system whole once they are gone, however the
// heap lies around them.
void* MapMemoryRegion(std::size_t bytes);
// Gives a region of MapMemoryRegion(bytes) back to the system, every page
// of it at once.
void UnmapMemoryRegion(void* region, std::size_t bytes);

}  // namespace pv
