// Reading Windows BMP files (the format of the program's bitmap resources) into an image,
// without any library: 1, 4, 8, 24 and 32 bits per pixel, uncompressed, bottom-up or
// top-down. The colour table is kept, since the piece palette is built from it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/surface.h"

namespace quendo::platform {

struct BmpInfo {
    int bits_per_pixel = 0;
    std::vector<Colour> colour_table;  // opaque colours in table order
};

// Decodes the bytes of a BMP file. False for anything that is not a complete,
// uncompressed BMP of a supported depth; the image is then left empty.
bool decode_bmp(std::string_view bytes, Image& image, BmpInfo* info = nullptr);

}  // namespace quendo::platform
