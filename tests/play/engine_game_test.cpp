// The engine in play, headless: the start checks and the tables around a game or a hint,
// games between computers from the start and from handicaps, the ends of games the
// computer's turn produces, and the hint. The engine's search is replaced by a scripted
// think main where a test needs a given answer; the whole games use the real think at
// level 0 on the recording backend's stepping clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "book/book_file.h"
#include "book/book_graph.h"
#include "book/book_load.h"
#include "book/book_store.h"
#include "book/book_vet.h"
#include "platform/files.h"
#include "play/apply_move.h"
#include "play/engine_game.h"
#include "play/engine_link.h"
#include "play/game_clock.h"
#include "play/game_flow.h"
#include "play/game_start.h"
#include "play/hint.h"
#include "position/game_position.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/setup.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/file_commands.h"
#include "record/kifu_tree.h"
#include "record/record_fixture.h"
#include "search/book_hash.h"
#include "search/engine_flags.h"
#include "search/learn.h"
#include "search/run_time.h"
#include "search/think.h"
#include "search/tt.h"
#include "settings/env_file.h"
#include "support/board_text.h"
#include "support/jumping_clock.h"
#include "tsume/mate_result.h"

namespace quendo::test {
namespace {

using platform::Answer;

class EngineGame : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        settings::restore_default_settings();
        reset_record_world();
        engine_init();
        const std::string dir = make_temp_dir();
        learn_folder = dir;
        book_hash_folder = dir;
        save_at_game_end = 0;
        think_delay = 0;
        book_choice = {0, 0};
        time_control = {};
        game_links = {};
        game_view = {};
        hint_view = {};
        shell_hooks = ShellHooks{};
        app_mode = shell_mode::normal;
        busy_state = busy_kind::idle;
        undo_request = 0;
        pondering = 0;
        user_abort = 0;
        record_name.clear();
        install_engine_game();
    }
    void TearDown() override {
        think_main_hook = nullptr;
        game_links = {};
        stop_clock();
        release_game_tables();
        BackendFixture::TearDown();
    }

    // The think main answers from a list (the move for the side to move), then resigns.
    void script_engine(std::vector<move_pair> moves) {
        scripted = std::move(moves);
        next = 0;
        think_main_hook = [this](int, int level, move_pair& m) {
            ++thinks;
            levels_seen.push_back(level);
            // The think is given its level; the players' settings stay as they were.
            settings_seen.push_back(com_level);
            if (next >= scripted.size()) {
                m = {};
                return static_cast<int>(think_resigns);
            }
            m = scripted[next++];
            return m.to == kifu_interrupt && m.from == 0 ? static_cast<int>(think_interrupted)
                                                         : static_cast<int>(think_move);
        };
    }
    // A position for play: ply 0 and the record's start.
    static void position(const std::string& sfen) {
        ASSERT_TRUE(set_sfen(sfen)) << sfen;
        kifu_clear();
        commit_edited_position(teban);
    }
    static bool no_tables() {
        return tt == nullptr && mate_result == nullptr && learn_table == nullptr &&
               book_hash == nullptr && book_store.ref_count == 0;
    }
    bool said(const std::string& text) const {
        const auto m = backend.messages();
        return std::find(m.begin(), m.end(), text) != m.end();
    }
    // The result move ending the record's line (the game position stays on the last board
    // move), or -1.
    static int last_result() {
        const kifu_node* n = kifu_current;
        if (n && n->child && n->child->is_result()) n = n->child;
        return n && n != kifu_start_node() && n->is_result() ? n->to : -1;
    }
    // The hand slot holding a piece of the kind for the side on ply 0.
    static int hand_slot(int side, int kind) {
        for (int s = 111; s < board_bytes; ++s)
            if (ply_board[0][s] == (side | kind)) return s;
        return 0;
    }

    // Two kings and a pawn: no book, no built-in opening move.
    static constexpr const char* pawn_game = "4k4/9/9/9/9/9/4P4/9/4K4 b - 1";

    std::vector<move_pair> scripted;
    std::size_t next = 0;
    int thinks = 0;
    std::vector<int> levels_seen;
    std::vector<std::array<std::uint8_t, 2>> settings_seen;
};

