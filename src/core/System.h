#pragma once

class String;

// System: console output on standard output; println adds a line end and
// flushes. A String without text prints nothing at all.
class System {
public:
    static void println(const String& text); // text and a line end; nothing for no text
};
