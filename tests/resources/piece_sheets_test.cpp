// The piece sheets hold what the board drawing assumes: masks that are pure black and white,
// images that are black wherever the mask is white (the AND-then-OR drawing leaves the board
// there), inverted pieces that are the upright ones turned a half turn, promoted pieces inside
// the outline of their unpromoted kind, light faces over darker wood for the last-move
// recolouring, and typefaces that really differ between styles.
#include <algorithm>

#include "bitmap_file.h"
#include "catalogue.h"

namespace quendo::test {
namespace {

constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255};

// One set's cells, read through the tall layout, or from the per-image files of set 2.
struct Cells {
    int w = 0, h = 0;
    // [orientation][index] -> pixels, row by row
    std::array<std::array<std::vector<Rgb>, 16>, 2> images;
    std::array<std::array<std::vector<Rgb>, 8>, 2> masks;
};

std::vector<Rgb> crop(const Bitmap& bm, int x0, int y0, int w, int h) {
    std::vector<Rgb> out;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) out.push_back(bm.pixel(x, y));
    return out;
}

Cells cut_tall(const Bitmap& bm) {
    Cells c;
    c.w = bm.width / 8;
    c.h = bm.height / 6;
    for (int turned = 0; turned < 2; ++turned) {
        for (int i = 0; i < 16; ++i)
            c.images[turned][i] =
                crop(bm, kTallColumn[i % 8] * c.w, (3 * turned + i / 8) * c.h, c.w, c.h);
        for (int m = 0; m < 8; ++m)
            c.masks[turned][m] = crop(bm, kTallColumn[m] * c.w, (3 * turned + 2) * c.h, c.w, c.h);
    }
    return c;
}

Cells per_image_set() {
    Cells c;
    for (int turned = 0; turned < 2; ++turned) {
        std::string side = turned ? "g" : "s";
        for (int i = 0; i < 16; ++i) {
            Bitmap bm = load_bitmap(bitmap_path(side + kImageNames[i]));
            c.w = bm.width, c.h = bm.height;
            c.images[turned][i] = crop(bm, 0, 0, bm.width, bm.height);
        }
        for (int m = 0; m < 8; ++m) {
            Bitmap bm = load_bitmap(bitmap_path(side + kMaskNames[m] + "Mask"));
            c.masks[turned][m] = crop(bm, 0, 0, bm.width, bm.height);
        }
    }
    return c;
}

std::vector<std::string> all_sheet_names() {
    std::vector<std::string> out;
    for (const auto* list : {&kPaletteSets, &kTrueColourSets})
        for (const PieceSet& s : *list)
            if (s.sheet && std::find(out.begin(), out.end(), s.sheet) == out.end())
                out.push_back(s.sheet);
    return out;
}

std::vector<Rgb> turned_half(const std::vector<Rgb>& px) {
    return {px.rbegin(), px.rend()};
}

std::size_t opaque_count(const std::vector<Rgb>& mask) {
    return std::size_t(std::count(mask.begin(), mask.end(), kBlack));
}

void check_cells(const Cells& c) {
    for (int turned = 0; turned < 2; ++turned) {
        for (int m = 0; m < 8; ++m) {
            const auto& mask = c.masks[turned][m];
            EXPECT_TRUE(std::all_of(mask.begin(), mask.end(),
                                    [](Rgb p) { return p == kBlack || p == kWhite; }))
                << "mask " << m << " is not pure black and white";
            EXPECT_GT(opaque_count(mask), mask.size() / 3) << "mask " << m << " nearly empty";
        }
        for (int i = 0; i < 16; ++i) {
            // A promoted piece is drawn through the mask of its unpromoted kind.
            const auto& img = c.images[turned][i];
            const auto& mask = c.masks[turned][i % 8];
            std::size_t outside = 0, painted = 0;
            for (std::size_t k = 0; k < img.size(); ++k) {
                if (mask[k] == kWhite && img[k] != kBlack) ++outside;
                if (img[k] != kBlack) ++painted;
            }
            EXPECT_EQ(outside, 0u) << "image " << i << " paints outside its mask";
            EXPECT_GT(painted, opaque_count(mask) / 2) << "image " << i << " is nearly empty";
        }
        EXPECT_EQ(c.images[turned][13], c.images[turned][5]) << "index 13 copies the gold";
        EXPECT_NE(c.images[turned][0], c.images[turned][8]) << "the two kings look alike";
        for (int k = 1; k <= 7; ++k) {
            if (k == 5) continue;  // gold does not promote
            EXPECT_NE(c.images[turned][k], c.images[turned][k + 8]) << "kind " << k;
        }
    }
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(c.images[1][i], turned_half(c.images[0][i])) << "inverted image " << i;
    for (int m = 0; m < 8; ++m)
        EXPECT_EQ(c.masks[1][m], turned_half(c.masks[0][m])) << "inverted mask " << m;
    // Pieces grow with rank, as on a real board: the king largest, the pawn smallest.
    for (int m = 1; m < 8; ++m) {
        EXPECT_LT(opaque_count(c.masks[0][m]), opaque_count(c.masks[0][0])) << "mask " << m;
        if (m != 1) {
            EXPECT_GT(opaque_count(c.masks[0][m]), opaque_count(c.masks[0][1])) << "mask " << m;
        }
    }
}

