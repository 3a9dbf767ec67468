/*
 * Builds handicap start positions and turns an edited board into a consistent ply 0. The board and
 * hand squares are the source of truth: the piece list (slot to square) and slot board (square to
 * slot) are rebuilt from them, and the slots left empty then tell which handicap it is. Committing
 * an edit runs in a fixed order: refuse double kings, rebuild and classify, save the start, then
 * compare with the standard position, which overwrites ply 1. The last routines are checks that
 * read the piece list, so they need it up to date.
 */
#include "position/setup.h"

#include <cstring>

#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/position_stack.h"
#include "position/record_link.h"
#include "position/repetition.h"
#include "position/snapshot.h"
#include "position/step_table.h"

namespace quendo {

int teai = teai_even;

std::string setup_error_text(int code) {
    if (code == two_kings_of_one_side)
        return "同じ側の玉が２枚以上あります。玉は先手・後手に１枚ずつにしてください。";
    return {};
}

namespace {

// Gote's pieces each handicap removes, cumulative from code 6 on.
struct handicap_removal {
    int count;
    std::uint8_t squares[10];
};
// Indexed by handicap code; entries past count are zero and are not read. Code 4, for example,
// clears squares 82 and 11.
const handicap_removal handicap_removals[10] = {
    {0, {}},
    {1, {11}},
    {1, {22}},
    {1, {82}},
    {2, {82, 11}},
    {2, {22, 82}},
    {4, {22, 82, 11, 91}},
    {6, {22, 82, 11, 91, 21, 81}},
    {8, {22, 82, 11, 91, 21, 81, 31, 71}},
    {10, {22, 82, 11, 91, 21, 81, 31, 71, 41, 61}},
};

}  // namespace

void setup_handicap(int code, int ply) {
    if (code < 0 || code >= teai_other) return;
    // The side giving the handicap moves first.
    if (ply == 0) teban = code == teai_even ? sente : gote;
    std::uint8_t* board = ply_board[ply];
    std::uint8_t* slots = slot_board[ply];
    std::uint8_t* list = piece_list[ply];
    // An end equal to the first hand slot means both hands are empty, so old hand entries above it
    // need no clearing.
    hand_end[ply] = first_hand_slot;
    // The 89 bytes are squares 11 to 99. Old slot numbers must go first, since the loop below
    // writes only the squares that hold a piece.
    std::memset(slots + 11, 0, 89);
    std::memcpy(board + 11, static_start_board + 11, 89);
    for (int slot = 1; slot < piece_slots; ++slot) {
        list[slot] = static_start_list[slot];
        slots[list[slot]] = static_cast<std::uint8_t>(slot);
    }
    const handicap_removal& removal = handicap_removals[code];
    for (int i = 0; i < removal.count; ++i) {
        const int square = removal.squares[i];
        // The slot is looked up through the square, so the list entry must be cleared before the
        // slot board entry that leads to it.
        list[slots[square]] = 0;
        slots[square] = 0;
        board[square] = 0;
    }
    refresh_cur_pointers();
}

void setup_new_game(int code) {
    setup_handicap(code, 0);
    save_start_position();
    cur_move_no = 0;
    // The hook stays null until the record code installs it, and the new game then simply skips
    // this step.
    if (record_link.go_to_start_node) record_link.go_to_start_node();
    custom_start_flag = 0;
}

void rebuild_piece_slots(int kind) {
    std::uint8_t* board = ply_board[0];
    std::uint8_t* slots = slot_board[0];
    std::uint8_t* list = piece_list[0];
    int slot = slot_range[kind].first;
    const int last = slot_range[kind].last;
    const int end = hand_end[0];
    // Index order visits the board before the hands, so when a kind has too many pieces, those in
    // hand are the first to be dropped. With two slots and three pieces, the third one met is
    // erased.
    for (int index = 11; index < end; ++index) {
        const int code = board[index];
        // The low three bits give the kind, so a promoted piece shares the slots of its unpromoted
        // form. An empty square gives 0, which matches none of the kinds 1 to 7.
        if (code == wall_code || (code & 7) != kind) continue;
        if (slot <= last) {
            list[slot] = static_cast<std::uint8_t>(index);
            slots[index] = static_cast<std::uint8_t>(slot);
            ++slot;
        } else {
            // More pieces of the kind than it has slots: the surplus disappears.
            board[index] = 0;
            slots[index] = 0;
        }
    }
    // Slots left over are set to 0, which classify_handicap later counts as missing pieces.
    for (; slot <= last; ++slot) list[slot] = 0;
    // Only empty slots at the end are cut off; a gap between two held pieces stays. Piece, empty,
    // piece, empty ends just after the third slot.
    int trimmed = hand_end[0];
    while (trimmed > first_hand_slot && board[trimmed - 1] == 0) --trimmed;
    hand_end[0] = static_cast<std::uint8_t>(trimmed);
}

namespace {

// Only one king of each colour has a slot; a second one would stand on the board unlisted,
// invisible to every routine that finds pieces through the piece list.
bool has_two_kings_of_one_side() {
    int sente_kings = 0;
    int gote_kings = 0;
    for (int square = 11; square <= 99; ++square) {
        if (ply_board[0][square] == (sente | kind_king)) ++sente_kings;
        if (ply_board[0][square] == (gote | kind_king)) ++gote_kings;
    }
    return sente_kings > 1 || gote_kings > 1;
}

}  // namespace

int classify_handicap() {
    cur_ply = 0;
    refresh_cur_pointers();
    // This test comes before the first write to the ply 0 tables, so a refused position keeps its
    // board, lists and teai.
    if (has_two_kings_of_one_side()) return two_kings_of_one_side;
    std::uint8_t* board = ply_board[0];

    std::uint8_t* slots = slot_board[0];
    std::uint8_t* list = piece_list[0];
    std::memset(slots, 0, board_bytes);
    for (int kind = 1; kind <= 7; ++kind) rebuild_piece_slots(kind);
    // The rebuild by kind covers 1 to 7 only, so the kings are listed separately here, from the
    // board squares alone.
    list[sente_king_slot] = 0;
    list[gote_king_slot] = 0;
    for (int square = 11; square <= 99; ++square) {
        if (board[square] == (sente | kind_king) && list[sente_king_slot] == 0) {
            list[sente_king_slot] = static_cast<std::uint8_t>(square);
            slots[square] = 39;
        }
        if (board[square] == (gote | kind_king) && list[gote_king_slot] == 0) {
            list[gote_king_slot] = static_cast<std::uint8_t>(square);
            slots[square] = 40;
        }
    }

    int total = 0;
    int missing[9] = {};
    // A piece in hand also occupies a slot, so an empty slot means the piece is neither on the
    // board nor in a hand.
    for (int slot = 1; slot <= 40; ++slot) {
        if (list[slot] != 0) continue;
        ++total;
        ++missing[kind_of_slot(slot)];
    }
    // Pawns and kings need no test: the six numbers in each call add up to that case's total,
    // leaving no room for another missing piece. With one rook and one lance gone, total is 2 and
    // only(1, 0, 0, 0, 0, 1) gives code 4.
    auto only = [&](int lances, int knights, int silvers, int golds, int bishops, int rooks) {
        return missing[kind_lance] == lances && missing[kind_knight] == knights &&
               missing[kind_silver] == silvers && missing[kind_gold] == golds &&
               missing[kind_bishop] == bishops && missing[kind_rook] == rooks;
    };
    // Any combination not matched below keeps this value, such as a single missing silver.
    int code = teai_other;
    switch (total) {
        case 0:
            code = teai_even;
            break;
        case 1:
            // A lone missing king counts as the even game (a mate problem, for one).
            if (missing[kind_king])
                code = 0;
            else if (missing[kind_lance])
                code = 1;
            else if (missing[kind_bishop])
                code = 2;
            else if (missing[kind_rook])
                code = 3;
            break;
        case 2:
            if (only(1, 0, 0, 0, 0, 1))
                code = 4;
            else if (only(0, 0, 0, 0, 1, 1))
                code = 5;
            break;
        case 4:
            if (only(2, 0, 0, 0, 1, 1)) code = 6;
            break;
        case 6:
            if (only(2, 2, 0, 0, 1, 1)) code = 7;
            break;
        case 8:
            if (only(2, 2, 2, 0, 1, 1)) code = 8;
            break;
        case 10:
            if (only(2, 2, 2, 2, 1, 1)) code = 9;
            break;
        default:
            break;
    }
    teai = code;
    return 0;
}

void fix_king_slots() {
    std::uint8_t* board = ply_board[0];
    std::uint8_t* slots = slot_board[0];
    std::uint8_t* list = piece_list[0];
    const int at39 = list[sente_king_slot];
    const int at40 = list[gote_king_slot];
    // The board code decides whose king it is. A king is moved only when its own slot is empty, so
    // a listed king is not overwritten.
    if (at39 != 0 && at40 == 0 && board[at39] == (gote | kind_king)) {
        list[gote_king_slot] = static_cast<std::uint8_t>(at39);
        list[sente_king_slot] = 0;
        slots[at39] = 40;
    } else if (at40 != 0 && at39 == 0 && board[at40] == (sente | kind_king)) {
        list[sente_king_slot] = static_cast<std::uint8_t>(at40);
        list[gote_king_slot] = 0;
        slots[at40] = 39;
    }
}

int check_custom_start(int code, int side) {
    custom_start_flag = 1;
    if (code >= 0 && code < teai_other) {
        // Building on ply 1 leaves teban alone, since setup_handicap sets it only for ply 0.
        setup_handicap(code, 1);
        const int usual = code == teai_even ? sente : gote;
        // The code tells only which pieces are missing, not where the rest stand, so squares and
        // hands are compared too. The two-piece handicap with gote to move gives 0; the same board
        // with sente to move gives 1.
        if (compare_plies(0, 1) == 0 && side == usual) custom_start_flag = 0;
    }
    return custom_start_flag;
}

int commit_edited_position(int side) {
    if (has_two_kings_of_one_side()) return two_kings_of_one_side;
    fix_king_slots();
    const int refused = classify_handicap();
    if (refused != 0) return refused;
    // Saving waits until classification has accepted the position and rebuilt its lists.
    save_start_position();
    return check_custom_start(teai, side);
}

int check_kings_present() {
    return is_board_square(piece_list[0][sente_king_slot]) &&
                   is_board_square(piece_list[0][gote_king_slot])
               ? 0
               : -1;
}

int has_stuck_knight() {
    const std::uint8_t* board = ply_board[0];
    for (int slot = slot_range[kind_knight].first; slot <= slot_range[kind_knight].last; ++slot) {
        const int square = piece_list[0][slot];
        // Skips knights that are missing or held in hand, as their list entry is not a board
        // square.
        if (!is_board_square(square)) continue;
        const int code = board[square];
        if (kind_of(code) != kind_knight) continue;
        if (rank_of(square) == (is_sente_piece(code) ? 1 : 9)) return 1;
    }
    return 0;
}

int side_gives_check(int side) {
    // cur_piece_list is read next, so the pointers must first match cur_ply.
    refresh_cur_pointers();
    const int king =
        side == sente ? cur_piece_list[gote_king_slot] : cur_piece_list[sente_king_slot];
    if (!is_board_square(king)) return 0;
    // One attacker is enough for the answer, hence the limit of 1.
    return list_attackers(king, side, 1) > 0 ? 1 : 0;
}

}  // namespace quendo
