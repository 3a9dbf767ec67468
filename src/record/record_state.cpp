#include "record/record_state.h"

#include <array>

#include "position/setup.h"
#include "position/types.h"
#include "record/kifu_words.h"

namespace quendo {

int rotated_board = 0;

namespace {
constexpr std::array<std::string_view, 11> kHandicapNames = {
    "平手　　", "香落ち　", "角落ち　", "飛車落ち", "飛香落ち", "二枚落ち",
    "四枚落ち", "六枚落ち", "八枚落ち", "十枚落ち", "その他　"};
}

std::string_view handicap_name(int teai_code) {
    if (teai_code < 0 || teai_code > 10) teai_code = 10;
    return kHandicapNames[static_cast<std::size_t>(teai_code)];
}

int teai_of_name(std::string_view name) {
    // The first two characters tell the names apart (平手, 香落, 角落, 飛車, 飛香, 二枚 ...).
    std::size_t n = utf8_char_length(name);
    n += utf8_char_length(name.substr(n));
    std::string_view head = name.substr(0, n);
    if (head.size() < 6) return 10;
    for (int code = 0; code <= 10; ++code)
        if (starts_with(kHandicapNames[static_cast<std::size_t>(code)], head)) return code;
    // An unknown name is a position of its own: その他, which needs a diagram.
    return 10;
}

std::string_view side_word(int side) {
    if (teai == teai_even) return side ? "先" : "後";
    return side ? "下" : "上";
}

}  // namespace quendo
