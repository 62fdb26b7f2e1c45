#ifndef DEMOPLAY_CORE_FILETOOLS_H
#define DEMOPLAY_CORE_FILETOOLS_H

// FileTools: reads a whole file into one NUL-terminated malloc'd array and
// writes arrays to files. Result codes: 1 done, 0 cannot open, 2 null path,
// 3 empty or unreadable file (or no memory), 4 incomplete write.
class FileTools {
public:
    FileTools();                                                    // result null
    int readStringFile(const char* path, int* size);               // whole file into result (size+1 bytes, NUL after)
    char* getResult() const;                                        // array of the last successful read; caller frees
    int writeFile(const char* path, const char* data, int len, const char* mode);  // one write in the given fopen mode
    int writeFile(const char* path, const char* data, int len);     // create or replace, via replaceFile
    int writeToFileEnd(const char* path, const char* data, int len);  // appends ("a+b")
    int replaceFile(const char* path, const char* data, int len);   // writes a temporary file beside path and
                                                                    // renames it over path only after a full write

    char* result;                                                   // last array read; owned by the caller
};

#endif
