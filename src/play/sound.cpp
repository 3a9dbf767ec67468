/*
 * Plays the piece sound, the warning beep and the spoken clips for phrases, the byoyomi countdown,
 * moves and hints. Clip names are looked up without regard to case in a cached listing of the
 * voice folder, and the path found goes to play_wave, which either returns at once or waits for
 * the end while pumping window messages. spoken_move and hint_clips only build lists of clip
 * names; speak_move and speak_hint fill in their input from the current game and play the lists in
 * order. The settings for the voices and the shared voice_off switch decide whether anything is
 * spoken.
 */
#include "play/sound.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/codec.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/types.h"
#include "program/shell_state.h"
#include "record/kifu_tree.h"
#include "settings/settings.h"

namespace quendo {

// Path of the click clip, set by load_komaoto; while it is empty, piece sound kind 2 falls back to
// the warning beep.
std::string komaoto_resource;
// The count spoken last, so that speak_byoyomi_count does not repeat it; speak_byoyomi_start
// resets it.
int last_byoyomi_count = 0;

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters: tolower is undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The voice folder's files by lower-case clip name, read once per folder.
struct ClipListing {
    std::string folder;
    // Tells a folder that was read and had no clips from one not read yet.
    bool read = false;
    std::map<std::string, std::string> files;
};
ClipListing clip_listing;

const std::map<std::string, std::string>& clip_files() {
    const std::string folder = platform::folders().program + std::string(voice_folder_name);
    // The listing is kept until the folder changes or forget_voice_clips is called, so clips added
    // in the meantime are not found before then.
    if (clip_listing.read && clip_listing.folder == folder) return clip_listing.files;
    // Marked as read before the listing is attempted, so a missing folder is not searched again
    // for each clip.
    clip_listing = ClipListing{folder, true, {}};
    std::vector<files::FolderEntry> entries;
    files::list_folder(folder, entries);
    for (const auto& entry : entries) {
        const std::filesystem::path p = std::filesystem::path(folder) / entry.name;
        if (lower(p.extension().string()) != ".wav") continue;
        // emplace keeps the first entry when two file names differ only in case.
        clip_listing.files.emplace(lower(p.stem().string()), p.string());
    }
    return clip_listing.files;
}

// Length of a WAVE file in milliseconds from its header; 0 when it cannot be told. The
// header is read from the start of the file, further only as far as the chunks before the
// data chunk reach.
std::int64_t wave_length_ms(const std::string& path) {
    std::string bytes;
    std::size_t have = 0;
    // Makes the first `need` bytes readable; false when the file is shorter.
    auto reach = [&](std::size_t need) {
        if (need <= have) return true;
        // Each read starts again at the beginning of the file, so the size at least doubles, from
        // 4096 bytes up, to keep the number of reads small.
        const std::size_t want = std::max(need, std::max<std::size_t>(2 * have, 4096));
        if (files::read_regular_prefix(path, bytes, want) != files::read_status::ok) return false;
        have = bytes.size();
        return need <= have;
    };
    // A later reach may reallocate bytes, so pointers from here must not be kept across one.
    auto at = [&](std::size_t offset) {
        return reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
    };
    if (!reach(12)) return 0;
    if (bytes.compare(0, 4, "RIFF") != 0) return 0;
    auto u32 = [](const unsigned char* p) {
        return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) |
               static_cast<std::uint32_t>(p[3]) << 24;
    };
    std::uint32_t byte_rate = 0;
    std::size_t offset = 12;
    // The limit of 64 chunks ends the walk through a damaged file made of tiny chunks.
    for (int chunk = 0; chunk < 64; ++chunk) {
        if (!reach(offset + 8)) return 0;
        const std::string id(reinterpret_cast<const char*>(at(offset)), 4);
        const std::uint32_t size = u32(at(offset + 4));
        offset += 8;
        if (id == "fmt " && size >= 16) {
            if (!reach(offset + 16)) return 0;
            // The byte rate stands 8 bytes into the format chunk. It stays 0 when no such chunk
            // comes before the data, and the length is then unknown.
            byte_rate = u32(at(offset + 8));
        } else if (id == "data") {
            // 176400 bytes at 88200 bytes per second give 2000 ms. The product is taken in 64
            // bits, since size * 1000 can exceed 32. The sound data itself need not be read.
            return byte_rate ? static_cast<std::int64_t>(size) * 1000 / byte_rate : 0;
        }
        // RIFF chunks are padded to an even length: a size of 5 moves on by 6.
        offset += std::size_t{size} + (size & 1);
    }
    return 0;
}

bool voice_muted(int setting) {
    return voice_off != 0 || setting == 0;
}

// Voice 2 plays the same clip names with the prefix "Y".
std::string voiced(std::string_view name, int voice) {
    return voice == 2 ? "Y" + std::string(name) : std::string(name);
}

