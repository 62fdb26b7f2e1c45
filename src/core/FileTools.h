#ifndef DEMOPLAY_CORE_FILETOOLS_H
#define DEMOPLAY_CORE_FILETOOLS_H

// FileTools: reads a whole file into one NUL-terminated malloc'd array and
// writes arrays to files. Every read and write returns a Result code; the
// readers built on it (Binary, BinaryInput, StringInput, Properties) pass the
// same codes on.
class FileTools {
public:
    enum Result {
        CANNOT_OPEN = 0, // no such file, or it cannot be created
        DONE = 1,
        NULL_PATH = 2,
        UNREADABLE = 3, // empty, not a regular file, or no memory
        INCOMPLETE = 4, // the write stopped short
    };

    FileTools();                                     // result null
    int readStringFile(const char* path, int* size); // whole file into result (size+1 bytes, NUL after)
    char* getResult() const;                         // array of the last successful read; caller frees
    int writeFile(const char* path, const char* data, int len, const char* mode); // one write in the given fopen mode
    int writeFile(const char* path, const char* data, int len);                   // create or replace, via replaceFile
    int writeToFileEnd(const char* path, const char* data, int len);              // appends ("a+b")
    int replaceFile(const char* path, const char* data, int len); // writes a temporary file beside path and
                                                                  // renames it over path only after a full write

    char* result; // last array read; owned by the caller
};

#endif
