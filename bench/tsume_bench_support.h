// What the mate solver benchmarks share: the problem record and the set-up of a position on
// ply 0 from the common SFEN form, with the recording backend installed.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>

#include "platform/headless/recording_backend.h"
#include "platform/platform.h"
#include "position/board_edit.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/sfen_board.h"
#include "position/snapshot.h"
#include "position/zobrist.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"

namespace quendo::tsume_bench {

struct bench_problem {
    const char* sfen;
    int length;
};

// Puts a position in the common SFEN form on ply 0 as the start of an empty record.
inline void load(const char* sfen) {
    static bool ready = false;
    if (!ready) {
        init_board_tables();
        kifu_alloc_pool_sized(4000);
        kifu_install_record_link();
        ready = true;
    }
    static const std::string letters = " plnsgbrk";
    kifu_clear();
    cur_ply = 0;
    edit_clear_board();
    refresh_cur_pointers();
    const std::string text = sfen;
    std::size_t i = 0;
    read_sfen_board(text, i, [](int square, int code) {
        ply_board[0][square] = static_cast<std::uint8_t>(code);
        return true;
    });
    teban = text[i + 1] == 'b' ? sente : gote;
    int slot = first_hand_slot, count = 0;
    for (i += 3; i < text.size() && text[i] != ' '; ++i) {
        const char c = text[i];
        if (c == '-') continue;
        if (std::isdigit(static_cast<unsigned char>(c))) {
            count = count * 10 + (c - '0');
            continue;
        }
        const int kind = static_cast<int>(letters.find(static_cast<char>(std::tolower(c))));
        const int side = std::isupper(static_cast<unsigned char>(c)) ? sente : gote;
        for (int n = count ? count : 1; n > 0; --n)
            ply_board[0][slot++] = static_cast<std::uint8_t>(side | kind);
        count = 0;
    }
    hand_end[0] = static_cast<std::uint8_t>(slot);
    classify_handicap();
    cur_move_no = 0;
    refresh_cur_pointers();
    count_hands();
    compute_hash();
    save_start_position();
}

// The recording backend, installed once for all benchmarks of the program.
inline platform::RecordingBackend& backend() {
    static platform::RecordingBackend b;
    platform::set_backend(&b);
    return b;
}

}  // namespace quendo::tsume_bench
