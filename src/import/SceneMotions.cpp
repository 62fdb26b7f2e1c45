// A scene's motions and preview range rewritten in the layout and timing the player reads.
#include "import/SceneMotions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace {

// The player turns key times in seconds into frames by dividing by this
// single-precision constant (30 frames a second).
const double kPlayerSecondsPerFrame = static_cast<double>(0.0333333f);
const int kItemChannels = 9;
const size_t kMostSampledFrames = 100000;

bool isMotionKeyword(const std::string& word) {
    return word == "ObjectMotion" || word == "LightMotion" || word == "CameraMotion" || word == "BoneMotion";
}

// Words that start the next item: an end behaviour line after them is not this motion's.
bool startsAnItem(const std::string& word) {
    return isMotionKeyword(word) || word == "LoadObject" || word == "LoadObjectLayer" || word == "AddNullObject" ||
           word == "AddLight" || word == "AddCamera" || word == "AddBone" || word == "CameraName";
}

bool isInteger(const std::string& word) {
    if (word.empty())
        return false;
    char* end = nullptr;
    std::strtol(word.c_str(), &end, 10);
    return *end == 0;
}

std::string plain(double value) {
    if (!std::isfinite(value))
        value = 0.0;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

// A frame worked out from seconds lands on the whole frame it means.
double tidyFrame(double frame) {
    const double whole = std::round(frame);
    return std::fabs(frame - whole) < 1e-4 ? whole : frame;
}

double divided(double a, double b) {
    return b > 0.0 ? a / b : 0.0;
}

// A channel's value at frame a by the player's rule: Hermite segments whose
// tangents come from the neighbouring keys, phantom keys beyond the ends, a
// straight segment after a key flagged linear; held before and after the keys.
double playerValue(const std::vector<double>& t, const std::vector<double>& v, const std::vector<int>& linear,
                   double a) {
    const size_t n = t.size();
    if (n == 1 || a <= t[0])
        return v[0];
    if (a >= t[n - 1])
        return v[n - 1];
    size_t count = 0;
    for (size_t k = 1; k < n && t[k] < a; k++)
        count++;
    const size_t s = std::min(count, n - 2);
    double kt[4], kv[4];
    if (n == 2) {
        kt[0] = kt[1] = t[0];
        kv[0] = kv[1] = v[0];
        kt[2] = kt[3] = t[1];
        kv[2] = kv[3] = v[1];
    } else if (s == 0) {
        kt[0] = t[0] - (t[1] - t[0]);
        kv[0] = v[0] - (v[1] - v[0]);
        for (int k = 1; k < 4; k++) {
            kt[k] = t[static_cast<size_t>(k - 1)];
            kv[k] = v[static_cast<size_t>(k - 1)];
        }
    } else if (s == n - 2) {
        for (int k = 0; k < 3; k++) {
            kt[k] = t[n - 3 + static_cast<size_t>(k)];
            kv[k] = v[n - 3 + static_cast<size_t>(k)];
        }
        kt[3] = t[n - 1] + (t[n - 1] - t[n - 2]);
        kv[3] = v[n - 1] + (v[n - 1] - v[n - 2]);
    } else {
        for (int k = 0; k < 4; k++) {
            kt[k] = t[s - 1 + static_cast<size_t>(k)];
            kv[k] = v[s - 1 + static_cast<size_t>(k)];
        }
    }
    if (linear[s] != 0)
        return kv[1] + divided(kv[2] - kv[1], kt[2] - kt[1]) * (a - kt[1]);
    const double span = kt[2] - kt[1];
    const double u = divided(a - kt[1], span);
    const double h1 = 2 * u * u * u - 3 * u * u + 1, h2 = 3 * u * u - 2 * u * u * u;
    const double h3 = u * u * u - 2 * u * u + u, h4 = u * u * u - u * u;
    return kv[1] * h1 + kv[2] * h2 + divided(span, kt[2] - kt[0]) * ((kv[2] - kv[1]) + (kv[1] - kv[0])) * h3 +
           divided(span, kt[3] - kt[1]) * ((kv[2] - kv[1]) + (kv[3] - kv[2])) * h4;
}

} // namespace

