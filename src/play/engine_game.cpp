#include "play/engine_game.h"

#include "book/book_load.h"
#include "book/book_store.h"
#include "plans/castle_plans.h"
#include "platform/platform.h"
#include "play/engine_link.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "program/shell_state.h"
#include "record/kifu_tree.h"
#include "search/book_hash.h"
#include "search/engine_flags.h"
#include "search/learn.h"
#include "search/think.h"
#include "search/think_rules.h"
#include "search/tt.h"
#include "settings/settings.h"
#include "tsume/mate_result.h"

namespace quendo {

namespace {

// Book references taken by hint and analysis starts and not yet given back. The release of a
// hint outside a game drops exactly these, whatever the move number, so no book stays
// loaded; a hint inside a game keeps its reference until the game's end drops them all.
int engine_book_refs = 0;

bool a_computer_plays() {
    return player_type[0] == player_computer || player_type[1] == player_computer;
}

bool both_human() {
    return player_type[0] == player_human && player_type[1] == player_human;
}

bool in_game() {
    return app_mode == shell_mode::game || app_mode == shell_mode::game_piece_held;
}

// The position checks, in the order their messages take precedence.
int position_check(int side) {
    cur_ply = 0;
    refresh_cur_pointers();
    if (check_kings_present() != 0) return start_no_two_kings;
    if (has_stuck_knight()) return start_stuck_knight;
    if (side_gives_check(side)) return start_gives_check;
    return start_ok;
}

int load_book_for(int kind) {
    const bool wanted = book_choice[0] != 0 || book_choice[1] != 0;
    const int before = book_store.ref_count;
    const int r = game_load_book();
    // A start for a hint or an analysis remembers the reference it took.
    if (kind == start_kind_engine && wanted && r == 0 && book_store.ref_count > before)
        ++engine_book_refs;
    return r;
}

}  // namespace

int game_start_check(int handicap, int side, int kind) {
    const bool engine_needed = kind == start_kind_engine || a_computer_plays();
    if (kind == start_kind_engine || !both_human()) {
        const int rc = position_check(side);
        if (rc != start_ok) return rc;
    }
    engine_reset();
    normal_play = 1;
    if (engine_needed) {
        learn_load();
        book_hash_load();
        tt_alloc();
        mate_result_alloc();
    }
    if (kind == start_kind_new || (kind == start_kind_continued && kifu_branching == 0))
        kifu_delete_comments_from(cur_move_no + 1);
    const auto with_book = [&]() -> int {
        if (!engine_needed) return start_ok_after_moves;
        const int r = load_book_for(kind);
        return r != 0 ? r : start_ok_after_moves;
    };
    if (cur_move_no > 0) return with_book();
    if (kind == start_kind_new) kifu_clear();
    if (check_custom_start(handicap, side) != 0) return with_book();
    save_start_position();
    if (!a_computer_plays() && kind != start_kind_engine) return start_ok;
    return load_book_for(kind);
}

int game_start_new(int handicap, int side) {
    reset_castle_template();
    return game_start_check(handicap, side, start_kind_new);
}

int game_start_continue(int handicap, int side) {
    return game_start_check(handicap, side, start_kind_continued);
}

int engine_start_check(int handicap, int side) {
    return game_start_check(handicap, side, start_kind_engine);
}

int game_load_book() {
    if (book_choice[0] == 0 && book_choice[1] == 0) return start_ok;
    const int r = book_load_play(0);
    if (r == -1 || r == -3) return start_without_book;
    if (r == -2) {
        release_game_tables();
        return start_book_declined;
    }
    return start_ok;
}

void release_game_tables() {
    tt_free();
    learn_flush();
    book_hash_release();
    mate_result_free();
    // Hints given during the game took references of their own: they go first, so that
    // book reference mode keeps exactly its own.
    for (; engine_book_refs > 0; --engine_book_refs) book_release();
    book_release_play();
}

void release_engine_tables() {
    if (in_game() && a_computer_plays()) return;
    tt_free();
    learn_release();
    book_hash_release();
    if (engine_book_refs > 0) {
        --engine_book_refs;
        book_release();
    }
    mate_result_free();
}

void show_start_check_error(int code) {
    switch (code) {
        case start_no_two_kings:
            platform::show_error("玉が２枚ありません。");
            break;
        case start_book_declined:
            platform::set_status_text("対局を中止します。");
            break;
        case start_gives_check:
            platform::show_error("相手が王手です。");
            break;
        case start_stuck_knight:
            platform::show_error("いきどころのない桂馬があります。");
            break;
        default:
            break;
    }
}

int computer_think(int side, move_pair& move) {
    const int status = think(side, randomness, com_main_time, think_seconds, move, think_mode_game);
    if (status == think_king_capture) {
        // The opponent left its king attacked (possible with rule checking off). Taking the
        // king would leave a game without it: the game ends as the computer's win by the
        // opponent's foul.
        platform::show_info("王手を放置したので、反則負けです。");
        move = {0, static_cast<std::uint8_t>(kifu_foul_win)};
    }
    return status;
}

void install_engine_game() {
    game_links.think = [](int side, move_pair& move) { computer_think(side, move); };
    game_links.start_engine_game = [](bool continued) {
        const int rc = continued ? game_start_continue(teai, teban) : game_start_new(teai, teban);
        show_start_check_error(rc);
        return rc;
    };
    game_links.release_engine_game = release_game_tables;
}

}  // namespace quendo
