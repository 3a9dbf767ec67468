// The bitmaps the program asks for by name, with the size and depth each must have, and a
// helper to find them under resources/ by name without regard to case, as the loader does.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "support/paths.h"

namespace quendo::test {

inline std::string resource_dir() {
    return source_dir() + "resources/";
}
inline std::string bitmap_path(const std::string& name) {
    return resource_dir() + "bitmaps/" + name + ".bmp";
}

// Cell size (one piece image) of each size class.
inline constexpr std::array<std::pair<int, int>, 7> kCellSize = {
    {{16, 17}, {25, 26}, {31, 32}, {36, 39}, {40, 45}, {56, 62}, {71, 78}}};

struct PieceSet {
    const char* sheet;  // nullptr: no sheet (set 2 has one bitmap per image, set 5 none)
    int size_class;
};

// The built-in sets by number, for palette displays and for true-colour displays.
inline const std::vector<PieceSet> kPaletteSets = {
    {"SSS", 0},     {"SS", 1},     {nullptr, 2},   {"S_1", 2},    {"S_2", 2},     {nullptr, 3},
    {"M_RUVA", 3},  {"M_DEX", 3},  {"M_OSKA", 3},  {"M_1", 3},    {"L_RUVA", 4},  {"L_DEX", 4},
    {"L_OSKA", 4},  {"L_1", 4},    {"LL_RUVA", 5}, {"LL_DEX", 5}, {"LL_OSKA", 5}, {"LL_1", 5},
    {"SL_RUVA", 6}, {"SL_DEX", 6}, {"SL_OSKA", 6}, {"SL_1", 6}};
inline const std::vector<PieceSet> kTrueColourSets = {
    {"SSS", 0},     {"SS", 1},        {nullptr, 2},    {"S_1", 2},       {"S_2", 2},
    {nullptr, 3},   {"M_RUVA24", 3},  {"M_DEX24", 3},  {"M_OSKA24", 3},  {"M_KINKI24", 3},
    {"M_1-24", 3},  {"L_RUVA24", 4},  {"L_DEX24", 4},  {"L_OSKA24", 4},  {"L_KINKI24", 4},
    {"L_1-24", 4},  {"LL_RUVA24", 5}, {"LL_DEX24", 5}, {"LL_OSKA24", 5}, {"LL_KINKI24", 5},
    {"LL_1-24", 5}, {"SL_RUVA24", 6}, {"SL_DEX24", 6}, {"SL_OSKA24", 6}, {"SL_KINKI24", 6},
    {"SL_124", 6}};

// Bit depth of a sheet: the small sheets and the class-3 sheets of palette displays have 16
// colours, the larger palette sheets 256, the larger true-colour sheets 24 bits.
inline int sheet_bits(bool true_colour, int size_class) {
    if (size_class <= 2) return 4;
    if (true_colour) return 24;
    return size_class == 3 ? 4 : 8;
}

// The per-image set: piece names by image index, mask names by mask index.
inline const std::array<const char*, 16> kImageNames = {"Ou",  "Fu", "Ky",  "Ke", "Gi",  "Ki",
                                                        "Ka",  "Hi", "Gy",  "To", "NKy", "NKe",
                                                        "NGi", "Ki", "Uma", "Ryu"};
inline const std::array<const char*, 8> kMaskNames = {"Gy", "Fu", "Ky", "Ke",
                                                      "Ki", "Ki", "Hi", "Hi"};

// Wood-grain textures by the board and stand setting 0..3.
inline const std::array<const char*, 4> kGrainNames = {"Mokume01", "Mokume02", "Mokume04",
                                                       "Mokume03"};

// In a tall sheet the column of piece index i (and i + 8), and of mask index i.
inline constexpr std::array<int, 8> kTallColumn = {0, 7, 6, 5, 4, 3, 2, 1};

inline const std::array<const char*, 5> kReplayButtons = {"BACKR", "BACK", "STOP", "NEXT", "NEXTR"};

}  // namespace quendo::test
