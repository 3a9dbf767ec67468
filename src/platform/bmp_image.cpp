/*
 * Decodes an uncompressed BMP held in memory into an Image, assembling each header field byte by
 * byte so that neither alignment nor the host's byte order matters. The two readers do no bounds
 * checking, so the size checks in decode_bmp must stay ahead of the reads they cover. The caller's
 * image is emptied first and filled only by the final move, so a failed decode leaves it empty and
 * info untouched.
 */
#include "platform/bmp_image.h"

#include <cstdint>

namespace quendo::platform {

namespace {
std::uint32_t u16(std::string_view b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t u32(std::string_view b, std::size_t at) {
    return u16(b, at) | (u16(b, at + 2) << 16);
}
}  // namespace

bool decode_bmp(std::string_view b, Image& image, BmpInfo* info) {
    image = Image();
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    const std::uint32_t data_offset = u32(b, 10);
    const std::uint32_t header_size = u32(b, 14);
    // The sum is taken in 64 bits, since a header size near 2^32 would wrap and pass.
    if (header_size < 40 || 14 + static_cast<std::uint64_t>(header_size) > b.size()) return false;
    const std::int32_t width = static_cast<std::int32_t>(u32(b, 18));
    const std::int32_t raw_height = static_cast<std::int32_t>(u32(b, 22));
    const int bpp = static_cast<int>(u16(b, 28));
    const std::uint32_t compression = u32(b, 30);
    std::uint32_t used = u32(b, 46);
    // BI_BITFIELDS is accepted for 32 bits only in its usual BGRA layout.
    if (compression != 0 && !(compression == 3 && bpp == 32)) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
    if (width <= 0 || raw_height == 0 || width > 32768 || raw_height > 32768 || raw_height < -32768)
        return false;
    const bool top_down = raw_height < 0;
    const int height = top_down ? -raw_height : raw_height;

    std::vector<Colour> table;
    if (bpp <= 8) {
        const std::uint32_t max_colours = 1u << bpp;
        // A count of zero means the full table, 16 entries at 4 bits.
        if (used == 0 || used > max_colours) used = max_colours;
        const std::size_t table_at = 14 + header_size;
        if (table_at + used * 4ull > b.size()) return false;
        for (std::uint32_t i = 0; i < used; ++i) {
            std::size_t p = table_at + i * 4;
            table.push_back(rgb(static_cast<unsigned char>(b[p + 2]),
                                static_cast<unsigned char>(b[p + 1]),
                                static_cast<unsigned char>(b[p])));
        }
    }
    // Rows are padded to four bytes: 5 pixels at 24 bits are 120 bits, which gives 16 bytes.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bpp + 31) / 32) * 4;
    if (data_offset + stride * static_cast<std::uint64_t>(height) > b.size()) return false;

    Image out(width, height);
    for (int row = 0; row < height; ++row) {
        const int y = top_down ? row : height - 1 - row;
        const std::size_t line = data_offset + stride * static_cast<std::size_t>(row);
        for (int x = 0; x < width; ++x) {
            Colour c = 0;
            if (bpp <= 8) {
                std::size_t bit = static_cast<std::size_t>(x) * bpp;
                unsigned byte = static_cast<unsigned char>(b[line + bit / 8]);
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                unsigned index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                // An index past a short table becomes black instead of reading beyond it.
                c = index < table.size() ? table[index] : rgb(0, 0, 0);
            } else {
                // Pixels are stored blue, green, red; a fourth byte is ignored.
                std::size_t p = line + static_cast<std::size_t>(x) * (bpp / 8);
                c = rgb(static_cast<unsigned char>(b[p + 2]), static_cast<unsigned char>(b[p + 1]),
                        static_cast<unsigned char>(b[p]));
            }
            out.set(x, y, c);
        }
    }
    image = std::move(out);
    if (info) {
        info->bits_per_pixel = bpp;
        info->colour_table = std::move(table);
    }
    return true;
}

}  // namespace quendo::platform
