// SgiImageFile: reads an SGI image by its own header (magic number 474):
// run-length-encoded or verbatim storage, 1 to 4 channels of 8 bits, and maps
// the channels onto the four planes the texture rule uses (red, green, blue,
// alpha): a grey channel stands for red, green and blue, a missing alpha
// channel counts as 0xFF. For an "_ALFA.rgb" companion without an alpha
// channel, the first channel (the grey) is the alpha its author painted.
// Also tells an author why a file gives no texels, and recognises the image
// formats people mistake for SGI by their first bytes.
#pragma once

#include <string>
#include <vector>

class SgiImageFile {
public:
    // True when the header, not the plain four-plane rule, decides how the file
    // is read: magic 474 and run-length storage (of any kind: raw planes it has
    // not), or verbatim storage of 8-bit samples with 1 to 3 channels, or of
    // 16-bit samples (which give no texels), with exactly the size they call for.
    static bool headerDecides(const unsigned char* file, long size);

    // Texels (width x (height+1) words, the last row spare and zero, top row
    // first) by the header; none when the file is not a readable SGI image of
    // these kinds (no read ever leaves the file).
    static std::vector<unsigned int> decode(const unsigned char* file, long size, bool alphaImage, int* width,
                                            int* height);

    // What an author should hear about a file that gave no texels: what it is
    // and what to do. path is the file name used in the message.
    static std::string whyUnreadable(const unsigned char* file, long size, const std::string& path);

    // "PNG", "JPEG", "GIF", "BMP" or "TGA" when the first bytes say so, else empty.
    static std::string otherImageFormat(const unsigned char* file, long size);
};
