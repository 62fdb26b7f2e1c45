#include "driver/Playlist.h"

#include "core/StringInput.h"

int Playlist::readRecords(const char* path, int wordsPerRecord, RecordHandler handler, void* user)
{
    if (wordsPerRecord < 1 || wordsPerRecord > MAX_RECORD_WORDS || handler == nullptr)
        return 0;
    StringInput input;
    input.readFile(String(path));
    int records = 0;
    for (;;) {
        String words[MAX_RECORD_WORDS];
        bool complete = true;
        for (int w = 0; w < wordsPerRecord && complete; w++) {
            words[w] = String(input.scanWord());
            complete = input.getScanWordStatus();
        }
        if (!complete)
            return records;
        handler(user, words);
        records++;
    }
}