// The checks refuse a position the engine cannot play from, before anything is allocated;
// between two people nothing is checked.
TEST_F(EngineGame, StartChecksRefuseBeforeAnyTableIsTaken) {
    struct Case {
        const char* sfen;
        std::array<std::uint8_t, 2> players;
        int kind;
        int rc;
        const char* message;
    };
    const char* one_king = "9/9/9/9/9/9/9/9/4K4 b - 1";
    const char* stuck_knight = "1N2k4/9/9/9/9/9/9/9/4K4 b - 1";
    const char* gives_check = "4k4/4R4/9/9/9/9/9/9/4K4 b - 1";
    const Case cases[] = {
        {one_king, {0, 0}, start_kind_new, start_ok_after_moves, nullptr},
        {one_king, {0, 1}, start_kind_new, start_no_two_kings, "玉が２枚ありません。"},
        {one_king, {0, 0}, start_kind_engine, start_no_two_kings, "玉が２枚ありません。"},
        {stuck_knight,
         {1, 0},
         start_kind_continued,
         start_stuck_knight,
         "いきどころのない桂馬があります。"},
        {gives_check, {0, 0}, start_kind_engine, start_gives_check, "相手が王手です。"},
        {gives_check, {0, 0}, start_kind_continued, start_ok_after_moves, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sfen) + " kind " + std::to_string(c.kind));
        backend.clear();
        position(c.sfen);
        player_type = c.players;
        const int rc = game_start_check(teai, teban, c.kind);
        EXPECT_EQ(rc, c.rc);
        show_start_check_error(rc);
        if (c.message) {
            EXPECT_EQ(backend.messages(), std::vector<std::string>{c.message});
        } else {
            EXPECT_TRUE(backend.messages().empty());
        }
        if (rc < 0) {
            EXPECT_TRUE(no_tables());
        }
        release_game_tables();
    }
}

// A game against the computer holds every table from its start to its end; a book that
// cannot be read is either left out (play goes on) or, declined, stops the start.
TEST_F(EngineGame, GameTablesLiveFromTheStartToTheEndAndTheBookCanBeDeclined) {
    player_type = {0, 1};
    script_engine({});
    start_new_game(0);
    ASSERT_EQ(app_mode, shell_mode::game);
    EXPECT_NE(tt, nullptr);
    EXPECT_NE(mate_result, nullptr);
    EXPECT_NE(learn_table, nullptr);
    game_result_command(kifu_resign);
    EXPECT_TRUE(no_tables());
    EXPECT_TRUE(files::exists(learn_file_path(0))) << "the learning table is written back";

    book_choice = {1, 1};
    book_file_table[0] = learn_folder + "missing.QJ2";
    backend.clear();
    backend.script_answers({Answer::yes});
    start_new_game(0);
    EXPECT_EQ(app_mode, shell_mode::game) << "play goes on without the book";
    game_result_command(kifu_interrupt);
    EXPECT_TRUE(no_tables());

    backend.clear();
    backend.script_answers({Answer::no});
    start_new_game(0);
    EXPECT_NE(app_mode, shell_mode::game);
    EXPECT_EQ(backend.last_status(), "対局を中止します。");
    EXPECT_TRUE(no_tables());
}

// At the default book settings (both sides use the book, randomness on) the computers open
// from the shipped even-game book: every move up to the first search is a book move, at least
// twelve of them, and the clock's seconds lead the games into different openings.
TEST_F(EngineGame, ComputersOpenFromTheShippedBook) {
    const std::string book = source_dir() + "resources/定跡/平手.QJ2";
    book_choice = {1, 1};
    ASSERT_EQ(randomness & 1, 1) << "the default randomness chooses among the book moves";
    book_file_table[0] = book;
    player_type = {1, 1};
    std::set<std::string> openings;
    for (int seconds : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(seconds);
        backend.set_wall_clock(1800000000 / 60 * 60 + seconds);
        script_engine({});  // the first search resigns
        thinks = 0;
        start_new_game(0);
        EXPECT_EQ(thinks, 1);
        EXPECT_EQ(last_result(), kifu_resign);
        // Follow the record's moves through the book.
        ASSERT_EQ(book_read(book_for_play_silent, book), 0);
        const book_node* node = book_root();
        int in_book = 0;
        std::string opening;
        for (const kifu_node* k = kifu_start_node()->child; k && !k->is_result() && node;
             k = k->child) {
            const int from = k->is_drop() ? k->from & 0x07 : k->from;
            const book_node* child = nullptr;
            for (int i = 0; i < book_entries && !child; ++i)
                if (book_entry_live(*node, i) && node->moves[i].from == from &&
                    node->moves[i].to == k->to)
                    child = book_child(node, i);
            node = child;
            if (node) ++in_book;
            if (in_book <= 4)
                opening += std::to_string(k->from) + "-" + std::to_string(k->to) + " ";
        }
        book_release_play();
        EXPECT_GE(in_book, 12) << opening;
        openings.insert(opening);
    }
    EXPECT_GE(openings.size(), 3u);
}

