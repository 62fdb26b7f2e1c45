// Playlist: a playlist file read as fixed-size records of words.
#include "driver/Playlist.h"

#include <string>

#include "core/ProblemReport.h"
#include "core/StringInput.h"

namespace {

// The words of a record that the file ends inside, joined for a message.
std::string joinWords(const String* words, int count) {
    std::string text;
    for (int w = 0; w < count; w++) {
        if (words[w].getBuffer() == nullptr || words[w].getLength() == 0)
            continue;
        text += (text.empty() ? "" : " ") + std::string(words[w].getBuffer());
    }
    return text;
}

// A record the file ends inside is dropped; the author hears which and why.
void reportDroppedRecord(ProblemReport& report, const char* path, const String* words, int scanned, int wordsPerRecord,
                         bool lastWordRead) {
    const std::string record = joinWords(words, scanned);
    if (record.empty())
        return;
    int found = 0;
    for (int w = 0; w < scanned; w++)
        found += words[w].getLength() > 0 ? 1 : 0;
    if (lastWordRead)
        report.add(path, "its last record \"" + record + "\" is dropped: add a line break at the end of " + path);
    else
        report.add(path, "its last record \"" + record + "\" is dropped: it has " + std::to_string(found) + " of its " +
                             std::to_string(wordsPerRecord) + " words");
}

} // namespace

int Playlist::readRecords(const String& file, int wordsPerRecord, RecordHandler handler, void* user,
                          ProblemReport& report) {
    if (wordsPerRecord < 1 || wordsPerRecord > MAX_RECORD_WORDS || handler == nullptr)
        return 0;
    StringInput input;
    input.readFile(file);
    const char* path = file.getBuffer() != nullptr ? file.getBuffer() : "";
    int records = 0;
    for (;;) {
        String words[MAX_RECORD_WORDS];
        bool complete = true;
        int scanned = 0;
        for (int w = 0; w < wordsPerRecord && complete; w++) {
            words[w] = String(input.scanWord());
            complete = input.getScanWordStatus();
            scanned++;
        }
        if (!complete) {
            // The scanner reports failure after a word that ends the file, so a
            // whole record without a final line break is lost as well.
            bool lastWordRead = scanned == wordsPerRecord && words[scanned - 1].getLength() > 0;
            reportDroppedRecord(report, path, words, scanned, wordsPerRecord, lastWordRead);
            return records;
        }
        handler(user, words);
        records++;
    }
}
