#ifndef DEMOPLAY_CORE_SYSTEM_H
#define DEMOPLAY_CORE_SYSTEM_H

class String;

// System: console output on standard output; println adds a line end and
// flushes. A String without text prints nothing at all.
class System {
public:
    static void println(const String& text); // text and a line end; nothing for no text
    static void print(const String& text);   // text only
    static void println(const String* text); // as println(*text); nothing for null
    static void print(const String* text);   // as print(*text); nothing for null
    static void println(const char* text);   // C text and a line end; nothing for null
    static void print(const char* text);     // C text; nothing for null
    static void println(char v);             // the character
    static void print(char v);
    static void println(unsigned char v); // the number
    static void print(unsigned char v);
    static void println(short v);
    static void print(short v);
    static void println(unsigned short v);
    static void print(unsigned short v);
    static void println(int v);
    static void print(int v);
    static void println(float v); // "%f"
    static void print(float v);
    static void println(); // just a line end
};

#endif
