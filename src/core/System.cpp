#include "core/System.h"

#include <cstdio>

#include "core/String.h"

void System::print(const String& text) {
    if (text.getBuffer() != nullptr) {
        fwrite(text.getBuffer(), 1, static_cast<size_t>(text.getLength()), stdout);
        fflush(stdout);
    }
}

void System::println(const String& text) {
    if (text.getBuffer() != nullptr) {
        fwrite(text.getBuffer(), 1, static_cast<size_t>(text.getLength()), stdout);
        fputc('\n', stdout);
        fflush(stdout);
    }
}

void System::print(const String* text) {
    if (text != nullptr) {
        print(*text);
    }
}

void System::println(const String* text) {
    if (text != nullptr) {
        println(*text);
    }
}

void System::print(const char* text) {
    if (text != nullptr) {
        fputs(text, stdout);
        fflush(stdout);
    }
}

void System::println(const char* text) {
    if (text != nullptr) {
        printf("%s\n", text);
        fflush(stdout);
    }
}

void System::print(char v) {
    printf("%c", v);
    fflush(stdout);
}

void System::println(char v) {
    printf("%c\n", v);
    fflush(stdout);
}

void System::print(unsigned char v) {
    printf("%u", static_cast<unsigned int>(v));
    fflush(stdout);
}

void System::println(unsigned char v) {
    printf("%u\n", static_cast<unsigned int>(v));
    fflush(stdout);
}

void System::print(short v) {
    printf("%d", static_cast<int>(v));
    fflush(stdout);
}

void System::println(short v) {
    printf("%d\n", static_cast<int>(v));
    fflush(stdout);
}

void System::print(unsigned short v) {
    printf("%u", static_cast<unsigned int>(v));
    fflush(stdout);
}

void System::println(unsigned short v) {
    printf("%u\n", static_cast<unsigned int>(v));
    fflush(stdout);
}

void System::print(int v) {
    printf("%d", v);
    fflush(stdout);
}

void System::println(int v) {
    printf("%d\n", v);
    fflush(stdout);
}

void System::print(float v) {
    printf("%f", static_cast<double>(v));
    fflush(stdout);
}

void System::println(float v) {
    printf("%f\n", static_cast<double>(v));
    fflush(stdout);
}

void System::println() {
    fputc('\n', stdout);
    fflush(stdout);
}
