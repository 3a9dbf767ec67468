// The program's own clips (resources/voice) as the program plays them: every clip either
// voice asks for is there and loads, and the sequences of spoken moves, byo-yomi calls,
// winner calls and phrases, and the game's own calls of them, are heard in order through the
// recording backend. A clip name with a trailing '~' was played without waiting for its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>

#include "play/apply_move.h"
#include "play/engine_link.h"
#include "play/game_clock.h"
#include "play/game_flow.h"
#include "play/game_start.h"
#include "play/music.h"
#include "play/replay.h"
#include "play/sound.h"
#include "play/wave_file.h"
#include "position/board_edit.h"
#include "position/setup.h"
#include "program/shell_state.h"
#include "record/kifu_step.h"
#include "record/record_fixture.h"
#include "search/run_time.h"
#include "settings/env_file.h"

namespace quendo::test {
namespace {

using Clips = std::vector<std::string>;

// Every clip name of the first voice: squares, 同, pieces, sides, winners, movement words,
// move endings, byo-yomi, phrases and the piece click.
std::vector<std::string> voice_one_names() {
    std::vector<std::string> names;
    for (int file = 1; file <= 9; ++file)
        for (int rank = 1; rank <= 9; ++rank)
            names.push_back("Z" + std::to_string(file * 10 + rank));
    for (const char* n :
         {"Z100",     "KFU",    "KKY",    "KKE",     "KGI",    "KKI",      "KKA",      "KHI",
          "KGY",      "KTO",    "KNY",    "KNE",     "KNG",    "KUM",      "KRY",      "SENTE",
          "GOTE",     "SITATE", "UWATE",  "SENTENO", "GOTENO", "SITATENO", "UWATENO",  "KACHI",
          "YUKU",     "SUGU",   "HIKU",   "AGARU",   "YORU",   "MIGI",     "HIDARI",   "RHIKU",
          "RYORU",    "RAGARU", "LHIKU",  "LYORU",   "LAGARU", "UTSU",     "NARU",     "NARAZU",
          "KOREYORI", "BYO",    "B1TE30", "B1TE60",  "C10SEC", "C20SEC",   "C30SEC",   "C40SEC",
          "C50SEC",   "ONEGAI", "MAKE",   "OUTE",    "TUMI",   "FUZUMI",   "SENNICHI", "KIRE",
          "SAIZEN",   "KOMAOTO"})
        names.push_back(n);
    for (int n = 1; n <= 10; ++n) names.push_back("C" + std::to_string(n));
    return names;
}

// The second voice has the same clips under "Y" names, but names the winner in one clip
// (no KACHI) and has no click of its own.
std::vector<std::string> voice_two_names() {
    std::vector<std::string> names;
    for (const std::string& name : voice_one_names())
        if (name != "KACHI" && name != "KOMAOTO") names.push_back("Y" + name);
    return names;
}

// The clips played and which were waited for: the program waits for a synchronous clip by
// pumping messages, and the first pump ends it.
struct Listener {
    platform::RecordingBackend* backend = nullptr;
    std::set<std::size_t> waited;  // indexes into the backend's events
    std::size_t seen = 0;

    static void on_pump(void* self) {
        auto* l = static_cast<Listener*>(self);
        if (l->backend->finish_sound()) l->waited.insert(l->backend->events().size() - 1);
    }
    Clips heard() {
        Clips out;
        const auto events = backend->events();
        for (; seen < events.size(); ++seen) {
            if (events[seen].type != platform::RecordedEvent::Type::sound) continue;
            std::string name = std::filesystem::path(events[seen].text).stem().string();
            if (!waited.count(seen)) name += "~";
            out.push_back(name);
        }
        return out;
    }
};

class Voice : public RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        settings::restore_default_settings();
        reset_record_world();
        platform::Folders f = backend.folders();
        f.program = source_dir() + "resources/";
        backend.set_folders(f);
        backend.set_sound(true, true);
        listener.backend = &backend;
        backend.set_pump_hook(Listener::on_pump, &listener);
        forget_voice_clips();
        app_mode = shell_mode::game;
        busy_state = busy_kind::idle;
        time_control = {};
        game_links = {};
        game_view = {};
        save_at_game_end = 0;
        undo_request = 0;
        pondering = 0;
    }
    void TearDown() override {
        game_links = {};
        stop_clock();
        forget_voice_clips();
        RecordTest::TearDown();
    }
    Clips heard() { return listener.heard(); }

    Listener listener;
};

