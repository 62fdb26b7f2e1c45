// FileTools: whole files read into memory and written through a temporary file.
#include "core/FileTools.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Size of an open regular file that fits an int array with its terminator;
// -1 for anything else (directories, devices, empty or 2 GiB and larger).
long usableFileSize(FILE* file) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    if (info.st_size <= 0 || info.st_size >= static_cast<off_t>(INT_MAX)) {
        return -1;
    }
    return static_cast<long>(info.st_size);
}

// Writes all len bytes to fd, resuming after short writes and interrupts.
bool writeAll(int fd, const char* data, int len) {
    size_t left = len > 0 ? static_cast<size_t>(len) : 0;
    while (left > 0) {
        ssize_t written = write(fd, data, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// Creates a new, unique file beside path ("<path>.tmp.<pid>.<n>") for
// writing; its name goes to name. -1 when no such file can be made.
int createTemporaryBeside(const char* path, char* name, size_t nameSize) {
    static std::atomic<unsigned int> serial(0);
    for (int attempt = 0; attempt < 100; attempt++) {
        int made = snprintf(name, nameSize, "%s.tmp.%ld.%u", path, static_cast<long>(getpid()), serial++);
        if (made < 0 || static_cast<size_t>(made) >= nameSize) {
            return -1;
        }
        int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

} // namespace

FileTools::FileTools() : result(nullptr) {}

// Mended: the size used to come from ftell after seeking to the end, which
// fails (-1) for directories and other non-files and then sized the array
// wrongly. It now comes from the open file itself, regular files only.
FileTools::Result FileTools::readStringFile(const char* path, int* size) {
    int ignoredSize = 0;
    if (size == nullptr) {
        size = &ignoredSize;
    }
    *size = 0;
    if (path == nullptr) {
        return Result::NULL_PATH;
    }
    // Opened without blocking: a named pipe in the data folder would otherwise
    // hold the open until some writer appears. Reads of a regular file are
    // unaffected, and anything else is refused below.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    FILE* file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        if (fd >= 0) {
            close(fd);
        }
        return Result::CANNOT_OPEN;
    }
    long length = usableFileSize(file);
    char* text = length > 0 ? static_cast<char*>(malloc(static_cast<size_t>(length) + 1)) : nullptr;
    if (text == nullptr || fread(text, 1, static_cast<size_t>(length), file) != static_cast<size_t>(length)) {
        free(text);
        fclose(file);
        return Result::UNREADABLE;
    }
    fclose(file);
    text[length] = 0;
    result = text;
    *size = static_cast<int>(length);
    return Result::DONE;
}

char* FileTools::getResult() const {
    return result;
}

FileTools::Result FileTools::writeFile(const char* path, const char* data, int len, const char* mode) {
    if (path == nullptr) {
        return Result::NULL_PATH;
    }
    FILE* file = fopen(path, mode);
    if (file == nullptr) {
        return Result::CANNOT_OPEN;
    }
    size_t bytes = len > 0 ? static_cast<size_t>(len) : 0;
    bool complete = bytes == 0 || (data != nullptr && fwrite(data, 1, bytes, file) == bytes);
    if (fclose(file) != 0) {
        complete = false;
    }
    return complete ? Result::DONE : Result::INCOMPLETE;
}

FileTools::Result FileTools::writeFile(const char* path, const char* data, int len) {
    return replaceFile(path, data, len);
}

FileTools::Result FileTools::writeToFileEnd(const char* path, const char* data, int len) {
    return writeFile(path, data, len, "a+b");
}

// Mended: a cache written in place was left truncated when the write failed
// or the program stopped half-way, and the next start read the broken file.
// The bytes now go to a temporary file in the same folder that replaces the
// target (rename is atomic within a folder) only after a complete write.
FileTools::Result FileTools::replaceFile(const char* path, const char* data, int len) {
    if (path == nullptr) {
        return Result::NULL_PATH;
    }
    size_t nameSize = strlen(path) + 48;
    char* temporary = static_cast<char*>(malloc(nameSize));
    if (temporary == nullptr) {
        return Result::CANNOT_OPEN;
    }
    int fd = createTemporaryBeside(path, temporary, nameSize);
    if (fd < 0) {
        free(temporary);
        return Result::CANNOT_OPEN;
    }
    bool complete = (len <= 0 || data != nullptr) && writeAll(fd, data, len);
    if (close(fd) != 0) {
        complete = false;
    }
    Result code = Result::DONE;
    if (!complete) {
        code = Result::INCOMPLETE;
    } else if (rename(temporary, path) != 0) {
        code = Result::CANNOT_OPEN;
    }
    if (code != Result::DONE) {
        unlink(temporary);
    }
    free(temporary);
    return code;
}