TEST(PieceSheets, ImagesAndMasksKeepTheDrawingRules) {
    for (const std::string& name : all_sheet_names()) {
        SCOPED_TRACE(name);
        check_cells(cut_tall(load_bitmap(bitmap_path(name))));
    }
    SCOPED_TRACE("per-image set");
    check_cells(per_image_set());
}

// Only colours 0-15 (and 16-31 of a 256-colour sheet) reach the program palette, so an 8-bit
// sheet must not draw with any colour above 31.
TEST(PieceSheets, PaletteSheetsUseOnlyColoursThatReachThePalette) {
    for (const std::string& name : all_sheet_names()) {
        Bitmap bm = load_bitmap(bitmap_path(name));
        if (bm.bits != 8) continue;
        int top = 0;
        for (int y = 0; y < bm.height; ++y)
            for (int x = 0; x < bm.width; ++x) top = std::max(top, bm.index(x, y));
        EXPECT_LT(top, 32) << name;
    }
}

// The last-move mark turns every pixel whose green is above a threshold into the mark colour:
// on a textured board the threshold is 4 + the greenest texture colour (255 excepted), on the
// default plain board (228, 132, 0) it is 132 + 8. Piece faces must be above every such
// threshold and the ink below it, or the mark would recolour the board or wipe the name.
int recolour_threshold() {
    int threshold = 132 + 8;
    for (const char* grain : kGrainNames) {
        Bitmap bm = load_bitmap(bitmap_path(grain));
        int greenest = 0;
        for (const Rgb& c : bm.table) {
            EXPECT_NE(c.g, 255) << grain << ": a texture colour the mark would recolour";
            if (c.g != 255) greenest = std::max(greenest, int(c.g));
        }
        threshold = std::max(threshold, 4 + greenest);
    }
    return threshold;
}

TEST(PieceSheets, FacesAreLighterThanEveryWoodAndInkIsDarker) {
    const int threshold = recolour_threshold();
    for (const std::string& name : all_sheet_names()) {
        SCOPED_TRACE(name);
        Cells c = cut_tall(load_bitmap(bitmap_path(name)));
        std::size_t opaque = 0, light = 0;
        for (int i = 0; i < 16; ++i) {
            const auto& img = c.images[0][i];
            const auto& mask = c.masks[0][i % 8];
            for (std::size_t k = 0; k < img.size(); ++k) {
                if (mask[k] != kBlack) continue;
                ++opaque;
                light += img[k].g > threshold;
            }
            // The face just under the point of the piece, above the name, is bare wood of
            // the piece and must take the mark.
            int x = c.w / 2, top = 0, bottom = c.h - 1;
            while (top < c.h && mask[std::size_t(top * c.w + x)] != kBlack) ++top;
            while (bottom > top && mask[std::size_t(bottom * c.w + x)] != kBlack) --bottom;
            int y = top + (bottom - top) / 5;
            EXPECT_GT(int(img[std::size_t(y * c.w + x)].g), threshold) << "face of image " << i;
        }
        EXPECT_GT(light * 3, opaque) << "less than a third of the pieces is light face";
        EXPECT_GT((opaque - light) * 20, opaque) << "too little ink survives the mark";
    }
}

// Ink (what the mark leaves dark) inside the middle of each piece, where the name is written
// and the rim is not: a style that only changed the tint of the face, or reused another style's
// typeface, would leave the ink of two sheets of one size class the same.
double ink_difference(const Cells& a, const Cells& b, int threshold) {
    std::size_t differ = 0, either = 0;
    for (int i = 0; i < 16; ++i)
        for (int y = a.h * 3 / 10; y < a.h * 9 / 10; ++y)
            for (int x = a.w / 4; x < a.w * 3 / 4; ++x) {
                std::size_t k = std::size_t(y * a.w + x);
                bool ink_a = a.images[0][i][k].g <= threshold;
                bool ink_b = b.images[0][i][k].g <= threshold;
                either += ink_a || ink_b;
                differ += ink_a != ink_b;
            }
    return either ? double(differ) / double(either) : 0.0;
}

TEST(PieceSheets, StylesOfOneSizeDifferInTheirLettering) {
    const int threshold = recolour_threshold();
    for (const auto* list : {&kPaletteSets, &kTrueColourSets}) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            for (std::size_t j = i + 1; j < list->size(); ++j) {
                const PieceSet &a = (*list)[i], &b = (*list)[j];
                if (!a.sheet || !b.sheet || a.size_class != b.size_class) continue;
                SCOPED_TRACE(std::string(a.sheet) + " / " + b.sheet);
                double d = ink_difference(cut_tall(load_bitmap(bitmap_path(a.sheet))),
                                          cut_tall(load_bitmap(bitmap_path(b.sheet))), threshold);
                EXPECT_GT(d, 0.2);
            }
        }
    }
}

}  // namespace
}  // namespace quendo::test
