// Speed of the core pieces every loader stands on: building and reading a
// chunk stream (the binary caches), and scanning words out of a text file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/Binary.h"
#include "core/StringInput.h"

// Appending n int chunks. The stream grows by doubling, so the time per
// chunk stays flat as n grows (a copy per append made it grow with n).
static void BM_Binary_addInt(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Binary b;
        for (int i = 0; i < n; i++) {
            b.addInt(i);
        }
        benchmark::DoNotOptimize(b.getData());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Binary_addInt)->Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 18); // chunks per stream

// Reading every int back with the cursor, as the cache readers do.
static void BM_Binary_readIntsWithCursor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Binary b;
    for (int i = 0; i < n; i++) {
        b.addInt(i);
        b.addFloat(0.5f * i);
    }
    for (auto _ : state) {
        long long sum = 0;
        b.resetInternIndexForInt();
        for (int i = 0; i < n; i++) {
            sum += b.getInt();
            b.internIndexForwardForInt();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Binary_readIntsWithCursor)->Arg(1 << 10)->Arg(1 << 18); // ints in the stream

// Scanning all words of a text of n lines like a scene file.
static void BM_StringInput_scanWord(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    char path[] = "/tmp/bench-core-XXXXXX";
    int fd = mkstemp(path);
    std::string text;
    for (int i = 0; i < lines; i++) {
        text += "ObjectMotion (unnamed)\r\n  9\r\n  0.125 -3.5 17 0 0 0\r\n";
    }
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        state.SkipWithError("cannot write the scratch file");
        return;
    }
    close(fd);
    StringInput input;
    input.storeWordsInOneBlock(2000);
    input.readFile(String(path));
    for (auto _ : state) {
        input.resetScanWord();
        int words = 0;
        while (input.getScanWordStatus()) {
            words += input.scanWord() != nullptr;
        }
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
    unlink(path);
}
BENCHMARK(BM_StringInput_scanWord)->Arg(1000)->Arg(100000); // lines of text

BENCHMARK_MAIN();
