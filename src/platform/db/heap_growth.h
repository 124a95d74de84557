#pragma once
// Large answers of the server on 2 MiB pages.
//
// libpq stores the rows of an answer in small blocks taken from the process
// heap, which grows a little at a time and is touched page by page as the
// rows come in. On the virtual machines the program runs on, every first
// touch of a 4 KiB page is a costly fault: reading a million rows took about
// 34,000 of them, which were more than half of the read. While an answer
// comes in, HeapGrowth watches the heap: once it has grown by several MiB
// for this answer, it grows far ahead and marks each new part for
// transparent huge pages before the rows reach it, so the rest of the answer
// takes one fault per 2 MiB. Small answers leave the heap as it is.
//
// One per statement being read, on the thread reading it; follow() after
// each portion of the answer taken from the socket.

namespace kvo::db::detail {

class HeapGrowth {
public:
    HeapGrowth();
    ~HeapGrowth();
    HeapGrowth(const HeapGrowth&) = delete;
    HeapGrowth& operator=(const HeapGrowth&) = delete;

    void follow();

private:
    char* start_;    // the heap's end when the answer began
    char* marked_;   // the heap is marked up to here
    bool ahead_ = false;
};

// Marks the 2 MiB pages wholly inside a block not yet written for
// transparent huge pages, so that filling it takes one fault per 2 MiB
// instead of one per 4 KiB (for large buffers built in one go; elsewhere a
// no-op).
void adviseHugePages(const void* block, unsigned long long bytes);

}  // namespace kvo::db::detail