TEST_F(Voice, EveryClipOfBothVoicesIsAPcmWaveThatLoads) {
    std::set<std::string> expected;
    std::vector<std::string> names = voice_one_names();
    for (const std::string& name : voice_two_names()) names.push_back(name);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        expected.insert(name);
        const std::string path = load_wave_resource(name);
        ASSERT_FALSE(path.empty());
        pcm_wave wave;
        EXPECT_EQ(read_pcm_wave(path, wave), "");
        EXPECT_EQ(wave.channels, 1);
        EXPECT_EQ(wave.bits, 16);
        EXPECT_EQ(wave.sample_rate, 22050);
        // A clip is a word or a short phrase: never more than two seconds.
        EXPECT_LE(wave.samples.size(), 2u * 22050 * 2);
    }
    EXPECT_TRUE(backend.messages().empty());  // no "%s が読み込めません。"
    // Nothing else lies in the folder: a misspelt clip would be found here.
    std::set<std::string> present;
    for (const auto& e : std::filesystem::directory_iterator(source_dir() + "resources/voice"))
        present.insert(e.path().stem().string());
    EXPECT_EQ(present, expected);

    load_komaoto();
    EXPECT_FALSE(komaoto_resource.empty());
    piece_sound_kind = 2;
    app_mode = shell_mode::normal;
    replay_reading_voice = 0;
    play_piece_sound();
    EXPECT_EQ(heard(), Clips{"KOMAOTO~"});
    EXPECT_TRUE(backend.messages().empty());

    // The opening tune, at the place the default setting names.
    pcm_wave tune;
    EXPECT_EQ(read_pcm_wave(source_dir() + "resources/" + opening_wave_path, tune), "");
    EXPECT_EQ(tune.channels, 1);
    EXPECT_EQ(tune.bits, 16);
    EXPECT_EQ(play_wave_file(opening_wave_path, {}), 0);
    close_wave_file();
    EXPECT_TRUE(backend.messages().empty());
}

TEST_F(Voice, MovesAreReadClipByClip) {
    struct Case {
        const char* move;
        Clips clips;
    };
    // ７六歩 by sente in an even game, 同　歩 later, a promotion and a drop.
    const Case cases[] = {
        {"+7776FU", {"SENTE", "Z76", "KFU"}},         {"-3334FU", {"GOTE", "Z34", "KFU"}},
        {"+2726FU", {"SENTE", "Z26", "KFU"}},         {"-8384FU", {"GOTE", "Z84", "KFU"}},
        {"+2625FU", {"SENTE", "Z25", "KFU"}},         {"-8485FU", {"GOTE", "Z85", "KFU"}},
        {"+2524FU", {"SENTE", "Z24", "KFU"}},         {"-2324FU", {"GOTE", "Z100", "KFU"}},
        {"+8822UM", {"SENTE", "Z22", "KKA", "NARU"}}, {"-3122GI", {"GOTE", "Z100", "KGI"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(play(c.move), 0) << c.move;
        speak_move();
        EXPECT_EQ(heard(), c.clips) << c.move;
    }
    // In a handicap game the sides are 下手 and 上手.
    teai = 1;
    speak_move();
    EXPECT_EQ(heard(), (Clips{"UWATE", "Z100", "KGI"}));
}

TEST_F(Voice, TheReplayClicksAndReadsWithItsOwnSetting) {
    ASSERT_EQ(play("+7776FU"), 0);
    ASSERT_EQ(play("-3334FU"), 0);
    kifu_go_to_start();
    app_mode = shell_mode::normal;
    piece_sound_kind = 2;
    load_komaoto();
    // 再現読み上げ on: the click is waited for, then the move is read.
    replay_reading_voice = 1;
    ASSERT_TRUE(replay_play_next(sound_piece));
    EXPECT_EQ(heard(), (Clips{"KOMAOTO", "SENTE", "Z76", "KFU"}));
    // Off (its default) the replay only clicks, without waiting, whatever 棋譜読み上げ says.
    replay_reading_voice = 0;
    move_reading_voice = 1;
    ASSERT_TRUE(replay_play_next(sound_piece));
    EXPECT_EQ(heard(), Clips{"KOMAOTO~"});
}

TEST_F(Voice, ThePauseComesBeforeEachWordButThePiece) {
    // With 読み上げ待ち時間 300 the pause is slept before the side, the square and each
    // ending word, never before the piece.
    const spoken_move_input promotion{0x80 | 22, 6, 0, false, true, 0, false, false};
    EXPECT_EQ(
        spoken_move(promotion, 1),
        (std::vector<voice_step>{{"SENTE", true}, {"Z22", true}, {"KKA", false}, {"NARU", true}}));
    ASSERT_EQ(play("+7776FU"), 0);
    voice_pause_ms = 300;  // two pauses here: before the side and before the square
    const auto start = std::chrono::steady_clock::now();
    speak_move();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600));
    EXPECT_EQ(heard(), (Clips{"SENTE", "Z76", "KFU"}));
}

