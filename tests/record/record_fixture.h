// Shared set-up of the record tests: the board tables, a fresh record pool, every setting at
// its default with the ones the record code reads set for the tests, and the recording
// platform backend.
#pragma once

#include <string>

#include "platform/codec.h"
#include "platform/files.h"
#include "position/board_tables.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "record/kif_reader.h"
#include "record/kifu_tree.h"
#include "record/kifu_words.h"
#include "record/players.h"
#include "record/record_state.h"
#include "settings/env_file.h"
#include "settings/settings.h"
#include "support/paths.h"

namespace quendo::test {

inline void reset_record_world() {
    static bool tables = false;
    if (!tables) {
        init_board_tables();
        tables = true;
    }
    kifu_branching = 1;
    rule_check = 1;
    ki2_marks_setting = 2;
    ki2_halfwidth = 0;
    ki2_moves_per_line = 6;
    ki2_halfwidth_per_line = 8;
    gaiji_in_files = 0;
    tournament_clock = 0;
    player_type = {0, 0};
    com_main_time = 0;
    think_seconds = 30;
    for (auto& l : user_key_labels) l.clear();
    kifu_alloc_pool_sized(5000);
    kifu_clear();
    kifu_clear_header();
    cur_ply = 0;
    refresh_cur_pointers();
    teai = 0;
    setup_new_game(0);
    kifu_current = kifu_start_node();
    cur_move_no = 0;
    rotated_board = 0;
    player_names[0].clear();
    player_names[1].clear();
}

class RecordTest : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        // Every setting at its default (a diagram template or a voice switch an earlier test
        // chose would change what this one writes or hears), then the record's own.
        settings::restore_default_settings();
        reset_record_world();
    }
    // Reads a record from UTF-8 text, converted to the file's CP932 first.
    int read_kif(const std::string& utf8) { return kifu_read_text(codec::to_cp932(utf8)); }
};

// Plays a move given as CSA move text ("+7776FU", "-0055KA", "+8822UM") at the current node
// of the record and on ply 0, as the readers do: 0, or the reader's failure code.
inline int play(const std::string& csa, int seconds = 0) {
    if (csa.size() != 7) return -1;
    int from = std::stoi(csa.substr(1, 2));
    int to = std::stoi(csa.substr(3, 2));
    int kind = csa_piece_kind(csa.substr(5, 2));
    if (from != 0 && kind_of(ply_board[0][from]) != kind) {
        kind = kind_of(ply_board[0][from]);
        to |= 0x80;
    }
    return kifu_apply_parsed_move(cur_move_no + 1, from, to, kind, seconds, "");
}
// Adds a result move at the current node.
inline int play_result(int code, int seconds = 0) {
    return kifu_apply_parsed_move(cur_move_no + 1, 1, code, 0, seconds, "");
}

// The fixture folder of the record tests.
inline std::string record_data(const std::string& name) {
    return data_dir() + "record/" + name;
}

// A whole file as UTF-8 (read as CP932).
inline std::string read_cp932_file(const std::string& path) {
    std::string bytes;
    if (!files::read_all(path, bytes)) return std::string();
    return codec::from_cp932(bytes);
}

}  // namespace quendo::test
