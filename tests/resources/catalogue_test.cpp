// Every bitmap the program loads by name is there, with the size, depth and colour table that
// the code cutting and drawing it relies on.
#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "bitmap_file.h"
#include "catalogue.h"

namespace quendo::test {
namespace {

struct Expected {
    std::string name;
    int width, height, bits;
};

std::vector<Expected> expected_bitmaps() {
    std::vector<Expected> out;
    std::set<std::string> seen;
    auto add = [&](const std::string& name, int w, int h, int bits) {
        if (seen.insert(name).second) out.push_back({name, w, h, bits});
    };
    for (bool true_colour : {false, true}) {
        for (const PieceSet& s : true_colour ? kTrueColourSets : kPaletteSets) {
            if (!s.sheet) continue;
            auto [cw, ch] = kCellSize[std::size_t(s.size_class)];
            add(s.sheet, 8 * cw, 6 * ch, sheet_bits(true_colour, s.size_class));
        }
    }
    auto [cw2, ch2] = kCellSize[2];
    for (const char* side : {"s", "g"}) {
        for (const char* n : kImageNames) add(std::string(side) + n, cw2, ch2, 4);
        for (const char* n : kMaskNames) add(std::string(side) + n + "Mask", cw2, ch2, 4);
    }
    for (const char* n : kGrainNames) add(n, 1280, 1024, 4);
    add("about256", 360, 160, 8);
    add("OSTREL", 404, 269, 8);
    add("Opening256", 480, 360, 8);
    add("toolbar128", 20 * 16, 15, 4);  // 15 buttons, 2 spare places, 3 stop images
    add("toolbar199", 9 * 16, 15, 4);
    return out;
}

TEST(ResourceCatalogue, EveryNamedBitmapHasItsSizeDepthAndColourTable) {
    for (const Expected& e : expected_bitmaps()) {
        SCOPED_TRACE(e.name);
        Bitmap bm;
        ASSERT_NO_THROW(bm = load_bitmap(bitmap_path(e.name)));
        EXPECT_EQ(bm.width, e.width);
        EXPECT_EQ(bm.height, e.height);
        EXPECT_EQ(bm.bits, e.bits);
        EXPECT_EQ(bm.table.size(), e.bits == 24 ? 0u : 1u << e.bits);
    }
}

// The loader derives the layout and the cell size from the sheet alone: a sheet is wide when
// its height x 10 is below its width, and cells are width / columns by height / rows.
TEST(ResourceCatalogue, SheetsCutIntoCellsOfTheirClass) {
    for (bool true_colour : {false, true}) {
        for (const PieceSet& s : true_colour ? kTrueColourSets : kPaletteSets) {
            if (!s.sheet) continue;
            SCOPED_TRACE(s.sheet);
            Bitmap bm = load_bitmap(bitmap_path(s.sheet));
            bool wide = bm.height * 10 < bm.width;
            int cols = wide ? 24 : 8, rows = wide ? 2 : 6;
            EXPECT_EQ(std::make_pair(bm.width / cols, bm.height / rows),
                      kCellSize[std::size_t(s.size_class)]);
        }
    }
}

TEST(ResourceCatalogue, ReplayButtonsHaveFourStatesOfOneSizeThatFitTheirRow) {
    // The dialog puts the buttons at x = 8, 40, 72, 100 and 132 in a window 166 wide, at
    // y = 9 above the speed bar at y = 40: each must end before the next begins.
    const std::array<int, 6> left = {8, 40, 72, 100, 132, 166};
    for (std::size_t b = 0; b < kReplayButtons.size(); ++b) {
        int width = -1, height = -1;
        for (const char* state : {"U", "D", "F", "X"}) {
            std::string name = std::string(kReplayButtons[b]) + state;
            SCOPED_TRACE(name);
            Bitmap bm;
            ASSERT_NO_THROW(bm = load_bitmap(bitmap_path(name)));
            EXPECT_EQ(bm.bits, 4);
            if (width < 0) width = bm.width, height = bm.height;
            EXPECT_EQ(bm.width, width);
            EXPECT_EQ(bm.height, height);
        }
        EXPECT_LT(left[b] + width, left[b + 1]) << kReplayButtons[b];
        EXPECT_LT(9 + height, 40) << kReplayButtons[b];
    }
}

TEST(ResourceCatalogue, IconHoldsTheUsualSizes) {
    auto d = read_bytes(resource_dir() + "icons/icon128.ico");
    ASSERT_GE(d.size(), 6u);
    EXPECT_EQ(le16(d, 0), 0);
    EXPECT_EQ(le16(d, 2), 1);  // an icon, not a cursor
    std::set<int> sizes;
    for (std::size_t i = 0; i < le16(d, 4); ++i) {
        std::size_t at = 6 + 16 * i;
        std::uint32_t length = le32(d, at + 8), offset = le32(d, at + 12);
        ASSERT_LE(std::size_t(offset) + length, d.size());
        EXPECT_EQ(le32(d, offset), 40u) << "entry " << i << " is not a bitmap";
        sizes.insert(d.at(at));
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 32, 48}));
}

// Resource names are looked up without regard to case, so two files whose names differ only
// in case would make the lookup ambiguous.
TEST(ResourceCatalogue, NoTwoBitmapNamesDifferOnlyInCase) {
    DIR* dir = opendir((resource_dir() + "bitmaps").c_str());
    ASSERT_NE(dir, nullptr);
    std::map<std::string, std::string> folded;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name, key = name;
        if (name == "." || name == "..") continue;
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        auto [it, fresh] = folded.emplace(key, name);
        EXPECT_TRUE(fresh) << name << " and " << it->second;
    }
    closedir(dir);
}

}  // namespace
}  // namespace quendo::test
