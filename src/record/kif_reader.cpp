// The KIF and KI2 reader's main loop: classifies each line and hands it to its reader, fixes
// the start position before the first move, and leaves ply 0 at the start of what was read.
#include "record/kif_reader.h"

#include <cstdlib>

#include "platform/codec.h"
#include "platform/files.h"
#include "position/board_edit.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "position/types.h"
#include "record/bookmarks.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/kifu_words.h"
#include "record/players.h"
#include "record/record_state.h"
#include "settings/settings.h"

namespace quendo {

std::string kifu_read_error;
// Shared by the main loop and the line readers, and replaced with a fresh value by
// kifu_begin_reading, so nothing of one reading reaches the next.
kif_read_state kif_reading;

namespace {

// kifu_read_text returns the failing values unchanged as its own result, so 1 and -2 must keep
// matching the codes documented for it.
enum LineResult { line_ok = 0, line_syntax_error = 1, line_pool_full = -2 };

}  // namespace

// Counts pieces by unpromoted kind over the squares and hands of ply 0.
bool pieces_fit_the_set() {
    // Indexed by the low three bits of a piece code, so a promoted piece counts against the limit
    // of its unpromoted kind. Index 0 is not compared below.
    static constexpr int kSet[8] = {0, 18, 4, 4, 4, 4, 2, 2};
    int counts[8] = {};
    int kings[2] = {};
    const std::uint8_t* board = ply_board[0];
    for (int s = 11; s <= 99; ++s) {
        if (!is_board_square(s) || !is_piece(board[s])) continue;
        // Kings are counted for each side apart from the other pieces, because their limit is one
        // a side and not a total for the set.
        if (is_king(board[s]))
            ++kings[side_index(owner_of(board[s]))];
        else
            ++counts[board[s] & 0x07];
    }
    // The hand slots of both sides lie in one range, and a slot holding 0 is a gap that counts for
    // nothing.
    for (int s = first_hand_slot; s < hand_end[0]; ++s)
        if (board[s] != 0) ++counts[board[s] & 0x07];
    for (int k = 1; k <= 7; ++k)
        if (counts[k] > kSet[k]) return false;
    return kings[0] <= 1 && kings[1] <= 1;
}

namespace {

// Reads the number at the start of the text, after blanks, in ASCII or full-width digits. Without
// a digit the answer is 0.
int read_number_after(std::string_view text) {
    text = skip_blanks(text);
    long n = 0;
    std::size_t i = 0;
    // The bound is tested before each multiplication, so n is at most 999999999 and still fits an
    // int; further digits are left unread.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && n < 100000000) {
        n = n * 10 + (text[i] - '0');
        ++i;
    }
    if (i == 0) {
        // Full-width digits are read too.
        while (fullwidth_digit(text) >= 0 && n < 100000000) {
            n = n * 10 + fullwidth_digit(text);
            text.remove_prefix(3);
        }
    }
    return static_cast<int>(n);
}

// Tries the readers in a fixed order, and the first one that claims the line ends the search.
// Header, comment and bookmark lines stand before the test of ended, so they are still taken after
// a result, while moves, names, hands and diagram rows are not.
int read_line(std::string_view line) {
    std::string_view lead = skip_blanks(line);
    // A variation: step back to the move before it; the moves that follow branch there.
    if (cur_move_no > 0 && (starts_with(lead, "変化：") || starts_with(lead, "分岐："))) {
        // Both labels are equally long in UTF-8, so one length serves for either. A line for move
        // 12 steps back to move 11, and clearing ended lets the branch's moves be read even after
        // a result.
        int n = read_number_after(lead.substr(std::string_view("変化：").size()));
        kifu_modosu_to(n - 1);
        kif_reading.ended = false;
        return line_ok;
    }
    // This must come before the test for '#', since some header labels begin with that character
    // and would otherwise be dropped as remarks.
    if (kifu_read_header_line(line)) return line_ok;
    if (!line.empty() && line[0] == '#') return line_ok;
    std::string_view after_blanks = line;
    while (!after_blanks.empty() && (after_blanks[0] == ' ' || after_blanks[0] == '\t'))
        after_blanks.remove_prefix(1);
    if (!after_blanks.empty() && after_blanks[0] == '*') {
        // The comment of the node at the end of the current line (the start node before the
        // first move); a comment too long to add is left out, keeping what was there.
        kifu_add_comment_to(kifu_node_at(kifu_length()), after_blanks.substr(1));
        return line_ok;
    }
    if (line.size() > 1 && line[0] == '&') {
        // The bookmark of the same node a comment here would go to, as the writers put it.
        kifu_node* node = kifu_node_at(kifu_length());
        if (node) bookmark_set(kifu_node_index(node), line.substr(1));
        return line_ok;
    }
    if (kif_reading.ended) return line_ok;
    // Only a handicap line answers 1. A line naming the side to move has its effect inside the
    // call, answers 0 and goes on to the readers below.
    if (kifu_read_handicap_turn(line) == 1) return line_ok;
    int names = kifu_read_names_hands(line);
    if (names < 0) {
        kifu_read_error = "持駒が多すぎます。";
        return line_syntax_error;
    }
    if (names == 1) return line_ok;
    // Diagram rows count only until the start position is fixed. The first accepted row makes the
    // start a custom one, and board_row moves on so that the next row lands one rank lower.
    if (!kif_reading.setup_done) {
        int row = kifu_read_board_row(line, kif_reading.board_row);
        if (row == 1) {
            custom_start_flag = 1;
            ++kif_reading.board_row;
            return line_ok;
        }
        if (row < 0) return line_syntax_error;
    }
    // The start position has to stand before the first move is applied to it. This is the last
    // moment for that, as the move readers below work on the board it leaves.
    if (!kif_reading.setup_done && looks_like_move_line(line)) {
        if (kifu_read_setup() != 0) return line_syntax_error;
    }
    int r = kifu_read_kif_line(line);
    if (r == -3) return line_syntax_error;
    // A KIF answer of 0 or -1 gives the KI2 reader its chance. A number that does not follow (-3)
    // has already returned, and a full pool (-2) is kept from being tried again.
    if (r <= 0 && r != -2) r = kifu_read_ki2_line(line);
    if (r == -2) return line_pool_full;
    if (r < 0) return line_syntax_error;
    // From here on move lines are skipped until a variation line clears the flag.
    if (r == 2) kif_reading.ended = true;
    return line_ok;
}

}  // namespace