// The words of the scene's lines from a given word on, one at a time, with the
// line each came from.
class SceneMotions::Words {
public:
    Words(const std::vector<std::string>& lines, size_t line, size_t word) : lines(lines), line(line), word(word) {
        load();
    }
    bool next(std::string& out) {
        if (!ahead())
            return false;
        out = current[word++];
        lastLine = line;
        return true;
    }
    bool nextInt(int& out) {
        std::string text;
        if (!next(text) || !isInteger(text))
            return false;
        out = std::atoi(text.c_str());
        return true;
    }
    bool nextNumber(double& out) {
        std::string text;
        if (!next(text))
            return false;
        char* end = nullptr;
        out = std::strtod(text.c_str(), &end);
        return *end == 0;
    }
    bool expect(const char* wanted) {
        std::string text;
        return next(text) && text == wanted;
    }
    bool peek(std::string& out) {
        if (!ahead())
            return false;
        out = current[word];
        return true;
    }
    size_t lastLineRead() const { return lastLine; }
    // The words of the last line read that were not read.
    std::string restOfLastLine() const {
        std::string rest;
        if (line != lastLine)
            return rest;
        for (size_t w = word; w < current.size(); w++)
            rest += (rest.empty() ? "" : " ") + current[w];
        return rest;
    }

private:
    void load() { current = line < lines.size() ? SceneMotions::wordsOf(lines[line]) : std::vector<std::string>(); }
    bool ahead() {
        while (word >= current.size()) {
            if (line + 1 >= lines.size())
                return false;
            line++;
            word = 0;
            load();
        }
        return true;
    }

    const std::vector<std::string>& lines;
    size_t line;
    size_t word;
    size_t lastLine = 0;
    std::vector<std::string> current;
};

SceneMotions::SceneMotions(int version, double framesPerSecond)
    : version(version), fps(framesPerSecond > 0.0 && std::isfinite(framesPerSecond) ? framesPerSecond : 30.0) {}

std::string SceneMotions::timeWord(double frame) const {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.10g", frame * kPlayerSecondsPerFrame);
    return buffer;
}

std::vector<std::string> SceneMotions::rewrite(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    bool versionLine = false;
    for (size_t i = 0; i < lines.size(); i++) {
        const std::vector<std::string> words = SceneMotions::wordsOf(lines[i]);
        if (words.empty()) {
            out.push_back(lines[i]);
            continue;
        }
        const std::string& key = words[0];
        if (versionLine) {
            versionLine = false;
            out.push_back(version == 2 ? "1" : lines[i]);
            continue;
        }
        versionLine = key == "LWSC";
        if (key == "PreviewLastFrame" && words.size() >= 2 && isInteger(words[1])) {
            // the scene then plays through the modeller's last frame, for as long
            out.push_back("PreviewLastFrame " + std::to_string(std::atoi(words[1].c_str()) + 2));
            continue;
        }
        if (key == "PreviewFirstFrame" && words.size() >= 2 && isInteger(words[1])) {
            out.push_back("PreviewFirstFrame " + std::to_string(std::min(0, std::atoi(words[1].c_str()))));
            continue;
        }
        if (version == 2 && key == "ShowLight" && words.size() > 3) {
            out.push_back("ShowLight " + words[1] + " " + words[2]); // the older layout's two values
            continue;
        }
        if (isMotionKeyword(key)) {
            motionName = key;
            const size_t before = out.size();
            size_t last = i;
            bool done = false;
            if (version <= 1)
                done = (last = rewriteKeyList(lines, i, out)) != i;
            else if (version == 2)
                done = (last = rewriteChannelLists(lines, i, out)) != i;
            else
                done = (last = rewriteEnvelopes(lines, i, out)) != i;
            if (done) {
                motionsRewritten++;
                i = last;
                continue;
            }
            out.resize(before);
        }
        out.push_back(lines[i]);
    }
    return out;
}

// A repeat of the last key one whole frame past the player's hold point: the
// player holds the value of (last frame - 1) measured in whole frames from the
// first key; with the straight segment between the two keys that is the last
// key's value.
void SceneMotions::holdLastKey(std::vector<Key>& keys, bool linearFlag) const {
    if (keys.size() < 2)
        return;
    const double first = keys.front().frame, last = keys.back().frame;
    double repeat = std::ceil(last) + 1.0;
    while (first + (std::trunc(repeat) - std::trunc(first)) - 1.0 < last)
        repeat += 1.0;
    Key held = keys.back();
    held.frame = repeat;
    keys.back().shape = linearFlag ? 1 : 3;
    held.shape = keys.back().shape;
    keys.push_back(held);
}

