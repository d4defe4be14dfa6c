// The process heap's set-up for a program's start.
#pragma once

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
// by since the last look for them too, so that a heap growing far past the
// reserve (a grid of 10^5 rows adds a hundred megabytes) is not faulted in
// 4 KiB page by page. Only pages not yet touched gain. One look at the heap's
// end when it has not grown, nothing at all without the set-up: call it now
// and then from code that makes many small blocks in a row, often enough
// that a growth step (32 MiB) is found before much of it is used.
void MarkHeapGrowth();

// Gives the heap's freed memory back to the system, wherever it lies, but
// for a growth step's worth at the heap's end. The allocator gives back on
// its own only what is freed at the heap's end, past the trim threshold: a
// large form's rows, freed when it closes, lie below what was made after
// them, and would stay with the process for the rest of the session. Call
// it once such a form is gone. Gives back only once the process holds
// more than the trim threshold (64 MiB) beyond what it held when it last
// gave back (or set its heap up); below that the memory is kept for the
// next form. Walks the heap's free blocks (9-21 ms after a grid of 10^5
// rows); the huge-page marks stay, so a heap growing again is backed as
// fast as before. Asks nothing of a sanitizer's allocator, but is counted
// all the same.
void GiveBackFreedMemory();
// How many times GiveBackFreedMemory was called in this process.
long FreedMemoryGiveBacks();

}  // namespace pv
