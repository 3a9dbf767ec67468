// Every sound of the program but the opening music: the warning beep, the click of a piece
// put down, and the recorded voice that reads moves aloud, calls the byo-yomi seconds and
// speaks the game phrases. Voice clips are WAVE files in the program folder's voice/, named
// by their clip names and looked up without regard to case; a clip that is not there plays
// nothing, so a program without its voice files stays silent instead of failing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quendo {

// The folder of the voice clips below the program folder.
inline constexpr std::string_view voice_folder_name = "voice/";

// The file of the piece click, found at start-up (empty: not loaded).
extern std::string komaoto_resource;
// The last byo-yomi count spoken (0xFF after the start of byo-yomi).
extern int last_byoyomi_count;

// The file of a clip by name ("Z76", "komaoto", "YKFU"), or "" when there is none.
std::string voice_clip_path(std::string_view name);
// Forgets the folder listing read by voice_clip_path (after the folder's files changed).
void forget_voice_clips();

// Plays a WAVE file; a synchronous one returns when it has played to its end (or when its
// length has passed without an end notice). False when it could not be played.
bool play_wave(const std::string& path, bool async);

// The warning beep (silent while 警告音 is off).
void play_warning_beep();
// Plays the clip of that name; a missing clip plays nothing.
void play_voice(std::string_view name, bool async);
// Sleeps 読み上げ待ち時間 when it is above 0.
void voice_pause();
void play_voice_after_pause(std::string_view name, bool async);
// The file of a clip, or "" with "%s が読み込めません。" shown.
std::string load_wave_resource(std::string_view name);
// At start-up: the piece click is found once when the desktop has sound output.
void load_komaoto();
// The click of a piece put down, by 駒音種類.
void play_piece_sound();
// Whether the piece click must finish before the program goes on (a voice or the engine
// follows it).
bool piece_sound_is_synchronous();

// Game phrases (silent when 音声オフ is set or メッセージ音声 is 0).
void speak_onegai();
void speak_make();
void speak_winner();
void speak_oute();
void speak_tumi();
void speak_fuzumi();
void speak_sennichi();
void speak_kire();

// Byo-yomi calls (silent when 音声オフ is set or 秒読み音声 is 0).
void speak_byoyomi_start();
void speak_byoyomi_seconds(int seconds);
void speak_byoyomi_count(int n);

// One clip of a spoken sequence: its name and whether a reading pause comes before it.
struct voice_step {
    std::string name;
    bool pause = false;
    bool operator==(const voice_step&) const = default;
};

// What a spoken move says. The move is given as the record holds it: target square with
// 0x80 for a promotion, the piece code before the move, ki2_flags, and whether it is a
// drop; mover_sente is the side that made it; previous_target the target of the move
// before it (0 when none); handicap says whether sitate/uwate name the sides.
struct spoken_move_input {
    int to = 0;
    int piece = 0;
    int flags = 0;
    bool drop = false;
    bool mover_sente = true;
    int previous_target = 0;
    bool handicap = false;
    // 指し手表記 2 or more and (ルール確認 on or a computer plays): movement words are read.
    bool relative_words = false;
};
std::vector<voice_step> spoken_move(const spoken_move_input& move, int voice);

// Reads aloud the record move at cur_move_no (the move just played).
void speak_move();

// The clips of a hint: the piece code on the origin, the target (0x80 to promote), whether
// it is a drop, the move text without its side mark (UTF-8) and the notation style; the
// last clip, "saizen", is played without waiting.
std::vector<std::string> hint_clips(int piece, int to, bool drop, std::string_view text, int style,
                                    int voice);
// Reads the hint move aloud (silent when 音声オフ is set or メッセージ音声 is 0).
void speak_hint(int from, int to, std::string_view text);

}  // namespace quendo
