#pragma once

#include <string>
#include <vector>

// SceneMotions: rewrites the motions and the preview range of a LightWave scene
// so that the player shows what the modeller shows.
//
// - Version 2 keeps one key list per channel with times in seconds; the player
//   reads version 2 as version 1, whose one key list serves all nine channels
//   with times in frames. Version 2 motions are rewritten in that layout (the
//   channels' keys merged onto common frames) and the version word becomes 1.
// - Key times come out in the scene's own frames: version 3 and later give
//   seconds, which the player turns into frames at a fixed 30 a second, so they
//   are rewritten as the seconds that give the scene's frame at that rule. With
//   a time-sync record of 1000 / FramesPerSecond ms a scene at 24, 25 or 60
//   frames a second then keeps the modeller's wall-clock timing.
// - From its last key on, a channel that holds its value gives the value of the
//   frame before that key; a repeat of the last key one frame later, with a
//   straight segment between the two, makes it hold the last key's value.
// - The player plays scene frames 0 up to (|first| + |last|) - 1, the last one
//   not drawn; the preview's last frame is moved so that the modeller's last
//   frame is drawn and the scene lasts as long as in the modeller.
class SceneMotions {
public:
    SceneMotions(int version, double framesPerSecond);

    // The scene's lines in the layout and timing the player reads.
    std::vector<std::string> rewrite(const std::vector<std::string>& lines);

    // The whitespace-separated words of one scene line.
    static std::vector<std::string> wordsOf(const std::string& line);

    std::vector<std::string> warnings; // what could not be kept as the modeller has it
    int motionsRewritten = 0;

private:
    struct Key {
        std::string value; // as written, or a number worked out here
        double frame = 0.0;
        int shape = 0;    // version 1: the linear flag; later: the span type (3 is linear)
        std::string rest; // the words after the shape, as written
    };
    struct Channel {
        int index = 0;
        std::vector<Key> keys;
        int pre = 1;
        int post = 1;
    };
    class Words; // the scene's words from a line on, with the line each came from

    size_t rewriteKeyList(const std::vector<std::string>& lines, size_t at, std::vector<std::string>& out);
    size_t rewriteChannelLists(const std::vector<std::string>& lines, size_t at, std::vector<std::string>& out);
    size_t rewriteEnvelopes(const std::vector<std::string>& lines, size_t at, std::vector<std::string>& out);
    void holdLastKey(std::vector<Key>& keys, bool linearFlag) const;
    std::string timeWord(double frame) const;

    int version;
    double fps;
    std::string motionName; // the item whose motion is read, for warnings
};