TEST_F(Voice, MovementWordsNeedTheNotationAndTheRuleCheckOrAComputer) {
    // ５八金左: both golds can reach 58.
    ASSERT_EQ(play("+6958KI"), 0);
    struct Case {
        int style, rule_check;
        std::array<std::uint8_t, 2> players;
        Clips clips;
    };
    const Clips plain{"SENTE", "Z58", "KKI"}, with_word{"SENTE", "Z58", "KKI", "HIDARI"};
    const Case cases[] = {
        {2, 1, {0, 0}, with_word}, {3, 1, {0, 0}, with_word}, {2, 0, {0, 0}, plain},
        {2, 0, {0, 1}, with_word}, {2, 0, {1, 0}, with_word}, {1, 1, {0, 1}, plain},
        {0, 1, {0, 0}, plain},
    };
    for (const Case& c : cases) {
        notation_style = static_cast<std::uint8_t>(c.style);
        rule_check = static_cast<std::uint8_t>(c.rule_check);
        player_type = c.players;
        speak_move();
        EXPECT_EQ(heard(), c.clips) << c.style << " " << c.rule_check << " " << int(c.players[1]);
    }
}

TEST_F(Voice, ByoyomiStartSecondsAndCount) {
    struct Start {
        int byoyomi;
        Clips clips;
        int beeps;
    };
    const Start starts[] = {
        {0, {}, 0},
        {1, {}, 1},
        {5, {}, 1},
        {6, {"BYO"}, 0},
        {20, {"BYO"}, 0},
        {21, {"KOREYORI", "B1TE30~"}, 0},
        {30, {"KOREYORI", "B1TE30~"}, 0},
        {31, {"KOREYORI", "B1TE60~"}, 0},
        {60, {"KOREYORI", "B1TE60~"}, 0},
    };
    for (const Start& s : starts) {
        const int beeps = backend.beep_count();
        time_control.human_byoyomi = s.byoyomi;
        speak_byoyomi_start();
        EXPECT_EQ(heard(), s.clips) << s.byoyomi;
        EXPECT_EQ(backend.beep_count() - beeps, s.beeps) << s.byoyomi;
        EXPECT_EQ(last_byoyomi_count, 0xFF);
    }

    for (int seconds : {9, 10, 25, 50, 59, 60}) speak_byoyomi_seconds(seconds);
    EXPECT_EQ(heard(), (Clips{"C10SEC~", "C20SEC~", "C50SEC~", "C50SEC~"}));

    // The count of the last ten seconds: each number once, however often the clock redraws
    // within its second; only 10 is waited for.
    time_control.human_byoyomi = 30;
    speak_byoyomi_start();
    heard();
    for (int n : {1, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 9, 10, 10, 11}) speak_byoyomi_count(n);
    EXPECT_EQ(heard(),
              (Clips{"C1~", "C2~", "C3~", "C4~", "C5~", "C6~", "C7~", "C8~", "C9~", "C10"}));
    // A five-second byo-yomi waits for its 5.
    time_control.human_byoyomi = 5;
    speak_byoyomi_count(5);
    EXPECT_EQ(heard(), Clips{"C5"});

    byoyomi_voice = 0;
    speak_byoyomi_start();
    speak_byoyomi_count(1);
    EXPECT_TRUE(heard().empty());
}

TEST_F(Voice, WinnersAndPhrases) {
    struct Winner {
        int teai, to_move;
        Clips clips;
    };
    // The winner made the last move: the side not to move now.
    const Winner winners[] = {
        {0, gote, {"SENTENO", "KACHI~"}},
        {0, sente, {"GOTENO", "KACHI~"}},
        {1, gote, {"SITATENO", "KACHI~"}},
        {1, sente, {"UWATENO", "KACHI~"}},
    };
    for (const Winner& w : winners) {
        teai = w.teai;
        teban = w.to_move;
        speak_winner();
        EXPECT_EQ(heard(), w.clips) << w.teai << " " << w.to_move;
    }
    teai = 0;
    speak_onegai();
    speak_make();
    speak_oute();
    speak_tumi();
    speak_fuzumi();
    speak_sennichi();
    speak_kire();
    EXPECT_EQ(heard(), (Clips{"ONEGAI", "MAKE~", "OUTE~", "TUMI", "FUZUMI", "SENNICHI~", "KIRE"}));
    // The hint: the square, the piece on the origin, then "…が最善です" without waiting.
    setup_new_game(0);
    speak_hint(77, 76, "７六歩");
    EXPECT_EQ(heard(), (Clips{"Z76", "KFU", "SAIZEN~"}));
    message_voice = 0;
    speak_winner();
    speak_onegai();
    speak_hint(77, 76, "７六歩");
    voice_off = 1;
    message_voice = 1;
    speak_tumi();
    EXPECT_TRUE(heard().empty());
}

