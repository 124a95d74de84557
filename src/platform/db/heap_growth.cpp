#include "platform/db/heap_growth.h"

// The C library names itself in the headers it provides (glibc in
// <features.h>, which <stdint.h> includes): one of them comes before the
// test below.
#include <cstdint>

// The heap is followed where the C library and the system give the means
// (glibc's allocator settings, sbrk, transparent huge pages); elsewhere an
// answer is read as it comes.
#if defined(__GLIBC__) && defined(__linux__)
#define KVO_HEAP_GROWTH 1
#include <algorithm>
#include <atomic>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kvo::db::detail {

#ifdef KVO_HEAP_GROWTH

namespace {

// Growth of the heap during one answer from which it is taken as large.
constexpr std::intptr_t kLarge = 4 << 20;
// How far ahead of the rows the heap grows meanwhile (the allocator's
// top pad), and the allocator's own pad, set back when no large answer is
// being read any more.
constexpr int kAhead = 32 << 20;
constexpr int kUsualPad = 128 << 10;
// The allocator's highest mmap threshold of its own (64-bit).
constexpr int kMaxMmapThreshold = 32 << 20;

// Answers being read as large (on any thread): the pad is set back when
// the last one ends.
std::atomic<int> largeAnswers{0};

char* heapEnd() { return static_cast<char*>(sbrk(0)); }

char* pageStart(char* p) {
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(p) & ~(page - 1));
}

}  // namespace

HeapGrowth::HeapGrowth() : start_(pageStart(heapEnd())), marked_(start_) {}

HeapGrowth::~HeapGrowth() {
    if (ahead_ && largeAnswers.fetch_sub(1) == 1) mallopt(M_TOP_PAD, kUsualPad);
}

void HeapGrowth::follow() {
    char* end = heapEnd();
    if (end == reinterpret_cast<char*>(-1)) return;
    if (end <= marked_) {
        // Given back meanwhile: what grows again is marked again.
        marked_ = std::min(marked_, pageStart(end));
        return;
    }
    if (!ahead_) {
        if (end - start_ < kLarge) return;
        ahead_ = true;
        largeAnswers.fetch_add(1);
        // Setting the pad stops the allocator from raising its thresholds
        // itself, as it does when a large block is given back (blocks below
        // the mmap threshold come from the heap and are used again; the heap
        // keeps up to the trim threshold free). They are set to where that
        // rule takes them in a program that reads large answers, so that
        // large buffers keep being used again instead of mapped anew.
        static const bool pinned = (mallopt(M_MMAP_THRESHOLD, kMaxMmapThreshold),
                                    mallopt(M_TRIM_THRESHOLD, 2 * kMaxMmapThreshold), true);
        (void)pinned;
        mallopt(M_TOP_PAD, kAhead);
    }
    // The part grown since the last look. Rows have already reached its
    // first pages at most; the rest is faulted in as huge pages where the
    // system has them.
    char* from = pageStart(marked_);
    madvise(from, static_cast<size_t>(end - from), MADV_HUGEPAGE);
    marked_ = end;
}

void adviseHugePages(const void* block, unsigned long long bytes) {
    constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t from = (start + huge - 1) & ~(huge - 1);
    const std::uintptr_t to = (start + static_cast<std::uintptr_t>(bytes)) & ~(huge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

#else

HeapGrowth::HeapGrowth() : start_(nullptr), marked_(nullptr) {}
HeapGrowth::~HeapGrowth() = default;
void HeapGrowth::follow() {}
void adviseHugePages(const void*, unsigned long long) {}

#endif

}  // namespace kvo::db::detail
