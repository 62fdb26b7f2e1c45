#ifndef DEMOPLAY_CORE_HUGEPAGEHEAP_H
#define DEMOPLAY_CORE_HUGEPAGEHEAP_H

#include <cstddef>

// HugePageHeap: lets the C heap grow into memory the kernel may back with
// transparent huge pages.
//
// Loading a scene allocates a few kilobytes per object line, in many small
// pieces; a scene of tens of thousands of lines touches a few hundred
// megabytes of fresh heap. On 4 KB pages every new page costs a page fault and
// the loader's walks through the pieces a TLB miss per page, which on a
// virtual machine is most of the loading time (40,000 object lines: about 1 s,
// 0.4 s on huge pages). So the heap is extended once, at start, by a span of
// address space advised for huge pages (nothing is committed until it is
// touched); trimming is kept from handing the span back, and blocks below
// 32 MB come from the heap rather than from mappings of their own.
//
// Only for glibc's allocator on Linux, with huge pages available and memory
// not strictly accounted (where untouched address space would count as used);
// with another allocator (a sanitizer's) or where a step fails, the heap grows
// as usual.
class HugePageHeap {
public:
    static bool reserve(size_t bytes); // true when a span of about bytes (at most 1 GB) was advised
};

#endif
