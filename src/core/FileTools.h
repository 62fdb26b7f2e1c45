#pragma once

// FileTools: reads a whole file into one NUL-terminated malloc'd array and
// writes arrays to files. Every read and write returns a Result, compared
// explicitly (Result::DONE is success); the readers built on it (Binary,
// BinaryInput, StringInput, Properties) pass the same results on.
class FileTools {
public:
    enum class Result {
        CANNOT_OPEN, // no such file, or it cannot be created
        DONE,
        NULL_PATH,
        UNREADABLE, // empty, not a regular file, or no memory
        INCOMPLETE, // the write stopped short
    };

    FileTools();                                     // result null
    Result readStringFile(const char* path, int* size); // whole file into result (size+1 bytes, NUL after)
    char* getResult() const;                         // array of the last successful read; caller frees
    Result writeFile(const char* path, const char* data, int len,
                     const char* mode);                                 // one write in the given fopen mode
    Result writeFile(const char* path, const char* data, int len);      // create or replace, via replaceFile
    Result writeToFileEnd(const char* path, const char* data, int len); // appends ("a+b")
    Result replaceFile(const char* path, const char* data, int len);    // writes a temporary file beside path and
                                                                        // renames it over path only after a full write

    char* result; // last array read; owned by the caller
};
