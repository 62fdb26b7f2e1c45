#pragma once

#include <string>
#include <utility>
#include <vector>

// JsonValue: one value of a JSON text, with its members or items. The glTF
// reader we link drops what an animated scene needs from the file's own text
// (how each animation channel interpolates, how nodes hang together), so the
// scene importer reads that part itself. Nesting is limited, so a hostile file
// cannot exhaust the stack.
class JsonValue {
public:
    enum class Kind { null, boolean, number, string, array, object };

    static bool parse(const std::string& text, JsonValue& out); // false when the text is not JSON

    const JsonValue* member(const std::string& name) const; // nullptr when absent or not an object
    const JsonValue* item(size_t index) const;              // nullptr when absent or not an array
    size_t size() const;                                    // items of an array, members of an object
    std::string textOf(const std::string& name) const;      // a string member, "" otherwise
    double numberOf(const std::string& name, double fallback) const;
    // A whole number >= 0 named so, as an index; SIZE_MAX (no item has it) when absent or anything else.
    size_t indexOf(const std::string& name) const;

    Kind kind = Kind::null;
    bool flag = false;
    double number = 0.0;
    std::string text;
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

private:
    class Reader;
};
