// Console output of the player: one line on standard output, flushed at once.

#include "core/System.h"

#include <cstdio>

#include "core/String.h"

void System::println(const String& text) {
    if (text.getBuffer() != nullptr) {
        fwrite(text.getBuffer(), 1, static_cast<size_t>(text.getLength()), stdout);
        fputc('\n', stdout);
        fflush(stdout);
    }
}
