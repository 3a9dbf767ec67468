// Spoken moves, game phrases and the piece click, as the recording backend hears them.
#include "play/sound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "program/shell_state.h"
#include "record/record_fixture.h"

namespace quendo::test {
namespace {

// A WAVE file of 10 ms of silence (8 kHz, 8-bit mono).
void write_clip(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [&](int v) {
        out.put(static_cast<char>(v));
        out.put(static_cast<char>(v >> 8));
    };
    out << "RIFF";
    u32(36 + 80);
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    out << "data";
    u32(80);
    out << std::string(80, '\x80');
}

// Each synchronous clip ends as soon as the program pumps a message.
void finish_on_pump(void* arg) {
    static_cast<platform::RecordingBackend*>(arg)->finish_sound();
}

class Sound : public RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        folder_ = make_temp_dir();
        std::filesystem::create_directory(folder_ + "voice");
        // Names as the resources store them (upper case) and one in lower case: lookups
        // ignore case either way.
        for (const char* name :
             {"SENTE",  "GOTE", "SITATE", "UWATE",  "Z76",    "Z34",     "Z26",    "Z84",
              "Z25",    "Z85",  "Z24",    "Z100",   "Z22",    "Z87",     "KFU",    "KHI",
              "KRY",    "KKA",  "UTSU",   "NARU",   "NARAZU", "SENTENO", "GOTENO", "KACHI",
              "ONEGAI", "C10",  "C5",     "C30SEC", "komaoto"})
            write_clip(folder_ + "voice/" + name + ".wav");
        platform::Folders f = backend.folders();
        f.program = folder_;
        backend.set_folders(f);
        backend.set_pump_hook(finish_on_pump, &backend);
        forget_voice_clips();
        app_mode = shell_mode::normal;
        replay_reading_voice = 1;
        move_reading_voice = 1;
        voice_off = 0;
        voice_pause_ms = 0;
        message_voice = 1;
        notation_style = 0;
        piece_sound_kind = 2;
        warning_beep_enabled = 1;
        // No byo-yomi count spoken yet: an earlier test's last count would silence its repeat.
        last_byoyomi_count = 0;
    }
    void TearDown() override {
        forget_voice_clips();
        RecordTest::TearDown();
    }
    // The clip names played since the last call, in order.
    std::vector<std::string> heard() {
        std::vector<std::string> out;
        for (const auto& e : backend.events())
            if (e.type == platform::RecordedEvent::Type::sound)
                out.push_back(std::filesystem::path(e.text).stem().string());
        backend.clear();
        return out;
    }
    std::string folder_;
};

using Clips = std::vector<std::string>;