// On every handicap, at the default book settings, the computers open from the shipped book,
// and every move they take from it keeps its material (the check the books are built with):
// the record is followed through the book from the handicap's start and each book move is
// checked on the position it was played in.
TEST_F(EngineGame, ComputersPlayOnlyVettedBookMovesOnEveryHandicap) {
    const char* const names[10] = {"平手",     "香落ち",   "角落ち",   "飛車落ち", "飛香落ち",
                                   "二枚落ち", "四枚落ち", "六枚落ち", "八枚落ち", "十枚落ち"};
    book_choice = {1, 1};
    player_type = {1, 1};
    for (int handicap = 0; handicap < 10; ++handicap) {
        const std::string book = source_dir() + "resources/定跡/" + names[handicap] + ".QJ2";
        book_file_table[static_cast<std::size_t>(handicap)] = book;
        for (int seconds : {0, 1, 2}) {
            SCOPED_TRACE(std::string(names[handicap]) + " at " + std::to_string(seconds));
            backend.set_wall_clock(1800000000 / 60 * 60 + seconds);
            script_engine({});  // the first search resigns
            start_new_game(handicap);
            ASSERT_EQ(last_result(), kifu_resign);
            std::vector<move_pair> moves;
            for (const kifu_node* k = kifu_start_node()->child; k && !k->is_result(); k = k->child)
                moves.push_back({k->from, k->to});
            ASSERT_EQ(book_read(book_for_play_silent, book), 0);
            teai = handicap;
            setup_new_game(handicap);
            cur_ply = 0;
            refresh_cur_pointers();
            count_hands();
            const book_node* node = book_root();
            int in_book = 0;
            for (const move_pair& m : moves) {
                // A drop is kept in the record as its kind; on the board it comes from a slot.
                const int from = m.from >= 0x80 ? find_hand_slot(teban, m.from & 7) : m.from;
                const book_node* child = nullptr;
                for (int i = 0; i < book_entries && !child; ++i)
                    if (book_entry_live(*node, i) &&
                        book_entry_matches(*node, i, move_word(from, m.to), teban))
                        child = book_child(node, i);
                if (!child) break;
                const book_vet_result vetted = book_vet_move(from, m.to);
                EXPECT_TRUE(vetted.passed())
                    << "move " << in_book + 1 << " " << book_vet_message(vetted);
                ++in_book;
                advance_game_position(from, m.to);
                node = child;
            }
            book_release_play();
            EXPECT_GE(in_book, handicap == 0 ? 12 : 6);
        }
    }
    teai = teai_even;
}