// Speaks one clip under the message voice setting; with async false it returns after the clip has
// ended or the wait in play_wave has run out.
void phrase(std::string_view name, bool async) {
    if (voice_muted(message_voice)) return;
    play_voice(voiced(name, message_voice), async);
}

const char* const piece_names[16] = {"",   "FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                     "GY", "TO", "NY", "NE", "NG", "UM", "RY", ""};

// Movement words by the ki2_flags index 2..14.
const char* const movement_words[15] = {"",      "",       "YUKU",  "SUGU",   "HIKU",
                                        "AGARU", "YORU",   "MIGI",  "HIDARI", "RHIKU",
                                        "RYORU", "RAGARU", "LHIKU", "LYORU",  "LAGARU"};

}  // namespace

// An unknown name gives an empty path, which play_voice passes over silently and
// load_wave_resource reports.
std::string voice_clip_path(std::string_view name) {
    const auto& files = clip_files();
    auto it = files.find(lower(name));
    return it == files.end() ? std::string() : it->second;
}

void forget_voice_clips() {
    clip_listing = ClipListing{};
}

// True means that playback was started, even if the wait for its end ran out.
bool play_wave(const std::string& path, bool async) {
    if (path.empty() || !files::is_regular_file(path)) return false;
    if (async) return platform::play_sound_file(path);
    // Shared with the callback, because the wait can give up first and the callback may then run
    // after this function has returned.
    auto done = std::make_shared<bool>(false);
    if (!platform::play_sound_file(path, [done] { *done = true; })) return false;
    // A clip that never reports its end (a device that went away) must not hold the
    // program: wait at most its length and a little more.
    std::int64_t length = wave_length_ms(path);
    // A length that is unknown or above 20 seconds is replaced by 3000, so such a clip is waited
    // for at most about 3.3 seconds; a clip of 2000 ms gets 2300.
    if (length <= 0 || length > 20000) length = 3000;
    const std::int64_t limit = length + 300;
    const std::int64_t start = platform::monotonic_ms();
    // The round count is a second bound beside the clock: the loop ends even if the clock does not
    // advance.
    for (std::int64_t round = 0; !*done && round < limit; ++round) {
        platform::pump_one_message();
        // Looks again after the pump, so that a clip which ended meanwhile costs no further sleep.
        if (*done || platform::monotonic_ms() - start >= limit) break;
        platform::sleep_ms(1);
    }
    return true;
}

void play_warning_beep() {
    if (warning_beep_enabled) platform::backend().warning_beep();
}

void play_voice(std::string_view name, bool async) {
    const std::string path = voice_clip_path(name);
    if (!path.empty()) play_wave(path, async);
}

void voice_pause() {
    // Sleeps without pumping window messages, so the window does not respond during the pause.
    if (voice_pause_ms > 0) platform::sleep_ms(voice_pause_ms);
}

void play_voice_after_pause(std::string_view name, bool async) {
    voice_pause();
    play_voice(name, async);
}

std::string load_wave_resource(std::string_view name) {
    std::string path = voice_clip_path(name);
    if (path.empty()) platform::show_error(std::string(name) + " が読み込めません。", "Quendo");
    return path;
}

void load_komaoto() {
    // Emptied first, so that a load that stops early leaves no path from before.
    komaoto_resource.clear();
    if (!platform::sound_output_available()) return;
    // Without a voice folder at all (the clips were not installed) the click is left out
    // quietly; a folder that lacks the clip is reported.
    const std::string folder = platform::folders().program + std::string(voice_folder_name);
    if (!files::is_directory(folder)) return;
    komaoto_resource = load_wave_resource("komaoto");
}

// Decides whether play_piece_sound waits for the end of its clip. Waiting keeps the click from
// running into a move reading that follows.
bool piece_sound_is_synchronous() {
    // In normal mode the replay reading setting alone decides; the tests below are for the other
    // modes.
    if (app_mode == shell_mode::normal) return replay_reading_voice != 0;
    if (app_mode != shell_mode::book_editing && app_mode != shell_mode::book_piece_held &&
        move_reading_voice != 0)
        return true;
    if (app_mode == shell_mode::game || app_mode == shell_mode::game_piece_held) {
        const int a = player_type[0], b = player_type[1];
        // With no reading, a game still waits when exactly one side is the human and the other the
        // computer.
        return (a == player_human && b == player_computer) ||
               (a == player_computer && b == player_human);
    }
    return false;
}

void play_piece_sound() {
    const bool async = !piece_sound_is_synchronous();
    switch (piece_sound_kind) {
        case 1:
            platform::backend().warning_beep();
            break;
        case 2:
            if (komaoto_resource.empty())
                play_warning_beep();
            else
                play_wave(komaoto_resource, async);
            break;
        case 3:
            // Unlike the click, a user file that cannot be played is reported each time, with no
            // beep in its place.
            if (!play_wave(user_wave_path, async))
                platform::show_error("WAVEファイル(" + user_wave_path + ")の再生に失敗しました。",
                                     "Quendo");
            break;
        default:
            break;
    }
}

