#include "core/HugePageHeap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__linux__) && defined(__GLIBC__)
#if __GLIBC_PREREQ(2, 33)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define DEMOPLAY_GLIBC_HEAP 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DEMOPLAY_OTHER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define DEMOPLAY_OTHER_ALLOCATOR 1
#endif
#endif

#if defined(DEMOPLAY_GLIBC_HEAP) && !defined(DEMOPLAY_OTHER_ALLOCATOR)

namespace {

const uintptr_t kHugePage = 2u << 20;
const size_t kLargestSpan = size_t(1) << 30;
const int kDefaultTopPad = 128 * 1024;  // glibc's own
const int kLargestHeapBlock = 32 << 20; // glibc's limit for the mmap threshold

// The first line of a kernel setting; empty when it cannot be read.
void readSetting(const char* path, char* text, size_t size) {
    text[0] = 0;
    if (FILE* file = std::fopen(path, "r")) {
        if (std::fgets(text, static_cast<int>(size), file) == nullptr)
            text[0] = 0;
        std::fclose(file);
    }
}

bool hugePagesOffered() {
    char setting[128];
    readSetting("/sys/kernel/mm/transparent_hugepage/enabled", setting, sizeof(setting));
    return std::strstr(setting, "[always]") != nullptr || std::strstr(setting, "[madvise]") != nullptr;
}

bool strictAccounting() {
    char setting[16];
    readSetting("/proc/sys/vm/overcommit_memory", setting, sizeof(setting));
    return setting[0] == '2';
}

} // namespace

bool HugePageHeap::reserve(size_t bytes) {
    if (bytes < kHugePage || bytes > kLargestSpan || !hugePagesOffered() || strictAccounting())
        return false;
    const uintptr_t before = reinterpret_cast<uintptr_t>(sbrk(0));
    // The next block that does not fit the top of the heap grows it by the
    // whole span as padding; the span then stays (trimmed only beyond it).
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes + (64u << 20)));
    mallopt(M_TOP_PAD, static_cast<int>(bytes));
    // volatile: a compiler may drop a malloc whose block is only freed
    void* volatile growth = malloc(mallinfo2().keepcost + 64 * 1024);
    mallopt(M_TOP_PAD, kDefaultTopPad); // later growth asks for no more than usual
    free(growth);
    const uintptr_t after = reinterpret_cast<uintptr_t>(sbrk(0));
    if (growth == nullptr || after < before + bytes)
        return false;
    const uintptr_t start = (before + kHugePage - 1) / kHugePage * kHugePage;
    return madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE) == 0;
}

#else

bool HugePageHeap::reserve(size_t) {
    return false;
}

#endif