TEST_F(Voice, TheDriverJoinsTheClipsOfEachMoveIntoOneSoundFile) {
    const std::string out = make_temp_dir() + "moves.wav";
    const CliResult r =
        run_cli({"speak", "--out", out, "+7776FU", "-3334FU", "+8822UM", "-3122GI"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1 SENTE Z76 KFU\n2 GOTE Z34 KFU\n3 SENTE Z22 KKA NARU\n4 GOTE Z100 KGI\n");
    // The file is the clips in that order, with a fifth of a second after each move.
    std::string expected;
    for (const char* clip : {"SENTE", "Z76", "KFU", "", "GOTE", "Z34", "KFU", "", "SENTE", "Z22",
                             "KKA", "NARU", "", "GOTE", "Z100", "KGI", ""}) {
        pcm_wave wave;
        if (*clip == 0) {
            expected.append(22050 / 5 * 2, '\0');
            continue;
        }
        ASSERT_EQ(read_pcm_wave(voice_clip_path(clip), wave), "") << clip;
        expected += wave.samples;
    }
    pcm_wave joined;
    ASSERT_EQ(read_pcm_wave(out, joined), "");
    EXPECT_EQ(joined.sample_rate, 22050);
    EXPECT_TRUE(joined.samples == expected);

    const CliResult second = run_cli({"speak", "--out", out, "--voice", "2", "+7776FU", "-3334FU"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "1 YSENTE YZ76 YKFU\n2 YGOTE YZ34 YKFU\n");

    EXPECT_NE(run_cli({"speak", "--out", out, "+7776FU", "+3334FU"}).status, 0);
    const CliResult silent =
        run_cli({"speak", "--out", out, "--program", make_temp_dir(), "+7776FU"});
    EXPECT_NE(silent.status, 0);
    EXPECT_NE(silent.err.find("no clip was played"), std::string::npos) << silent.err;
}

// The game's own calls: the greeting, the moves, the computer's resignation, repetition,
// byo-yomi and the loss on time.
class GameVoice : public Voice {
  protected:
    void SetUp() override {
        Voice::SetUp();
        app_mode = shell_mode::normal;
    }
    static void move(int from, int to) {
        ASSERT_EQ(app_mode, shell_mode::game) << from << "-" << to;
        app_mode = shell_mode::game_piece_held;
        game_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
        play_human_move();
    }
    void script_engine(std::vector<move_pair> moves) {
        engine_moves = std::move(moves);
        game_links.think = [this](int, move_pair& m) {
            m = next_engine < engine_moves.size() ? engine_moves[next_engine++]
                                                  : move_pair{1, kifu_resign};
        };
    }
    std::vector<move_pair> engine_moves;
    std::size_t next_engine = 0;
};

TEST_F(GameVoice, AgainstTheComputerFromGreetingToResignation) {
    player_type = {0, 1};
    script_engine({{33, 34}});
    continue_game();
    EXPECT_EQ(heard(), Clips{"ONEGAI"});
    move(77, 76);  // read aloud, then the computer's reply is read too
    EXPECT_EQ(heard(), (Clips{"SENTE", "Z76", "KFU", "GOTE", "Z34", "KFU"}));
    move(27, 26);  // the computer resigns
    EXPECT_EQ(heard(), (Clips{"SENTE", "Z26", "KFU", "MAKE~"}));
    EXPECT_EQ(backend.beep_count(), 0);

    // With the message voice off the resignation beeps instead; moves are still read.
    reset_record_world();
    message_voice = 0;
    player_type = {0, 1};
    next_engine = 0;
    app_mode = shell_mode::normal;
    continue_game();
    move(77, 76);
    move(27, 26);
    EXPECT_EQ(heard(), (Clips{"SENTE", "Z76", "KFU", "GOTE", "Z34", "KFU", "SENTE", "Z26", "KFU"}));
    EXPECT_EQ(backend.beep_count(), 1);
}

TEST_F(GameVoice, TheSecondVoiceSpeaksWithItsOwnClips) {
    move_reading_voice = 2;
    message_voice = 2;
    player_type = {0, 1};
    script_engine({{33, 34}});
    continue_game();
    EXPECT_EQ(heard(), Clips{"YONEGAI"});
    move(77, 76);
    EXPECT_EQ(heard(), (Clips{"YSENTE", "YZ76", "YKFU", "YGOTE", "YZ34", "YKFU"}));
    speak_hint(27, 26, "２六歩");
    EXPECT_EQ(heard(), (Clips{"YZ26", "YKFU", "YSAIZEN~"}));
    move(27, 26);  // the computer resigns
    EXPECT_EQ(heard(), (Clips{"YSENTE", "YZ26", "YKFU", "YMAKE~"}));

    // Each setting chooses its own voice: the moves in the first, the winner in the second,
    // which names it in one clip.
    reset_record_world();
    move_reading_voice = 1;
    player_type = {1, 1};
    next_engine = 0;
    script_engine({{77, 76}});
    app_mode = shell_mode::normal;
    continue_game();
    EXPECT_EQ(heard(), (Clips{"SENTE", "Z76", "KFU", "YSENTENO"}));
}

TEST_F(GameVoice, TheSecondVoiceCallsTheByoyomi) {
    byoyomi_voice = 2;
    player_type = {0, 0};
    move_reading_voice = 0;
    time_control = {1, 30, 1};
    continue_game();
    backend.advance_ms(60'000);
    backend.fire_timer(game_timer_id);
    EXPECT_EQ(heard(), (Clips{"YKOREYORI", "YB1TE30~"}));
    backend.advance_ms(30'000);
    backend.fire_timer(game_timer_id);
    EXPECT_EQ(heard(), Clips{"KIRE"});  // a game phrase: the message voice says it
}

TEST_F(GameVoice, TheHumansTurnInCheckIsCalledWhenTheWarningIsOn) {
    // The computer's rook goes from 12 to 19 and checks sente's king on 59 along the rank.
    for (int warning : {1, 0}) {
        edit_clear_board();
        ply_board[0][51] = kind_king;
        ply_board[0][12] = kind_rook;
        ply_board[0][59] = sente | kind_king;
        hand_end[0] = first_hand_slot;
        ASSERT_GE(commit_edited_position(gote), 0);
        teban = gote;
        kifu_clear();
        kifu_current = kifu_start_node();
        cur_move_no = 0;
        check_warning = static_cast<std::uint8_t>(warning);
        player_type = {0, 1};
        next_engine = 0;
        script_engine({{12, 19}});
        app_mode = shell_mode::normal;
        continue_game();
        EXPECT_EQ(app_mode, shell_mode::game);
        // An edited position is not the even game: the sides are 下手 and 上手. The rook
        // declines to promote (１九飛不成).
        Clips expected{"ONEGAI", "UWATE", "Z19", "KHI", "NARAZU"};
        if (warning) expected.push_back("OUTE~");
        EXPECT_EQ(heard(), expected) << warning;
        game_result_command(kifu_interrupt);
        heard();
    }
}

TEST_F(GameVoice, BetweenTwoComputersTheWinnerIsCalled) {
    player_type = {1, 1};
    script_engine({{77, 76}});
    continue_game();
    // Sente played 76, gote resigned at once: sente won. No greeting between computers.
    EXPECT_EQ(heard(), (Clips{"SENTE", "Z76", "KFU", "SENTENO", "KACHI~"}));
}

TEST_F(GameVoice, TwoPeopleRepeatTheirMovesUntilRepetition) {
    player_type = {0, 0};
    move_reading_voice = 0;
    continue_game();
    EXPECT_TRUE(heard().empty());  // no greeting between people
    const int cycle[4][2] = {{28, 38}, {82, 72}, {38, 28}, {72, 82}};
    for (int round = 0; round < 3 && app_mode == shell_mode::game; ++round)
        for (const auto& m : cycle)
            if (app_mode == shell_mode::game) move(m[0], m[1]);
    ASSERT_NE(kifu_current->child, nullptr);
    EXPECT_EQ(kifu_current->child->to, kifu_sennichite);
    EXPECT_EQ(heard(), Clips{"SENNICHI~"});
}

TEST_F(GameVoice, ByoyomiIsCalledAndTheLossOnTimeSaid) {
    player_type = {0, 0};
    move_reading_voice = 0;
    time_control = {1, 30, 1};
    continue_game();
    backend.advance_ms(60'000);
    backend.fire_timer(game_timer_id);
    EXPECT_EQ(heard(), (Clips{"KOREYORI", "B1TE30~"}));
    backend.advance_ms(30'000);
    backend.fire_timer(game_timer_id);
    EXPECT_EQ(heard(), Clips{"KIRE"});
    EXPECT_EQ(app_mode, shell_mode::normal);
}

}  // namespace
}  // namespace quendo::test
