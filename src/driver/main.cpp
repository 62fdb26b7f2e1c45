#include "core/HugePageHeap.h"
#include "driver/Driver.h"

int main(int argc, char** argv) {
    // Loading keeps a few kilobytes per scene line: let the heap take huge pages.
    HugePageHeap::reserve(size_t(1) << 30);
    Driver driver;
    return driver.main(argc, argv);
}