bool looks_like_move_line(std::string_view line) {
    std::string_view t = skip_blanks(line);
    if (is_side_mark(t)) return true;
    std::size_t i = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    // A number alone is no move, nor is one joined to its text: "12 ７六歩" passes, while "12" and
    // "12手" do not.
    if (i == 0 || i == t.size()) return false;
    std::string_view rest = t.substr(i);
    if (rest[0] != ' ' && rest[0] != '\t' && !starts_with(rest, "　")) return false;
    return !skip_blanks(rest).empty();
}

// Works on ply 0 whatever the current ply is, then gives the ply back. The start comes from the
// diagram and hands when custom_start_flag is set, and otherwise from the handicap in teai.
int kifu_read_setup() {
    if (kif_reading.setup_done) return 0;
    // Set before the work and kept even on failure, so the setup runs once a reading, and hand,
    // handicap and turn lines that come later can no longer change it.
    kif_reading.setup_done = true;
    int saved = cur_ply;
    cur_ply = 0;
    // Follows each change of cur_ply in this function, before the setup calls and again before
    // returning.
    refresh_cur_pointers();
    int status = 0;
    if (custom_start_flag) {
        // The counts are checked before the edited position is committed, so a diagram with, say,
        // three rooks is refused here with its own message.
        if (!pieces_fit_the_set()) {
            kifu_read_error = "駒の数が多すぎます。";
            status = 1;
        } else if (int r = commit_edited_position(teban); r < 0) {
            kifu_read_error = setup_error_text(r);
            status = 1;
        } else if (custom_start_flag && !kif_reading.gote_hand_given) {
            // A mate problem gives the defender every piece that is not placed.
            fill_gote_hand();
            commit_edited_position(teban);
        }
    } else if (teai >= teai_other) {
        // A handicap without a standard position: only a diagram can say what it is.
        kifu_read_error = "手合割が「その他」なのに盤面図がありません。";
        teai = teai_even;
        setup_new_game(teai_even);
        status = 1;
    } else {
        setup_new_game(teai);
    }
    // Every failure ends on the even position, so ply 0 is playable even though the caller is told
    // that the reading failed.
    if (status != 0) {
        // Nothing usable was set up: the record starts from the even position.
        custom_start_flag = 0;
        teai = teai_even;
        setup_new_game(teai_even);
    }
    cur_ply = saved;
    refresh_cur_pointers();
    // Moves read next are numbered from 1 and hang from the start node.
    cur_move_no = 0;
    kifu_current = kifu_start_node();
    return status;
}

