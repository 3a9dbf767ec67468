// quendo-cli speak: a record's moves read aloud through the program's own playback path (the
// replay's spoken move on the recording backend), with the clips that were played joined
// into one WAVE file to listen to, and their names printed move by move.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "command.h"
#include "platform/files.h"
#include "platform/headless/recording_backend.h"
#include "play/sound.h"
#include "play/wave_file.h"
#include "position/board_tables.h"
#include "position/position_stack.h"
#include "program/shell_state.h"
#include "record/file_commands.h"
#include "record/kif_reader.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/kifu_words.h"
#include "record/record_files.h"
#include "settings/env_file.h"
#include "settings/settings.h"

namespace quendo::cli {

namespace {

// A synchronous clip is waited for while messages are pumped: here it ends at once.
void end_sound_on_pump(void* backend) {
    // The cast relies on run_speak registering the hook with a RecordingBackend pointer.
    static_cast<platform::RecordingBackend*>(backend)->finish_sound();
}

// Plays "+7776FU"-style moves from the even start into a new record.
bool play_csa_moves(const Args& moves, std::string& error) {
    // Each move is applied before the next is read, since the side to move and the board are
    // consulted for every text. As in parse_move, error is filled in advance and means nothing
    // when the result is true.
    for (const std::string& text : moves) {
        error = "bad move '" + text + "'";
        if (text.size() != 7 || (text[0] != '+' && text[0] != '-')) return false;
        for (int i = 1; i <= 4; ++i)
            if (text[i] < '0' || text[i] > '9') return false;
        // The sign must agree with the side to move: "+" for sente, "-" for gote.
        if ((text[0] == '+') != (teban == sente)) return false;
        // The four characters are known to be digits by now, so stoi cannot throw.
        const int from = std::stoi(text.substr(1, 2));
        int to = std::stoi(text.substr(3, 2));
        int kind = csa_piece_kind(text.substr(5, 2));
        if (kind == 0) return false;
        // A piece that arrives promoted names its promoted kind, the record its own.
        if (from != 0 && kind_of(ply_board[0][from]) != kind) {
            // "+2322TO" with a pawn on 23 becomes kind FU with to 22 | 0x80 = 150. A piece that
            // was promoted before the move matches its named kind and gets no flag, and a drop
            // (from 0) keeps the kind as given.
            kind = kind_of(ply_board[0][from]);
            to |= 0x80;
        }
        if (kifu_apply_parsed_move(cur_move_no + 1, from, to, kind, 0, "") != 0) return false;
    }
    return true;
}

int run_speak(const Args& args) {
    const std::string out_path = option_value(args, "--out", "");
    const Args rest = positional(args, {"--out", "--program", "--voice"});
    if (out_path.empty() || rest.empty())
        return fail("usage: speak --out FILE [--program DIR] [--voice 1|2] (RECORD | MOVE...)");
    std::string program = option_value(args, "--program", QUENDO_BUILD_RESOURCE_DIR);
    // The slash is added only where it is missing, and an empty name stays empty instead of
    // turning into the root directory.
    if (!program.empty() && program.back() != '/') program += '/';

    auto& backend = static_cast<platform::RecordingBackend&>(platform::backend());
    // The folders are copied, changed and put back, so that only the program folder differs.
    platform::Folders folders = backend.folders();
    folders.program = program;
    backend.set_folders(folders);
    backend.set_sound(true, true);
    // Installed before any move is spoken, as the wait for a synchronous clip relies on it.
    backend.set_pump_hook(end_sound_on_pump, &backend);

    init_board_tables();
    kifu_alloc_pool();
    settings::restore_default_settings();
    new_record();
    std::string error;
    // One word that names an existing regular file is a record; anything else is read as moves, so
    // a mistyped file name is reported as a bad move.
    const bool is_file = rest.size() == 1 && std::filesystem::is_regular_file(rest[0]);
    if (is_file) {
        const int r = kifu_read_any(rest[0]);
        if (r != 0) return fail(kifu_read_message(r, rest[0]));
    } else if (!play_csa_moves(rest, error)) {
        return fail(error);
    }
    // The record is rewound so that the loop below can step through it again from the first move.
    kifu_go_to_start();

    // The replay reads its moves with its own voice setting.
    app_mode = shell_mode::normal;
    // A voice that is not a number makes stoi throw, and main reports it with status 2.
    replay_reading_voice = std::stoi(option_value(args, "--voice", "1"));
    forget_voice_clips();
    // Drops what was recorded during the setup, so that seen can start at 0 with the first spoken
    // move.
    backend.clear();
    pcm_wave joined;
    // Kept across moves because the backend hands back its whole event list each time: if the
    // first move leaves three events, the second starts at index 3.
    std::size_t seen = 0;
    while (kifu_current && kifu_current->child && !kifu_current->child->is_result()) {
        // A step that fails ends the reading, but the clips gathered so far are still written.
        if (kifu_susumeru() != 0) break;
        speak_move();
        std::printf("%d", cur_move_no);
        const std::vector<platform::RecordedEvent> events = backend.events();
        for (; seen < events.size(); ++seen) {
            if (events[seen].type != platform::RecordedEvent::Type::sound) continue;
            const std::string& path = events[seen].text;
            std::printf(" %s", std::filesystem::path(path).stem().string().c_str());
            pcm_wave clip;
            // An empty string means the clip was read; otherwise it is the reason for the failure.
            const std::string bad = read_pcm_wave(path, clip);
            if (!bad.empty()) return fail(path + ": " + bad);
            if (joined.samples.empty()) {
                // The first clip supplies the format for the whole output. Its samples are cleared
                // here because the common append below adds them.
                joined = clip;
                joined.samples.clear();
            } else if (clip.channels != joined.channels || clip.bits != joined.bits ||
                       clip.sample_rate != joined.sample_rate) {
                // The samples are joined as raw bytes under a single header, so a clip with
                // another rate, width or channel count would play wrongly.
                return fail(path + ": not in the format of the clips before it");
            }
            joined.samples += clip.samples;
        }
        std::printf("\n");
        // A short silence between two moves.
        const std::size_t gap = static_cast<std::size_t>(joined.sample_rate / 5) *
                                static_cast<std::size_t>(joined.channels * joined.bits / 8);
        // The gap is a fifth of a second: 22050 Hz, mono, 8 bits gives 4410 bytes, and 16-bit
        // stereo four times that. Silence is 0x80 in 8-bit WAVE data, which is unsigned, and 0 in
        // the signed 16-bit form.
        joined.samples.append(gap, joined.bits == 8 ? '\x80' : '\0');
    }
    // The rate is set only by copying a clip, so 0 here means that none was read. The move numbers
    // have been printed by then, but no file is written.
    if (joined.sample_rate == 0) return fail("no clip was played (no voice/ in " + program + ")");
    if (!files::write_atomic(out_path, pcm_wave_bytes(joined), &error)) return fail(error);
    return 0;
}

}  // namespace

QUENDO_CLI_COMMAND("speak",
                   "  speak --out FILE [--program DIR] [--voice 1|2] (RECORD | MOVE...)\n"
                   "      reads the moves of a record file, or CSA moves (+7776FU -3334FU ...)\n"
                   "      from the even start, aloud as the replay does, prints the clips of\n"
                   "      each move and joins them into the WAVE file FILE; the clips are those\n"
                   "      of DIR/voice/ (default: the source tree's resources)",
                   run_speak);

}  // namespace quendo::cli