// Version 1: "NAME CHANNELS", a key count, per key nine values and
// "frame linear tension continuity bias". An end behaviour line follows.
size_t SceneMotions::rewriteKeyList(const std::vector<std::string>& lines, size_t at, std::vector<std::string>& out) {
    Words words(lines, at, 1);
    std::string name, channels;
    int count = 0;
    if (!words.next(name) || !words.next(channels) || !words.nextInt(count) || count < 2)
        return at; // a single key never moves: nothing to mend
    std::vector<Key> keys(static_cast<size_t>(count));
    for (Key& key : keys) {
        std::string word;
        for (int c = 0; c < kItemChannels; c++) {
            if (!words.next(word))
                return at;
            key.value += (c ? " " : "") + word;
        }
        if (!words.nextNumber(key.frame) || !words.nextInt(key.shape))
            return at;
        for (int c = 0; c < 3; c++) {
            if (!words.next(word))
                return at;
            key.rest += (c ? " " : "") + word;
        }
    }
    if (!words.restOfLastLine().empty())
        return at;
    int post = 1;
    for (size_t i = words.lastLineRead() + 1; i < lines.size(); i++) {
        const std::vector<std::string> w = SceneMotions::wordsOf(lines[i]);
        if (w.empty())
            continue;
        if (startsAnItem(w[0]))
            break;
        if (w[0] == "EndBehavior" && w.size() >= 2) {
            post = std::atoi(w[1].c_str());
            break;
        }
    }
    if (post != 0 && post != 1)
        return at; // a repeating motion needs no mending
    holdLastKey(keys, true);
    out.push_back(lines[at].substr(0, lines[at].find_first_not_of(" \t")) + SceneMotions::wordsOf(lines[at])[0] + " " +
                  name);
    out.push_back("  " + channels);
    out.push_back("  " + std::to_string(keys.size()));
    for (const Key& key : keys) {
        out.push_back("  " + key.value);
        out.push_back("  " + plain(key.frame) + " " + std::to_string(key.shape) + " " + key.rest);
    }
    return words.lastLineRead();
}

// Version 2: "NAME CHANNELS", then per channel a key count and per key
// "value seconds shape tension continuity bias"; a line "Pre/PostBehavior"
// with two codes per channel follows. Written as version 1: one key list on
// the channels' common frames (every frame of the motion where channels keep
// keys at different frames), the end behaviour line after it.
size_t SceneMotions::rewriteChannelLists(const std::vector<std::string>& lines, size_t at,
                                         std::vector<std::string>& out) {
    Words words(lines, at, 1);
    std::string name;
    int channelCount = 0;
    if (!words.next(name) || !words.nextInt(channelCount) || channelCount < 0 || channelCount > 64)
        return at;
    std::vector<Channel> channels(static_cast<size_t>(channelCount));
    for (int c = 0; c < channelCount; c++) {
        Channel& channel = channels[static_cast<size_t>(c)];
        channel.index = c;
        int count = 0;
        if (!words.nextInt(count) || count < 0 || count > 1000000)
            return at;
        channel.keys.resize(static_cast<size_t>(count));
        for (Key& key : channel.keys) {
            double seconds = 0.0;
            std::string tension, continuity, bias;
            if (!words.next(key.value) || !words.nextNumber(seconds) || !words.nextInt(key.shape) ||
                !words.next(tension) || !words.next(continuity) || !words.next(bias))
                return at;
            key.frame = tidyFrame(seconds * fps);
            key.rest = tension + " " + continuity + " " + bias;
        }
    }
    std::string word;
    if (words.peek(word) && word == "Pre/PostBehavior") {
        words.next(word);
        for (Channel& channel : channels)
            if (!words.nextInt(channel.pre) || !words.nextInt(channel.post))
                return at;
    }
    if (!words.restOfLastLine().empty())
        return at;

    // the channels that move decide the frames, the flags and the behaviours
    const Channel* lead = nullptr;
    bool common = true;
    int post = 1;
    for (const Channel& channel : channels) {
        if (channel.keys.size() < 2)
            continue;
        if (lead == nullptr) {
            lead = &channel;
            post = channel.post;
        } else if (channel.keys.size() != lead->keys.size()) {
            common = false;
        } else {
            for (size_t k = 0; k < channel.keys.size(); k++)
                common = common && channel.keys[k].frame == lead->keys[k].frame &&
                         (channel.keys[k].shape == 3) == (lead->keys[k].shape == 3);
        }
        if (channel.post != post)
            warnings.push_back(motionName + ": channels end differently; all take the end behaviour " +
                               std::to_string(post));
        if (channel.pre != 0 && channel.pre != 1)
            warnings.push_back(motionName + ": a channel repeats before its first key; it holds instead");
    }
    if (channelCount > kItemChannels)
        warnings.push_back(motionName + ": channels past the ninth are left out");

    std::vector<Key> keys;
    if (lead == nullptr) {
        keys.push_back(Key());
    } else if (common) {
        keys = lead->keys;
        for (Key& key : keys)
            key.shape = key.shape == 3 ? 1 : 0;
    } else {
        std::set<double> frames;
        for (const Channel& channel : channels)
            for (const Key& key : channel.keys)
                frames.insert(key.frame);
        const double low = *frames.begin(), high = *frames.rbegin();
        if (high - low < kMostSampledFrames)
            for (double f = std::ceil(low); f < high; f += 1.0)
                frames.insert(f);
        for (double f : frames) {
            Key key;
            key.frame = f;
            key.rest = "0 0 0";
            keys.push_back(key);
        }
    }
    // each key's nine values: a channel's own key where it has one, else its curve there
    for (Key& key : keys) {
        key.value.clear();
        for (int c = 0; c < kItemChannels; c++) {
            std::string value = c >= 6 ? "1" : "0"; // a camera's six channels: no scale
            if (c < channelCount && !channels[static_cast<size_t>(c)].keys.empty()) {
                const Channel& channel = channels[static_cast<size_t>(c)];
                std::vector<double> t, v;
                std::vector<int> linear;
                value.clear();
                for (const Key& own : channel.keys) {
                    if (own.frame == key.frame)
                        value = own.value;
                    t.push_back(own.frame);
                    v.push_back(std::strtod(own.value.c_str(), nullptr));
                    linear.push_back(own.shape == 3 ? 1 : 0);
                }
                if (channel.keys.size() == 1)
                    value = channel.keys[0].value;
                if (value.empty())
                    value = plain(playerValue(t, v, linear, key.frame));
            }
            key.value += (c ? " " : "") + value;
        }
        if (lead == nullptr)
            key.rest = "0 0 0";
    }
    if (post == 0 || post == 1)
        holdLastKey(keys, true);
    out.push_back(SceneMotions::wordsOf(lines[at])[0] + " " + name);
    out.push_back("  " + std::to_string(kItemChannels));
    out.push_back("  " + std::to_string(keys.size()));
    for (const Key& key : keys) {
        out.push_back("  " + key.value);
        out.push_back("  " + plain(key.frame) + " " + std::to_string(key.shape) + " " + key.rest);
    }
    out.push_back("EndBehavior " + std::to_string(post));
    return words.lastLineRead();
}

