// stb_image (Debian's libstb-dev), compiled here so that the fuzz and sanitizer builds see into it.
//
// Its decoders keep no state between calls; the vertical flip setting, its one global, is never touched.
// Its JPEG decoder multiplies coefficients by their quantisation factors without overflow checks: a
// damaged file gives wrong texels, never an access outside its buffers. This file is built with wrapping
// signed arithmetic (and without the sanitizer's overflow check) so that such a file is defined behaviour.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO  // bytes come from us, never from a file it opens
#define STBI_NO_LINEAR // no float interface: HDR pictures come through tone-mapped to 8 bits
#define STBI_MAX_DIMENSIONS (1 << 16)
#include <stb_image.h>
