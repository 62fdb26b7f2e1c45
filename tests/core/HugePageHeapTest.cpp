#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/HugePageHeap.h"

namespace {

// The largest heap mapping of this process the kernel reports eligible for
// transparent huge pages, in kB (from /proc/self/smaps); 0 when none.
long largestEligibleHeapKb() {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inHeap = false;
    long size = 0;
    long largest = 0;
    while (std::getline(smaps, line)) {
        if (line.find('-') != std::string::npos && line.find(' ') != std::string::npos &&
            line.find(':') > line.find(' ')) { // a mapping's first line
            inHeap = line.find("[heap]") != std::string::npos;
            size = 0;
        } else if (inHeap && line.rfind("Size:", 0) == 0) {
            std::istringstream(line.substr(5)) >> size;
        } else if (inHeap && line.rfind("THPeligible:", 0) == 0 && line.find('1') != std::string::npos) {
            largest = size > largest ? size : largest;
        }
    }
    return largest;
}

} // namespace

TEST(HugePageHeap, refusesSpansOutsideItsRange) {
    EXPECT_FALSE(HugePageHeap::reserve(0));
    EXPECT_FALSE(HugePageHeap::reserve(4096));
    EXPECT_FALSE(HugePageHeap::reserve((size_t(1) << 30) + 1));
}

// The kernel's own account of the heap shows the span advised, and the heap
// still hands out and takes back blocks of every size around it.
TEST(HugePageHeap, theHeapGrowsIntoAnAdvisedSpan) {
    if (!HugePageHeap::reserve(size_t(64) << 20))
        GTEST_SKIP() << "no glibc heap with transparent huge pages here (or a sanitizer's allocator)";
    EXPECT_GE(largestEligibleHeapKb(), 60L * 1024);
    void* blocks[64];
    for (int i = 0; i < 64; i++) {
        blocks[i] = std::malloc(size_t(16) << (i % 20));
        ASSERT_NE(nullptr, blocks[i]);
        static_cast<char*>(blocks[i])[0] = 1;
    }
    for (void* block : blocks)
        std::free(block);
}