// Version 3 and later: "NumChannels N", then per channel "Channel C",
// "{ Envelope", a key count, keys "Key value seconds span p1 ... p6",
// "Behaviors pre end" and "}". Key times are rewritten in the player's
// seconds for the scene's frames.
size_t SceneMotions::rewriteEnvelopes(const std::vector<std::string>& lines, size_t at, std::vector<std::string>& out) {
    Words words(lines, at, 1);
    int channelCount = 0;
    std::string word;
    if (!words.peek(word) || word != "NumChannels")
        return at;
    words.next(word);
    if (!words.nextInt(channelCount) || channelCount < 0 || channelCount > 64)
        return at;
    std::vector<Channel> channels(static_cast<size_t>(channelCount));
    for (Channel& channel : channels) {
        int count = 0;
        if (!words.expect("Channel") || !words.nextInt(channel.index) || !words.expect("{") ||
            !words.expect("Envelope") || !words.nextInt(count) || count > 1000000)
            return at;
        channel.keys.resize(count == 0 ? 1 : static_cast<size_t>(std::max(0, count)));
        for (Key& key : channel.keys) {
            double seconds = 0.0;
            if (!words.expect("Key") || !words.next(key.value) || !words.nextNumber(seconds) ||
                !words.nextInt(key.shape))
                return at;
            key.frame = tidyFrame(seconds * fps);
            for (int p = 0; p < 6; p++) {
                if (!words.next(word))
                    return at;
                key.rest += (p ? " " : "") + word;
            }
        }
        if (!words.expect("Behaviors") || !words.nextInt(channel.pre) || !words.nextInt(channel.post) ||
            !words.expect("}"))
            return at;
    }
    if (!words.restOfLastLine().empty())
        return at;
    out.push_back(lines[at]);
    out.push_back("NumChannels " + std::to_string(channelCount));
    for (Channel& channel : channels) {
        if (channel.post == 0 || channel.post == 1)
            holdLastKey(channel.keys, false);
        out.push_back("Channel " + std::to_string(channel.index));
        out.push_back("{ Envelope");
        out.push_back("  " + std::to_string(channel.keys.size()));
        for (const Key& key : channel.keys)
            out.push_back("  Key " + key.value + " " + timeWord(key.frame) + " " + std::to_string(key.shape) + " " +
                          key.rest);
        out.push_back("  Behaviors " + std::to_string(channel.pre) + " " + std::to_string(channel.post));
        out.push_back("}");
    }
    return words.lastLineRead();
}

std::vector<std::string> SceneMotions::wordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}