// A whole game between two computers, from the even start and from two handicaps, ends with
// a result in the record (or the record-full message) and the message for that end; the
// menus come back and no table stays behind.
TEST_F(EngineGame, ComputerAgainstComputerFromTheStartAndTwoHandicaps) {
    backend.set_auto_advance_ms(1);
    com_level = {0, 0};
    think_seconds = 1;
    max_record_length = 201;
    int greyed = 0;
    game_view.menu_bar = [&](bool enabled) { greyed += enabled ? -1 : 1; };
    for (int handicap : {0, 2, 5}) {
        SCOPED_TRACE(handicap);
        backend.clear();
        player_type = {1, 1};
        start_new_game(handicap);
        EXPECT_EQ(app_mode, shell_mode::normal);
        EXPECT_EQ(busy_state, busy_kind::idle);
        EXPECT_EQ(greyed, 0);
        EXPECT_TRUE(no_tables());
        EXPECT_FALSE(kifu_header[hdr_end_time].empty());
        const int result = last_result();
        const bool winner_named =
            said(handicap == 0 ? (teban == sente ? "後手の勝ちです。" : "先手の勝ちです。")
                               : (teban == sente ? "上手の勝ちです。" : "下手の勝ちです。"));
        if (result == kifu_resign) {
            EXPECT_TRUE(winner_named);
        } else if (result == kifu_sennichite) {
            EXPECT_TRUE(said("千日手です。"));
        } else {
            EXPECT_TRUE(said("棋譜の大きさが限界(200手)に達しましたので、対局を中止します。"))
                << "result " << result << " at move " << cur_move_no;
        }
    }
}

// The computer's move in a game at the default settings (30 s a move, a minimum think time of
// 1 s, level 3) comes by the move's deadline even when the clock runs out during one of the
// steps after the search: the move is legal, it is recorded, and the person's turn begins.
TEST_F(EngineGame, TheComputersMoveComesByItsDeadline) {
    think_delay = 1;
    test::jumping_clock clock;
    platform::set_backend(&clock);
    std::int64_t think_end = 0;
    const auto engine_think = game_links.think;
    game_links.think = [&](int side, move_pair& move) {
        engine_think(side, move);
        think_end = platform::monotonic_ms();
    };
    struct row {
        const char* sfen;
        think_step step;
    };
    // A quiet opening (sente to move), and gote in check with several evasions.
    for (const row& r :
         {row{"lnsgk1snl/2r2g1b1/pppppppp1/8p/9/1P7/P1PPPPPPP/1B5R1/LNSGKGSNL b - 7",
              think_step::final_search},
          row{"lns2gsnl/2k1gr1b1/pp+Bpp2pp/5pp2/9/2P4P1/PP1PPPP1P/2GK1S1R1/LNS2G1NL w P 14",
              think_step::evasions}}) {
        SCOPED_TRACE(r.sfen);
        position(r.sfen);
        const int computer = teban;
        const int move_no = cur_move_no;
        player_type = {computer == sente ? player_computer : player_human,
                       computer == sente ? player_human : player_computer};
        clock.set_monotonic_ms(0);
        clock.jump_in(r.step, 300);
        continue_game();
        EXPECT_TRUE(clock.jumped) << "the position no longer reaches the step";
        EXPECT_LE(think_end, clock.deadline);
        const kifu_node* played = kifu_start_node()->child;
        ASSERT_NE(played, nullptr);
        ASSERT_FALSE(played->is_result());
        EXPECT_EQ(cur_move_no, move_no + 1);
        EXPECT_NE(teban, computer);
        EXPECT_EQ(app_mode, shell_mode::game);
        game_result_command(kifu_interrupt);
    }
    platform::set_backend(&backend);
}