// Waits for its clip, as tumi, fuzumi and kire do; make, oute and sennichi start theirs and
// return.
void speak_onegai() {
    phrase("onegai", false);
}
void speak_make() {
    phrase("make", true);
}
void speak_oute() {
    phrase("oute", true);
}
void speak_tumi() {
    phrase("tumi", false);
}
void speak_fuzumi() {
    phrase("fuzumi", false);
}
void speak_sennichi() {
    phrase("sennichi", true);
}
void speak_kire() {
    phrase("kire", false);
}

void speak_winner() {
    if (voice_muted(message_voice)) return;
    // The winner made the last move: the side not to move now.
    const bool sente_won = teban != sente;
    const char* side = teai != teai_even ? (sente_won ? "sitateno" : "uwateno")
                                         : (sente_won ? "senteno" : "goteno");
    // Voice 2 has the announcement in one clip, such as "Ysenteno". Voice 1 speaks "senteno" to
    // its end and then starts "kachi", so the two stay in order.
    if (message_voice == 2) {
        play_voice(voiced(side, 2), false);
        return;
    }
    play_voice(side, false);
    play_voice("kachi", true);
}

void speak_byoyomi_start() {
    if (voice_muted(byoyomi_voice)) return;
    // Lies outside 1 to 10, so the first count of a new period is never taken for a repeat. It is
    // set before the returns below, so short periods reset it too.
    last_byoyomi_count = 0xFF;
    const int seconds = time_control.human_byoyomi;
    if (seconds <= 0) return;
    // Five seconds or less leave little room for a phrase, so a beep marks the start.
    if (seconds <= 5) {
        play_warning_beep();
        return;
    }
    // Let the screen catch up before a synchronous clip holds the thread.
    for (int i = 0; i < 5; ++i) platform::pump_one_message();
    if (seconds <= 20) {
        play_voice(voiced("byo", byoyomi_voice), false);
    } else {
        play_voice(voiced("koreyori", byoyomi_voice), false);
        // Periods of 21 to 30 seconds use the first clip, longer ones the second; the introduction
        // has to end before it starts.
        play_voice(voiced(seconds <= 30 ? "b1te30" : "b1te60", byoyomi_voice), true);
    }
}

void speak_byoyomi_seconds(int seconds) {
    if (voice_muted(byoyomi_voice)) return;
    // Whole division: 37 gives "c30sec" just as 30 does, so the caller chooses the moment. Values
    // below 10 or from 60 up are silent.
    const int tens = seconds / 10;
    if (tens < 1 || tens > 5) return;
    play_voice(voiced("c" + std::to_string(tens * 10) + "sec", byoyomi_voice), true);
}

void speak_byoyomi_count(int n) {
    if (voice_muted(byoyomi_voice)) return;
    if (n < 1 || n > 10 || n == last_byoyomi_count) return;
    last_byoyomi_count = n;
    // These counts hold the caller until the clip ends; the others start and return.
    const bool sync = n == 10 || (n == 5 && time_control.human_byoyomi == 5);
    play_voice(voiced("c" + std::to_string(n), byoyomi_voice), !sync);
}

// Builds the clip list of a move without playing anything; a voice other than 1 or 2 gives an
// empty list. A pawn move to 76 by sente in an even game gives SENTE, Z76, KFU, and with voice 2
// the same names after a "Y".
std::vector<voice_step> spoken_move(const spoken_move_input& m, int voice) {
    std::vector<voice_step> out;
    if (voice != 1 && voice != 2) return out;
    const bool v2 = voice == 2;
    auto add = [&](std::string name, bool pause) { out.push_back({voiced(name, voice), pause}); };
    const char* side =
        m.handicap ? (m.mover_sente ? "SITATE" : "UWATE") : (m.mover_sente ? "SENTE" : "GOTE");
    const int target = target_of(m.to);
    // Both targets may carry the promotion flag, so both are reduced to the square. A previous
    // target of 0 means there is none to compare, and Z100 replaces the square's clip when they
    // match.
    const bool same = m.previous_target != 0 && target_of(m.previous_target) == target;
    const int kind = kind_of(m.piece);
    // Voice 1 pauses before the side and the square; voice 2 before the square and the
    // piece.
    add(side, !v2);
    add(same ? "Z100" : "Z" + std::to_string(target), true);
    add(std::string("K") + piece_names[kind], v2);
    const bool promoting = promotes(m.to);
    if (m.relative_words) {
        // The low six bits are the movement word and 0x40 marks a declined promotion: flags 0x47
        // give word 7, MIGI, and then NARAZU.
        const int word = m.flags & 0x3F;
        if (word > 1 && word < 15) add(movement_words[word], true);
        // A drop is named only when no flag in the low byte is set.
        if (m.drop && (m.flags & 0xFF) == 0) add("UTSU", true);
        if (promoting)
            add("NARU", true);
        else if (m.flags & 0x40)
            add("NARAZU", true);
    } else {
        // Without relative words a drop is always named and a declined promotion is left out.
        if (m.drop) add("UTSU", true);
        if (promoting) add("NARU", true);
    }
    return out;
}