TEST_F(Sound, MovesAreReadAsSideSquareAndPiece) {
    struct Case {
        const char* move;
        Clips clips;
    };
    // 同 is Z100 when the move before went to the same square; a promotion reads the
    // unpromoted piece and NARU; a drop ends in UTSU.
    const Case cases[] = {
        {"+7776FU", {"SENTE", "Z76", "KFU"}},         {"-3334FU", {"GOTE", "Z34", "KFU"}},
        {"+2726FU", {"SENTE", "Z26", "KFU"}},         {"-8384FU", {"GOTE", "Z84", "KFU"}},
        {"+2625FU", {"SENTE", "Z25", "KFU"}},         {"-8485FU", {"GOTE", "Z85", "KFU"}},
        {"+2524FU", {"SENTE", "Z24", "KFU"}},         {"-2324FU", {"GOTE", "Z100", "KFU"}},
        {"+2824HI", {"SENTE", "Z100", "KHI"}},        {"-8586FU", {"GOTE", "Z86", "KFU"}},
        {"+8786FU", {"SENTE", "Z100", "KFU"}},        {"-8286HI", {"GOTE", "Z100", "KHI"}},
        {"+0087FU", {"SENTE", "Z87", "KFU", "UTSU"}}, {"-0085FU", {"GOTE", "Z85", "KFU", "UTSU"}},
        {"+2422RY", {"SENTE", "Z22", "KHI", "NARU"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(play(c.move), 0) << c.move;
        heard();
        speak_move();
        // Clips that do not exist (Z86 here) are passed over in silence.
        Clips expected;
        for (const std::string& clip : c.clips)
            if (!voice_clip_path(clip).empty()) expected.push_back(clip);
        EXPECT_EQ(heard(), expected) << c.move;
    }
}

TEST_F(Sound, SettingsDecideWhetherAndWhichVoiceReads) {
    ASSERT_EQ(play("+7776FU"), 0);
    heard();
    replay_reading_voice = 0;  // in mode 4 the replay setting counts, not the game one
    speak_move();
    EXPECT_TRUE(heard().empty());
    app_mode = shell_mode::game;
    speak_move();
    EXPECT_EQ(heard(), (Clips{"SENTE", "Z76", "KFU"}));
    voice_off = 1;
    speak_move();
    EXPECT_TRUE(heard().empty());
    // A voice whose clips are missing stays silent rather than falling back to the other.
    voice_off = 0;
    move_reading_voice = 2;
    speak_move();
    EXPECT_TRUE(heard().empty());
    teai = 1;
    EXPECT_EQ(spoken_move({76, 1, 0, false, true, 0, true, false}, 2),
              (std::vector<voice_step>{{"YSITATE", false}, {"YZ76", true}, {"YKFU", true}}));
}

TEST_F(Sound, RelativeWordsAndDeclinedPromotion) {
    spoken_move_input m{23, 0x80 | 4, 0x40 | 5, false, true, 0, false, true};
    EXPECT_EQ(
        spoken_move(m, 1),
        (std::vector<voice_step>{
            {"SENTE", true}, {"Z23", true}, {"KGI", false}, {"AGARU", true}, {"NARAZU", true}}));
    // Without relative words a declined promotion is not spoken.
    m.relative_words = false;
    EXPECT_EQ(spoken_move(m, 1).size(), 3u);
}

TEST_F(Sound, HintsReadTheirWordsFromTheMoveText) {
    struct Case {
        int piece, to;
        bool drop;
        const char* text;
        int style;
        Clips clips;
    };
    const Case cases[] = {
        {0x85, 58, false, "５八金右", 2, {"Z58", "KKI", "MIGI", "saizen"}},
        {0x85, 58, false, "５八金右上", 2, {"Z58", "KKI", "RAGARU", "saizen"}},
        {0x84, 23, false, "２三銀直不成", 2, {"Z23", "KGI", "SUGU", "NARAZU", "saizen"}},
        {0x84, 23, false, "２三銀不成", 2, {"Z23", "KGI", "NARAZU", "saizen"}},
        {0x84, 0x80 | 23, false, "２三銀成", 2, {"Z23", "KGI", "NARU", "saizen"}},
        {0x81, 55, true, "５五歩打", 2, {"Z55", "KFU", "UTSU", "saizen"}},
        {0x81, 55, true, "５五歩", 0, {"Z55", "KFU", "UTSU", "saizen"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hint_clips(c.piece, c.to, c.drop, c.text, c.style, 1), c.clips) << c.text;
    EXPECT_EQ(hint_clips(0x81, 76, false, "７六歩", 2, 2), (Clips{"YZ76", "YKFU", "Ysaizen"}));
}

TEST_F(Sound, PieceClickAndPhrases) {
    load_komaoto();
    play_piece_sound();
    EXPECT_EQ(heard(), (Clips{"komaoto"}));
    // Without the click's file the warning beep stands in.
    komaoto_resource.clear();
    play_piece_sound();
    EXPECT_EQ(backend.beep_count(), 1);
    heard();
    piece_sound_kind = 3;
    user_wave_path = folder_ + "none.wav";
    play_piece_sound();
    EXPECT_EQ(backend.messages(),
              (Clips{"WAVEファイル(" + user_wave_path + ")の再生に失敗しました。"}));
    backend.clear();

    teban = gote;  // sente made the last move
    speak_winner();
    EXPECT_EQ(heard(), (Clips{"SENTENO", "KACHI"}));
    time_control.human_byoyomi = 30;
    speak_byoyomi_count(5);
    speak_byoyomi_count(5);  // the same count is never spoken twice in a row
    speak_byoyomi_count(10);
    speak_byoyomi_seconds(30);
    EXPECT_EQ(heard(), (Clips{"C5", "C10", "C30SEC"}));
    message_voice = 0;
    speak_onegai();
    EXPECT_TRUE(heard().empty());
}

TEST_F(Sound, NoVoiceFolderStaysSilentWithoutComplaint) {
    platform::Folders f = backend.folders();
    f.program = make_temp_dir();
    backend.set_folders(f);
    load_komaoto();
    EXPECT_TRUE(komaoto_resource.empty());
    EXPECT_TRUE(backend.messages().empty());
    ASSERT_EQ(play("+7776FU"), 0);
    speak_move();
    EXPECT_TRUE(heard().empty());
}

// A WAVE file from its chunks: each a four-letter id and its body, padded to an even size.
std::string wave_bytes(const std::vector<std::pair<std::string, std::string>>& chunks) {
    auto u32 = [](std::uint32_t v) {
        std::string out;
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
        return out;
    };
    std::string body = "WAVE";
    for (const auto& [id, data] : chunks) {
        body += id + u32(static_cast<std::uint32_t>(data.size())) + data;
        if (data.size() % 2) body.push_back('\0');
    }
    return "RIFF" + u32(static_cast<std::uint32_t>(body.size())) + body;
}

// A format chunk of 8-bit mono at the given byte rate.
std::string wave_format(std::uint32_t byte_rate) {
    std::string out = std::string("\x01\x00\x01\x00", 4);
    for (std::uint32_t v : {byte_rate, byte_rate})
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    return out + std::string("\x01\x00\x08\x00", 4);
}

// A clip that never reports its end is waited for as long as its header says and 300 ms
// more; one whose length cannot be read, 3 s and 300 ms.
TEST_F(Sound, SynchronousClipWaitsForTheLengthInItsHeader) {
    const std::string data(1600, '\x80');
    struct Case {
        const char* name;
        std::string bytes;
        std::int64_t wait_ms;
    };
    const Case cases[] = {
        {"200 ms at 8000 bytes a second", wave_bytes({{"fmt ", wave_format(8000)}, {"data", data}}),
         500},
        {"an odd chunk longer than the first read before the format",
         wave_bytes(
             {{"LIST", std::string(5001, 'x')}, {"fmt ", wave_format(3200)}, {"data", data}}),
         800},
        {"data before any format", wave_bytes({{"data", data}, {"fmt ", wave_format(8000)}}), 3300},
        {"cut inside a chunk",
         wave_bytes({{"LIST", std::string(5001, 'x')}, {"fmt ", wave_format(8000)}})
             .substr(0, 3000),
         3300},
    };
    backend.set_pump_hook(nullptr, nullptr);
    backend.set_auto_advance_ms(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_ + "clip.wav";
        ASSERT_TRUE(files::write_atomic(path, c.bytes));
        backend.set_monotonic_ms(0);
        ASSERT_TRUE(play_wave(path, false));
        const std::int64_t waited = backend.monotonic_ms();
        EXPECT_GE(waited, c.wait_ms);
        EXPECT_LE(waited, c.wait_ms + 30);
        backend.stop_sound();
    }
}

}  // namespace
}  // namespace quendo::test