// The ends of games the computer's turn produces: what is recorded and what is said.
TEST_F(EngineGame, EndsOfGamesFromTheComputersTurn) {
    // Resigning against a person. (Positions away from the start, where the built-in
    // opening moves would answer before the search.)
    position(pawn_game);
    player_type = {0, 1};
    script_engine({});
    continue_game();
    game_move = {57, 56};
    play_human_move();
    EXPECT_EQ(last_result(), kifu_resign);
    EXPECT_TRUE(said("負けました。"));

    // A stopped think ends the game as interrupted.
    backend.clear();
    position(pawn_game);
    player_type = {0, 1};
    script_engine({{0, kifu_interrupt}});
    continue_game();
    game_move = {57, 56};
    play_human_move();
    EXPECT_EQ(last_result(), kifu_interrupt);
    EXPECT_EQ(backend.last_status(), "中断されました。");

    // The computer's mate: the person's turn finds the king mated and resigns for them.
    backend.clear();
    position("4k4/9/4P4/9/9/9/9/9/K8 b G 1");
    player_type = {1, 0};
    human_mate_detection = 1;
    script_engine({{static_cast<std::uint8_t>(hand_slot(sente, kind_gold)), 52}});
    continue_game();
    EXPECT_TRUE(said("詰みです。"));
    EXPECT_EQ(last_result(), kifu_resign);
    EXPECT_EQ(cur_move_no, 1);

    // Without rule checking the person may leave the king attacked: the computer's capture
    // of it ends the game as its win by that foul, not as a game without a king.
    backend.clear();
    position("4k4/9/9/9/9/9/8P/4r4/4K4 b - 1");
    rule_check = 0;
    player_type = {0, 1};
    script_engine({});
    think_main_hook = [](int, int, move_pair& m) {
        m = {58, 59};
        return static_cast<int>(think_king_capture);
    };
    continue_game();
    game_move = {17, 16};
    play_human_move();
    EXPECT_EQ(last_result(), kifu_foul_win);
    EXPECT_TRUE(said("王手を放置したので、反則負けです。"));
    EXPECT_EQ(ply_board[0][59], sente | kind_king);
    EXPECT_EQ(app_mode, shell_mode::normal);

    // A fourth repetition after the computer's own move, whatever the rule check says.
    backend.clear();
    position("4k4/1r7/9/9/9/9/9/7R1/4K4 b - 1");
    rule_check = 0;
    player_type = {1, 1};
    std::vector<move_pair> shuffle;
    for (int i = 0; i < 3; ++i)
        for (move_pair m : {move_pair{28, 38}, {82, 72}, {38, 28}, {72, 82}}) shuffle.push_back(m);
    script_engine(shuffle);
    continue_game();
    EXPECT_EQ(last_result(), kifu_sennichite);
    EXPECT_TRUE(said("千日手です。"));
    EXPECT_EQ(cur_move_no, 12);
    EXPECT_TRUE(no_tables());
}

// The hint: the hint level for the side to move (its own level comes back), the move and
// its time in the status bar, spoken or beeped; no table left outside a game, the game's
// tables shared inside one.
TEST_F(EngineGame, HintUsesItsLevelAndLeavesNoTablesOutsideAGame) {
    hint_level = 6;
    com_level = {2, 4};
    notation_style = 0;
    position(pawn_game);
    for (auto players : {std::array<std::uint8_t, 2>{0, 0}, {0, 1}, {1, 1}}) {
        for (int round = 0; round < 2; ++round) {
            backend.clear();
            player_type = players;
            script_engine({{57, 56}});
            voice_off = 1;
            EXPECT_EQ(run_hint(), think_move);
            EXPECT_TRUE(no_tables());
            ASSERT_FALSE(levels_seen.empty());
            EXPECT_EQ(levels_seen.back(), 6);
            EXPECT_EQ(settings_seen.back(), (std::array<std::uint8_t, 2>{2, 4}));
            EXPECT_EQ(com_level, (std::array<std::uint8_t, 2>{2, 4}));
            EXPECT_EQ(backend.beep_count(), 1);
            EXPECT_EQ(cur_move_no, 0) << "the hint plays nothing";
            EXPECT_EQ(hint_running, 0);
            EXPECT_EQ(busy_state, busy_kind::idle);
        }
    }
    EXPECT_NE(backend.last_status().find("５六歩(57)が最善です。（思考時間 00:00:00）"),
              std::string::npos)
        << backend.last_status();

    // With voices on the hint is read aloud instead of the beep.
    backend.set_folders({source_dir() + "resources/", learn_folder, learn_folder});
    backend.set_sound(true, true);
    backend.set_sounds_end_on_pump(true);
    voice_off = 0;
    message_voice = 1;
    backend.clear();
    script_engine({{57, 56}});
    run_hint();
    EXPECT_EQ(backend.beep_count(), 0);
    const auto events = backend.events();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const platform::RecordedEvent& e) {
        return e.type == platform::RecordedEvent::Type::sound;
    }));

    // Inside a game against the computer the hint shares the game's tables.
    player_type = {0, 1};
    continue_game();
    ASSERT_EQ(app_mode, shell_mode::game);
    const tt_entry* game_table = tt;
    script_engine({{57, 56}});
    voice_off = 1;
    run_hint();
    EXPECT_EQ(tt, game_table);
    EXPECT_NE(mate_result, nullptr);
    game_result_command(kifu_interrupt);
    EXPECT_TRUE(no_tables());
}