// Derives each side's player type from the beginning of its name, and its level from the number
// after an 'L'. A name with no known beginning makes the side human.
void set_players_from_names() {
    // player_names is indexed gote 0, sente 1; player_type and com_level sente 0, gote 1.
    int levels[2] = {0, 0};
    bool computer[2] = {false, false};
    for (int side = 0; side < 2; ++side) {
        // The two arrays run in opposite order: side 0 is sente here, but sente's name is at index
        // 1.
        const std::string& name = player_names[side == 0 ? 1 : 0];
        std::string_view v = name;
        int level = 0;
        if (starts_with(v, "コンピュータ")) {
            computer[side] = true;
            std::string_view rest = v.substr(std::string_view("コンピュータ").size());
            if (!rest.empty() && rest[0] == 'L')
                level = std::atoi(std::string(rest.substr(1, 8)).c_str());
        } else if (starts_with(v, "Macintosh")) {
            computer[side] = true;
            if (v.size() > 10 && v[10] == 'L')
                level = std::atoi(std::string(v.substr(11, 8)).c_str());
        } else if (starts_with(v, "Quendo")) {
            computer[side] = true;
            std::size_t l = v.find('L', 6);
            if (l != std::string_view::npos)
                level = std::atoi(std::string(v.substr(l + 1, 8)).c_str());
        }
        player_type[static_cast<std::size_t>(side)] =
            computer[side] ? player_computer : player_human;
        levels[side] = level;
        // Names count levels from 1 and com_level from 0, so "コンピュータL3" stores 2. A missing or
        // out-of-range number leaves the level as it was.
        if (level >= 1 && level <= 8)
            com_level[static_cast<std::size_t>(side)] = static_cast<std::uint8_t>(level - 1);
    }
    // With exactly one computer side, its level is copied to the human side too, so both entries
    // agree.
    if (computer[0] != computer[1]) {
        int c = computer[0] ? 0 : 1;
        com_level[static_cast<std::size_t>(1 - c)] = com_level[static_cast<std::size_t>(c)];
    }
    (void)levels;
}

// Rebuilds ply 0 from the saved start position or the handicap, because reading has left the board
// wherever the last line of moves ended.
void kifu_reset_to_start() {
    int saved = cur_ply;
    cur_ply = 0;
    refresh_cur_pointers();
    if (custom_start_flag)
        restore_start_position(0);
    else
        setup_new_game(teai);
    cur_ply = saved;
    refresh_cur_pointers();
    cur_move_no = 0;
    kifu_current = kifu_start_node();
    set_players_from_names();
}

int kifu_begin_reading() {
    // The caller must put this value back once reading is over, as branching is forced on here so
    // that variation lines add branches instead of depending on the setting.
    const int saved_branching = kifu_branching;
    kifu_branching = 1;
    kifu_read_error.clear();
    cur_ply = 0;
    refresh_cur_pointers();
    // Diagram rows and hand lines only add to ply 0, so it has to be empty before the first of
    // them is read.
    edit_clear_board();
    kifu_clear();
    kifu_clear_header();
    init_start_position();
    rotated_board = 0;
    cur_move_no = 0;
    teai = teai_even;
    kif_reading = kif_read_state{};
    player_names[0].clear();
    player_names[1].clear();
    teban = sente;
    start_position.side_to_move = sente;
    return saved_branching;
}

int kifu_read_text(std::string_view bytes) {
    // Tested before anything is cleared, so a failed allocation leaves the current record alone.
    if (kifu_pool.empty() && kifu_alloc_pool() != 0) return -2;
    // Lives until the function returns, so the warnings of all the moves are gathered together.
    kifu_move_warning_scope warnings;
    const int saved_branching = kifu_begin_reading();

    // The lines handed to the readers are views into this string, which must therefore outlive the
    // loop.
    std::string text = codec::from_cp932(bytes);
    int result = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
        std::string_view line = next_record_line(rest);
        int r = read_line(line);
        if (r != line_ok) {
            result = r;
            // Leaves the loop rather than the function, so that the branching setting and ply 0
            // are put right after a failure too.
            break;
        }
    }
    // A file without moves, such as a bare diagram, has not fixed its start yet. An error here
    // does not replace one the loop has already found.
    if (!kif_reading.setup_done && kifu_read_setup() != 0 && result == 0) result = 1;
    kifu_branching = saved_branching;
    kifu_reset_to_start();
    // Cleared after the reading and the reset, so a record just read starts with a count of zero.
    kifu_modified_count = 0;
    kifu_check_tsume();
    return result;
}

int kifu_read_file_bytes(const std::string& path, std::string& bytes) {
    switch (files::read_regular(path, bytes, kifu_max_file_bytes)) {
        case files::read_status::ok:
            return 0;
        case files::read_status::not_regular:
            kifu_read_error = "通常のファイルではありません。";
            return -4;
        case files::read_status::too_large:
            kifu_read_error = "ファイルが大きすぎます。(上限 " +
                              std::to_string(kifu_max_file_bytes >> 20) + "MB)";
            return -4;
        default:
            return -1;
    }
}

int kifu_read_file(const std::string& path) {
    std::string bytes;
    // The bytes are fetched in full before kifu_read_text clears anything, so a file that cannot
    // be opened or is refused leaves the current record standing.
    if (int r = kifu_read_file_bytes(path, bytes); r != 0) return r;
    return kifu_read_text(bytes);
}

}  // namespace quendo