void speak_move() {
    if (cur_move_no <= 0 || voice_off) return;
    const int voice = app_mode == shell_mode::normal ? replay_reading_voice : move_reading_voice;
    if (voice == 0) return;
    const kifu_node* node = kifu_node_at(cur_move_no);
    // A result node has no square or piece to read.
    if (!node || node->is_result()) return;
    spoken_move_input m;
    m.to = node->to;
    m.piece = node->piece;
    m.flags = node->flags;
    m.drop = node->is_drop();
    // The move is already on the board and the turn has passed on, so the mover is the side not to
    // move.
    m.mover_sente = teban != sente;
    if (cur_move_no > 1) {
        const kifu_node* prev = kifu_node_at(cur_move_no - 1);
        // Left at 0 after a result, so the square is then spoken in full.
        if (prev && !prev->is_result()) m.previous_target = prev->to;
    }
    m.handicap = teai != teai_even;
    m.relative_words =
        notation_style >= 2 &&
        (rule_check != 0 || player_type[0] == player_computer || player_type[1] == player_computer);
    for (const voice_step& step : spoken_move(m, voice)) {
        // The pause belongs before its clip. Each clip is waited for, so the caller is held until
        // the whole move has been read.
        if (step.pause) voice_pause();
        play_voice(step.name, false);
    }
}

// Lists the clips of a suggested move. Unlike spoken_move it takes the relative word from the
// notation text, not from flags, and it closes with "saizen".
std::vector<std::string> hint_clips(int piece, int to, bool drop, std::string_view text, int style,
                                    int voice) {
    std::vector<std::string> out;
    auto add = [&](std::string_view name) { out.push_back(voiced(name, voice)); };
    add("Z" + std::to_string(target_of(to)));
    add(std::string("K") + piece_names[kind_of(piece)]);
    const bool promoting = promotes(to);
    if (style >= 2) {
        // The text is read as it stands in the files (CP932): after the square and a
        // one-character piece name (6 bytes) comes the relative word, if any.
        const std::string bytes = codec::to_cp932(std::string(text));
        // A text of 6 bytes or fewer has no word after the piece, and the comparisons below then
        // find nothing.
        const std::string rest = bytes.size() > 6 ? bytes.substr(6) : std::string();
        struct Word {
            const char* text;
            const char* clip;
        };
        // Two-character words before the one-character words they begin with.
        static const Word words[] = {{"行", "YUKU"},     {"直", "SUGU"},    {"引", "HIKU"},
                                     {"上", "AGARU"},    {"右引", "RHIKU"}, {"右寄", "RYORU"},
                                     {"右上", "RAGARU"}, {"左引", "LHIKU"}, {"左寄", "LYORU"},
                                     {"左上", "LAGARU"}, {"右", "MIGI"},    {"左", "HIDARI"},
                                     {"寄", "YORU"}};
        std::string after = rest;
        for (const Word& w : words) {
            const std::string word = codec::to_cp932(w.text);
            if (rest.compare(0, word.size(), word) == 0) {
                add(w.clip);
                // Moves past the word, so that a declined promotion written behind it is found;
                // with no word, after is still the whole rest.
                after = rest.substr(word.size());
                break;
            }
        }
        if (promoting)
            add("NARU");
        else if (drop && rest.compare(0, 2, codec::to_cp932("打")) == 0)
            add("UTSU");
        else if (after.compare(0, 2, codec::to_cp932("不")) == 0)
            add("NARAZU");
    } else {
        if (drop) add("UTSU");
        if (promoting) add("NARU");
    }
    add("saizen");
    return out;
}

void speak_hint(int from, int to, std::string_view text) {
    if (voice_muted(message_voice)) return;
    const bool drop = is_drop_from(from);
    // Read from the game board before the move is made there, since from must still hold the
    // piece; for a drop from is its hand slot.
    const int piece = from > 0 && from < board_bytes ? ply_board[0][from] : 0;
    const std::vector<std::string> clips =
        hint_clips(piece, to, drop, text, notation_style, message_voice);
    // Only the last clip is started without waiting; the earlier ones must end first to be heard
    // in order.
    for (std::size_t i = 0; i < clips.size(); ++i) play_voice(clips[i], i + 1 == clips.size());
}

}  // namespace quendo
