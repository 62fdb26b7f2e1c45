// Pictures for the importer: PNG, JPEG and SGI decoded to RGBA.
#include "import/PictureReader.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <jpeglib.h>
#include <png.h>

#include "assets/SGI.h"

namespace {

// Pictures larger than this are refused rather than decoded into gigabytes.
const long long kMostTexels = 64LL * 1024 * 1024;

struct JpegFailure {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegFailed(j_common_ptr info) {
    JpegFailure* failure = reinterpret_cast<JpegFailure*>(info->err);
    (*info->err->format_message)(info, failure->message);
    std::longjmp(failure->jump, 1);
}

} // namespace

bool PictureReader::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return readBytes(bytes.data(), bytes.size());
}

bool PictureReader::readBytes(const unsigned char* bytes, size_t size) {
    width = height = 0;
    rgba.clear();
    if (size >= 8 && png_sig_cmp(bytes, 0, 8) == 0)
        return readPng(bytes, size);
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return readJpeg(bytes, size);
    if (size >= 2 && bytes[0] == 0x01 && bytes[1] == 0xDA)
        return readSgi(bytes, size);
    error = "not a PNG, JPEG or SGI picture";
    return false;
}

bool PictureReader::readPng(const unsigned char* bytes, size_t size) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) {
        error = std::string("PNG: ") + image.message;
        return false;
    }
    if (static_cast<long long>(image.width) * image.height > kMostTexels) {
        png_image_free(&image);
        error = "PNG: picture too large";
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = std::string("PNG: ") + image.message;
        rgba.clear();
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

// libjpeg reports errors by longjmp; nothing with a destructor lives between
// the setjmp and the calls that may jump.
bool PictureReader::readJpeg(const unsigned char* bytes, size_t size) {
    jpeg_decompress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegFailed;
    failure.message[0] = 0;
    unsigned char* texels = nullptr;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(texels);
        error = std::string("JPEG: ") + failure.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_RGBA; // libjpeg-turbo adds the alpha itself
    jpeg_start_decompress(&info);
    const long long count = static_cast<long long>(info.output_width) * info.output_height;
    if (count > kMostTexels || count <= 0) {
        jpeg_destroy_decompress(&info);
        error = "JPEG: picture too large";
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(info.output_width) * 4;
    texels = static_cast<unsigned char*>(std::malloc(rowBytes * info.output_height));
    if (texels == nullptr) {
        jpeg_destroy_decompress(&info);
        error = "JPEG: out of memory";
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = texels + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    jpeg_destroy_decompress(&info);
    rgba.assign(texels, texels + rowBytes * static_cast<size_t>(height));
    std::free(texels);
    return true;
}

bool PictureReader::readSgi(const unsigned char* bytes, size_t size) {
    int w = 0, h = 0;
    if (size > 0x7fffffff) {
        error = "SGI: file too large";
        return false;
    }
    const std::vector<unsigned int> texels = SGI::decodeSgi(bytes, static_cast<int>(size), false, &w, &h);
    if (texels.empty()) {
        error = "SGI: cannot decode";
        return false;
    }
    rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); i++) {
        rgba[i * 4] = static_cast<unsigned char>(texels[i] >> 16);
        rgba[i * 4 + 1] = static_cast<unsigned char>(texels[i] >> 8);
        rgba[i * 4 + 2] = static_cast<unsigned char>(texels[i]);
        rgba[i * 4 + 3] = 255;
    }
    width = w;
    height = h;
    return true;
}
