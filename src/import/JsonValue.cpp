// A small JSON reader for the parts of glTF files the scene importer reads itself.
#include "import/JsonValue.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

// A recursive-descent reader over a borrowed reference to the text, with at as its cursor; the
// text must outlive the reader.
class JsonValue::Reader {
public:
    explicit Reader(const std::string& text) : text(text) {}

    bool value(JsonValue& out, int depth) {
        // Nesting is capped at 64 levels, so deeply nested input fails instead of recursing
        // without bound.
        if (depth > kDeepest)
            return false;
        skipBlanks();
        if (at >= text.size())
            return false;
        const char c = text[at];
        if (c == '{')
            return object(out, depth);
        if (c == '[')
            return array(out, depth);
        if (c == '"') {
            out.kind = Kind::string;
            return string(out.text);
        }
        if (word("true") || word("false")) {
            out.kind = Kind::boolean;
            // The true/false choice comes from the first character, which the successful word()
            // already confirmed.
            out.flag = c == 't';
            return true;
        }
        // null sets no kind; out keeps what a default JsonValue holds.
        if (word("null"))
            return true;
        return numberValue(out);
    }

    bool finished() {
        skipBlanks();
        // Blanks may follow the value; anything else makes parse fail.
        return at == text.size();
    }

private:
    static const int kDeepest = 64;

    void skipBlanks() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
            at++;
    }
    bool take(char c) {
        skipBlanks();
        if (at < text.size() && text[at] == c) {
            at++;
            return true;
        }
        return false;
    }
    // Only a prefix is compared; whatever follows, such as "truex", is left to the caller's next
    // step and fails there.
    bool word(const char* w) {
        const std::string expected(w);
        if (text.compare(at, expected.size(), expected) != 0)
            return false;
        at += expected.size();
        return true;
    }
    bool numberValue(JsonValue& out) {
        const char* start = text.c_str() + at;
        char* end = nullptr;
        out.number = std::strtod(start, &end);
        // strtod also takes "nan", "inf" and numbers past a double's range, which JSON does not have: every
        // number read stays finite, so sizes and offsets taken from it can be checked by comparison
        if (end == start || !std::isfinite(out.number))
            return false;
        out.kind = Kind::number;
        at += static_cast<size_t>(end - start);
        return true;
    }
    // Escapes other than \" and \\ are kept as written: names are compared, not shown.
    bool string(std::string& out) {
        // Steps past the opening quote.
        at++;
        while (at < text.size() && text[at] != '"') {
            if (text[at] == '\\' && at + 1 < text.size())
                at++;
            out += text[at++];
        }
        // An unterminated string fails.
        if (at >= text.size())
            return false;
        at++;
        return true;
    }
    bool array(JsonValue& out, int depth) {
        out.kind = Kind::array;
        at++;
        // An empty array is accepted. "[1,]" fails because a comma must be followed by a value.
        if (take(']'))
            return true;
        do {
            out.items.emplace_back();
            if (!value(out.items.back(), depth + 1))
                return false;
        } while (take(','));
        return take(']');
    }
    bool object(JsonValue& out, int depth) {
        out.kind = Kind::object;
        at++;
        if (take('}'))
            return true;
        do {
            skipBlanks();
            out.members.emplace_back();
            // Keys must be strings. Duplicate keys are all kept in order, and member() returns the
            // first.
            if (at >= text.size() || text[at] != '"' || !string(out.members.back().first) || !take(':') ||
                !value(out.members.back().second, depth + 1))
                return false;
        } while (take(','));
        return take('}');
    }

    const std::string& text;
    size_t at = 0;
};

bool JsonValue::parse(const std::string& text, JsonValue& out) {
    // out is reset so nothing left from earlier content survives. On failure it may still hold a
    // partly read value.
    out = JsonValue();
    Reader reader(text);
    return reader.value(out, 0) && reader.finished();
}

const JsonValue* JsonValue::member(const std::string& name) const {
    for (const auto& entry : members)
        if (entry.first == name)
            return &entry.second;
    return nullptr;
}

const JsonValue* JsonValue::item(size_t index) const {
    // Gives nullptr for non-arrays and for indices out of range.
    return kind == Kind::array && index < items.size() ? &items[index] : nullptr;
}

size_t JsonValue::size() const {
    return kind == Kind::array ? items.size() : kind == Kind::object ? members.size() : 0;
}

std::string JsonValue::textOf(const std::string& name) const {
    const JsonValue* found = member(name);
    return found != nullptr && found->kind == Kind::string ? found->text : std::string();
}

size_t JsonValue::indexOf(const std::string& name) const {
    // The fallback -1 makes a missing or non-number member give SIZE_MAX. Fractions, negatives and
    // values of 2^32 or more do too. For example, 3.0 → 3 and 2.5 → SIZE_MAX.
    const double value = numberOf(name, -1.0);
    return value >= 0.0 && value < 4294967296.0 && value == std::floor(value) ? static_cast<size_t>(value) : SIZE_MAX;
}

double JsonValue::numberOf(const std::string& name, double fallback) const {
    const JsonValue* found = member(name);
    return found != nullptr && found->kind == Kind::number ? found->number : fallback;
}