// The hint through the real think: a legal move shown, nothing played, nothing kept.
TEST_F(EngineGame, HintWithTheRealThinkShowsALegalMove) {
    backend.set_auto_advance_ms(1);
    hint_level = 0;
    think_seconds = 1;
    voice_off = 1;
    position("4k4/9/9/9/9/9/2P1P4/9/4K4 b - 1");
    const std::vector<std::uint8_t> before(ply_board[0], ply_board[0] + board_bytes);
    const int status = run_hint();
    EXPECT_GE(status, think_move);
    EXPECT_LE(status, think_single_evasion);
    EXPECT_NE(backend.last_status().find("が最善です。（思考時間 "), std::string::npos)
        << backend.last_status();
    EXPECT_EQ(std::vector<std::uint8_t>(ply_board[0], ply_board[0] + board_bytes), before);
    EXPECT_EQ(cur_move_no, 0);
    EXPECT_TRUE(no_tables());
}

// A hint without randomness on the stepping clock gives the same move after the same search
// whatever was thought before it: a hint on another position in between must not move where
// the level-4 search's mate tests run out of time.
TEST_F(EngineGame, AHintRepeatsAfterAHintOnAnotherPosition) {
    backend.set_auto_advance_ms(1);
    randomness = 0;
    voice_off = 1;
    const auto hint = [&](const char* sfen, int level) {
        position(sfen);
        hint_level = static_cast<std::uint8_t>(level);
        const std::uint32_t before = node_count;
        EXPECT_EQ(run_hint(), think_move) << sfen;
        return std::pair{node_count - before, backend.last_status()};
    };
    const char* middle_game =
        "ln3gsnl/3sgk1b1/p1p1ppppp/9/1r1p5/2P1P4/P2P1PPPP/1BS1G2R1/LN2KGSNL b Pp 17";
    const auto first = hint(middle_game, 4);
    hint("lnsg1gbnl/1r1k2s2/p1pppppp1/8p/9/1pPBPP3/PP1P2PPP/3SGR3/LN2KGSNL b - 17", 2);
    EXPECT_EQ(hint(middle_game, 4), first);
}

// The hint refuses a position where the side to move gives check, says when it was stopped
// or found no move, and never starts while the computer thinks: it only stops that think.
TEST_F(EngineGame, HintRefusalsStopsAndNoMove) {
    position("4k4/4R4/9/9/9/9/9/9/4K4 b - 1");
    script_engine({{52, 51}});
    EXPECT_EQ(run_hint(), hint_refused);
    EXPECT_TRUE(said("相手が王手です。"));
    EXPECT_EQ(thinks, 0);
    EXPECT_TRUE(no_tables());

    position(pawn_game);
    script_engine({{0, kifu_interrupt}});
    EXPECT_EQ(run_hint(), think_interrupted);
    EXPECT_EQ(backend.last_status(), "中断されました。");
    script_engine({});
    EXPECT_EQ(run_hint(), think_resigns);
    EXPECT_EQ(backend.last_status(), "最善手がありません。");
    EXPECT_TRUE(no_tables());

    busy_state = busy_kind::searching;
    user_abort = 0;
    thinks = 0;
    EXPECT_EQ(run_hint(), hint_stopped_other);
    EXPECT_EQ(user_abort, 1);
    EXPECT_EQ(thinks, 0);
    // Nor is the hint's own search a computer's move to take back.
    hint_running = 1;
    game_take_back_command();
    EXPECT_EQ(undo_request, 0);
    hint_running = 0;
    busy_state = busy_kind::idle;
    user_abort = 0;

    // The level dialog (Shift held): Cancel runs nothing, OK stores the level.
    hint_view.shift_held = [] { return true; };
    hint_view.ask_level = [](int) { return -1; };
    EXPECT_EQ(run_hint(), hint_not_run);
    hint_view.ask_level = [](int) { return 1; };
    script_engine({{57, 56}});
    run_hint();
    EXPECT_EQ(hint_level, 1);
    ASSERT_FALSE(levels_seen.empty());
    EXPECT_EQ(levels_seen.back(), 1);
}

}  // namespace
}  // namespace quendo::test
