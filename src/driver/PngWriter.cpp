// PngWriter: a frame buffer written as an 8-bit RGB PNG through libpng.
#include "driver/PngWriter.h"

// A build without libpng (the browser's) writes no PNG.
#if __has_include(<png.h>)
#include <png.h>

#include <cstdio>
#include <vector>

namespace {

// libpng reports errors by longjmp; everything that must be released on that
// path lives outside the function that calls setjmp.
struct PngFile {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngFile() {
        if (png != nullptr)
            png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        if (file != nullptr)
            std::fclose(file);
    }
};

bool writeRows(PngFile& out, const unsigned int* pixels, int width, int height, std::vector<png_byte>& row) {
    if (setjmp(png_jmpbuf(out.png)))
        return false;
    png_init_io(out.png, out.file);
    // Frames are large and written often: fast deflate keeps the capture quick.
    png_set_compression_level(out.png, 1);
    png_set_IHDR(out.png, out.info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(out.png, out.info);
    for (int y = 0; y < height; y++) {
        const unsigned int* src = pixels + (size_t)y * (size_t)width;
        for (int x = 0; x < width; x++) {
            row[3 * x + 0] = (png_byte)((src[x] >> 16) & 0xFF);
            row[3 * x + 1] = (png_byte)((src[x] >> 8) & 0xFF);
            row[3 * x + 2] = (png_byte)(src[x] & 0xFF);
        }
        png_write_row(out.png, row.data());
    }
    png_write_end(out.png, out.info);
    return true;
}

} // namespace

bool PngWriter::write(const char* path, const unsigned int* pixels, int width, int height) {
    if (path == nullptr || pixels == nullptr || width <= 0 || height <= 0)
        return false;
    PngFile out;
    out.file = std::fopen(path, "wb");
    if (out.file == nullptr)
        return false;
    out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (out.png == nullptr)
        return false;
    out.info = png_create_info_struct(out.png);
    if (out.info == nullptr)
        return false;
    std::vector<png_byte> row((size_t)width * 3);
    if (!writeRows(out, pixels, width, height, row))
        return false;
    bool closed = std::fclose(out.file) == 0;
    out.file = nullptr;
    return closed;
}

#else

bool PngWriter::write(const char*, const unsigned int*, int, int) {
    return false;
}

#endif
