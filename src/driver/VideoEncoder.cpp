// VideoEncoder: frames and the soundtrack piped to ffmpeg, which writes one video file.
#include "driver/VideoEncoder.h"

#include <fcntl.h>
#include <signal.h>
#ifndef __EMSCRIPTEN__
#include <spawn.h>
#endif
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

// ffmpeg's container name for an output file name (the options accept only these endings).
const char* containerOf(const std::string& path) {
    const std::string end = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    if (end == ".mkv")
        return "matroska";
    if (end == ".mov")
        return "mov";
    return "mp4";
}

// Loops because a pipe write may take only part of the data; an interrupted write is retried. A
// zero or failed write ends it with false, e.g. once ffmpeg has closed its input.
bool writeAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= (size_t)n;
    }
    return true;
}

} // namespace

VideoEncoder::VideoEncoder() : child(-1), input(-1), width(0), height(0) {}

VideoEncoder::~VideoEncoder() {
    if (child > 0)
        abandon();
}

// An empty PATH entry means the current folder, e.g. "/usr/bin::/bin" also tries "./name"; a hit
// must be a regular file with execute permission.
bool VideoEncoder::findProgram(const char* name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return false;
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        struct stat info;
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

bool VideoEncoder::start(const std::string& out, int w, int h, int fps, const std::string& wavPath) {
    outPath = out;
    partialPath = out + ".partial";
    logPath = out + ".ffmpeg.log";
    width = w;
    height = h;
    // Sized once to 3 bytes per pixel, e.g. 640 x 480 gives 921600 bytes, and reused for every
    // frame.
    row.resize((size_t)w * (size_t)h * 3);

    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const std::string rate = std::to_string(fps);
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt",
                                     "rgb24",  "-s",           size,        "-r",    rate, "-i", "pipe:0"};
    if (!wavPath.empty()) {
        // apad and -shortest: the sound ends with the last frame, however long the soundtrack is.
        args.insert(args.end(),
                    {"-i", wavPath, "-map", "0:v", "-map", "1:a", "-c:a", "aac", "-af", "apad", "-shortest"});
    }
    args.insert(args.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-f", containerOf(out), partialPath});

#ifdef __EMSCRIPTEN__
    message = "a browser page cannot start ffmpeg"; // no process spawning there
    return false;
#else
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        message = "cannot make a pipe to ffmpeg";
        return false;
    }
    ::fcntl(pipeEnds[1], F_SETFD, FD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the pipe's read end becomes standard input and its extra descriptor is closed;
    // standard output is discarded and standard error goes to the log.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // posix_spawnp returns an error number rather than setting errno, hence strerror(failed)
    // below. The parent closes its read end either way, so only ffmpeg can read.
    int failed = posix_spawnp(&child, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[0]);
    if (failed != 0) {
        ::close(pipeEnds[1]);
        child = -1;
        message = std::string("cannot start ffmpeg: ") + std::strerror(failed);
        removeFiles();
        return false;
    }
    input = pipeEnds[1];
    // A write after ffmpeg has gone must fail with EPIPE, not end the player.
    ::signal(SIGPIPE, SIG_IGN);
    return true;
#endif
}

// pixels must hold width x height words, and start must have succeeded. Each 0x00RRGGBB word
// becomes three bytes, e.g. 0x00123456 gives 0x12 0x34 0x56.
bool VideoEncoder::writeFrame(const unsigned int* pixels) {
    if (input < 0)
        return false;
    const size_t count = (size_t)width * (size_t)height;
    for (size_t i = 0; i < count; i++) {
        row[3 * i] = (unsigned char)(pixels[i] >> 16);
        row[3 * i + 1] = (unsigned char)(pixels[i] >> 8);
        row[3 * i + 2] = (unsigned char)pixels[i];
    }
    return writeAll(input, row.data(), row.size());
}

// Closing the input is ffmpeg's end of input, which makes it finish the file and exit; waitpid
// then blocks until it does. Returns false when there was no child or the wait failed.
bool VideoEncoder::waitForExit(int* status) {
    if (input >= 0)
        ::close(input);
    input = -1;
    bool exited = child > 0 && ::waitpid(child, status, 0) == child;
    child = -1;
    return exited;
}

std::string VideoEncoder::describeExit(bool exited, int status) const {
    // A clean exit (status 0) can only reach this text from finishAfterFailure, where a frame
    // write had already failed.
    std::string how = !exited               ? "was lost"
                      : !WIFEXITED(status)  ? "was ended by signal " + std::to_string(WTERMSIG(status))
                      : WEXITSTATUS(status) ? "exited with status " + std::to_string(WEXITSTATUS(status))
                                            : "exited before taking every frame";
    return "ffmpeg " + how + "; its last lines:\n" + ffmpegLastLines(10);
}

// The partial file is renamed only after a clean exit. When the rename fails, the partial file and
// the log are both removed; on success only the log goes.
bool VideoEncoder::finish() {
    int status = 0;
    bool exited = waitForExit(&status);
    bool ok = exited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (ok && std::rename(partialPath.c_str(), outPath.c_str()) != 0) {
        message = "cannot rename " + partialPath + " to " + outPath + ": " + std::strerror(errno) + "\n";
        ok = false;
    } else if (!ok) {
        message = describeExit(exited, status);
    }
    if (ok)
        ::unlink(logPath.c_str());
    else
        removeFiles();
    return ok;
}

// Called after writeFrame failed; the wait reaps ffmpeg and its exit text goes to error().
void VideoEncoder::finishAfterFailure() {
    int status = 0;
    bool exited = waitForExit(&status);
    message = describeExit(exited, status);
    removeFiles();
}

// SIGTERM, then waitpid to reap ffmpeg before its files are removed.
void VideoEncoder::abandon() {
    if (input >= 0)
        ::close(input);
    input = -1;
    if (child > 0) {
        ::kill(child, SIGTERM);
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    child = -1;
    removeFiles();
}

const std::string& VideoEncoder::error() const {
    return message;
}

std::string VideoEncoder::ffmpegLastLines(int count) const {
    std::ifstream log(logPath);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(log, line))
        lines.push_back(line);
    std::string text;
    size_t first = lines.size() > (size_t)count ? lines.size() - (size_t)count : 0;
    for (size_t i = first; i < lines.size(); i++)
        text += "  " + lines[i] + "\n";
    return text.empty() ? "  (none)\n" : text;
}

// Unlink results are ignored, since either file may not exist.
void VideoEncoder::removeFiles() {
    ::unlink(partialPath.c_str());
    ::unlink(logPath.c_str());
}
