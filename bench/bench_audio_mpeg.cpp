// Decoding speed of the MPEG audio decoder against Debian's mpg123 on the same files:
// 60 s of a synthetic stereo 44.1 kHz signal, Layer III at 128 kbit/s (lame) and Layer II
// at 192 kbit/s (twolame). mpg123 runs as `mpg123 [--cpu generic] -s -q FILE > /dev/null`
// (spawned directly, no shell); its time is the CPU time of the whole process (user + system,
// from getrusage), so compare it with the CPU column of the BM_MpegDecoder rows, which holds
// up when other work shares the machine. Counter "realtime" = seconds of audio per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "audio/MpegDecoder.h"

namespace {

const int RATE = 44100;
const int SECONDS = 60;

struct BenchFiles {
    std::string dir, layer3, layer2;
    bool layer3Ok = false; // lame made the Layer III stream
    bool layer2Ok = false; // twolame made the Layer II stream
};

void writeLe(FILE* f, unsigned v, int bytes) {
    for (int i = 0; i < bytes; i++)
        std::fputc((int)((v >> (8 * i)) & 0xFF), f);
}

// A chirp per channel with noise and a click every 0.1 s (short blocks in Layer III).
bool writeSignal(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    unsigned frames = (unsigned)(RATE * SECONDS);
    std::fwrite("RIFF", 1, 4, f);
    writeLe(f, 36 + frames * 4, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    writeLe(f, 16, 4);
    writeLe(f, 1, 2);
    writeLe(f, 2, 2);
    writeLe(f, RATE, 4);
    writeLe(f, RATE * 4, 4);
    writeLe(f, 4, 2);
    writeLe(f, 16, 2);
    std::fwrite("data", 1, 4, f);
    writeLe(f, frames * 4, 4);
    unsigned seed = 12345;
    for (unsigned i = 0; i < frames; i++) {
        double t = (double)(i % (RATE * 5)) / RATE; // the chirp restarts every 5 s
        for (int ch = 0; ch < 2; ch++) {
            double chirp = 0.45 * std::sin(2 * M_PI * (200.0 * (1 + ch) * t + 800.0 * t * t));
            double click = 0.4 * std::exp(-(double)(i % (RATE / 10)) / (RATE * 0.002)) * (ch ? -1 : 1);
            seed = seed * 1103515245u + 12345u;
            double noise = 0.05 * ((double)(seed >> 8) / (double)(1u << 24) - 0.5);
            double v = chirp + click + noise;
            v = v > 1.0 ? 1.0 : (v < -1.0 ? -1.0 : v);
            writeLe(f, (unsigned)(short)(v * 32000), 2);
        }
    }
    return std::fclose(f) == 0;
}

const BenchFiles& files() {
    static BenchFiles files = [] {
        BenchFiles b;
        char pattern[] = "/tmp/bench_audio_mpeg-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return b;
        b.dir = pattern;
        std::string wav = b.dir + "/signal.wav";
        b.layer3 = b.dir + "/l3_128k.mp3";
        b.layer2 = b.dir + "/l2_192k.mp2";
        if (!writeSignal(wav))
            return b;
        std::string l3 = "lame --quiet -t -b 128 -m j " + wav + " " + b.layer3;
        std::string l2 = "twolame --quiet -b 192 -m j " + wav + " " + b.layer2;
        b.layer3Ok = std::system(l3.c_str()) == 0;
        b.layer2Ok = std::system(l2.c_str()) == 0;
        std::remove(wav.c_str());
        return b;
    }();
    return files;
}

void sumSamples(const MpegDecoder& decoder, long* sum) {
    const short* samples = decoder.framePcm();
    for (int i = 0; i < decoder.frameSampleFrames() * decoder.frameChannels(); i++)
        *sum += samples[i];
}

bool streamMade(const std::string& path) {
    const BenchFiles& f = files();
    return path == f.layer3 ? f.layer3Ok : f.layer2Ok;
}

void decodeWithDemoplay(benchmark::State& state, const std::string& path) {
    if (!streamMade(path)) {
        state.SkipWithError("lame or twolame missing: no stream to decode");
        return;
    }
    MpegDecoder decoder;
    decoder.setMessages(false);
    long sum = 0;
    for (auto _ : state) {
        decoder.open(path.c_str());
        while (decoder.decodeFrame() == MpegDecoder::FrameResult::Ok)
            sumSamples(decoder, &sum);
        decoder.close();
    }
    benchmark::DoNotOptimize(sum);
    state.counters["realtime"] =
        benchmark::Counter((double)SECONDS * (double)state.iterations(), benchmark::Counter::kIsRate);
}

double childCpuSeconds() {
    struct rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    return (double)usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + (double)usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec * 1e-6;
}

// Runs mpg123 with its output on /dev/null; false when it cannot be run or fails.
bool runMpg123(const std::string& path, bool generic) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"mpg123"};
    if (generic) {
        args.push_back("--cpu");
        args.push_back("generic");
    }
    args.push_back("-s");
    args.push_back("-q");
    args.push_back(path);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawnp(&pid, "mpg123", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void decodeWithMpg123(benchmark::State& state, const std::string& path, bool generic) {
    if (!streamMade(path)) {
        state.SkipWithError("lame or twolame missing: no stream to decode");
        return;
    }
    for (auto _ : state) {
        double before = childCpuSeconds();
        if (!runMpg123(path, generic)) {
            state.SkipWithError("mpg123 missing or failed");
            return;
        }
        state.SetIterationTime(childCpuSeconds() - before);
    }
    state.counters["realtime"] =
        benchmark::Counter((double)SECONDS * (double)state.iterations(), benchmark::Counter::kIsRate);
}

void BM_MpegDecoder_decode_l3_128k(benchmark::State& state) {
    decodeWithDemoplay(state, files().layer3);
}
void BM_MpegDecoder_decode_l2_192k(benchmark::State& state) {
    decodeWithDemoplay(state, files().layer2);
}
void BM_Mpg123_decode_l3_128k(benchmark::State& state) {
    decodeWithMpg123(state, files().layer3, false);
}
void BM_Mpg123_decode_l2_192k(benchmark::State& state) {
    decodeWithMpg123(state, files().layer2, false);
}
void BM_Mpg123Generic_decode_l3_128k(benchmark::State& state) {
    decodeWithMpg123(state, files().layer3, true);
}
void BM_Mpg123Generic_decode_l2_192k(benchmark::State& state) {
    decodeWithMpg123(state, files().layer2, true);
}

} // namespace

BENCHMARK(BM_MpegDecoder_decode_l3_128k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mpg123_decode_l3_128k)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mpg123Generic_decode_l3_128k)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MpegDecoder_decode_l2_192k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mpg123_decode_l2_192k)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mpg123Generic_decode_l2_192k)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
