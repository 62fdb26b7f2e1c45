#pragma once

#include <initializer_list>

// String: an owned, NUL-terminated text with its length, passed by value.
// Two empty forms stay distinct: a null buffer (no text) and the empty text "".
class String {
public:
    String();                        // no text: null buffer, length 0
    String(const char* text);        // copy of text; null text gives no text
    String(int value);               // decimal text of value
    String(float value);             // text of value in the C format "%f"
    String(const String& other);     // deep copy, by length
    String(String&& other) noexcept; // takes over other's buffer; other is left without text
    ~String();                       // frees the buffer

    void setString(const char* text, int len);  // replaces the text by the first len characters of text
    String& operator=(const String& other);     // deep copy; assigning a String to itself keeps it intact
    String& operator=(String&& other) noexcept; // takes over other's buffer

    // The pieces one after another, made in one allocation (a null piece adds nothing);
    // always a text, "" when every piece is empty. Paths are joined so by the thousand.
    static String join(std::initializer_list<const char*> pieces);
    String operator+(const String& right) const; // joined text in a fresh buffer; no text + no text = no text
    String operator+(const char* right) const;   // as above with a plain text
    String& operator+=(int value);               // appends the decimal text of value
    String& operator+=(float value);             // appends the "%f" text of value
    String& operator+=(const String& right);     // appends right's text
    String& operator+=(const char* right);       // appends a plain text

    bool operator==(const String& other) const; // no text == no text; no text != ""
    bool operator!=(const String& other) const; // negation of ==

    char* getBuffer() const; // the text; null when there is none
    int getLength() const;   // characters without the terminator; 0 without text

private:
    void adopt(char* text, int len); // frees the old buffer and owns text (len characters)

    char* buffer; // malloc'd NUL-terminated text, null when there is none
    int length;   // characters in buffer without the terminator
};

String operator+(const char* left, const String& right); // plain text + String
