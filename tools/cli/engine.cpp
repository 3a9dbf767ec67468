// quendo-cli engine ...: the engine's foundations seen from outside: the game stage and value
// set of a position, and the learning and book-hash files.
#include <cstdio>
#include <string>

#include "command.h"
#include "engine_subcommand.h"
#include "platform/files.h"
#include "platform/headless/recording_backend.h"
#include "platform/platform.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/zobrist.h"
#include "position_setup.h"
#include "program/shell_state.h"
#include "search/book_hash.h"
#include "search/engine_flags.h"
#include "search/learn.h"
#include "search/node_state.h"

namespace quendo::cli {
namespace {

// Two hex digits per element with leading zeros keep the hand one fixed-width word in the dump
// lines: 1, 0, 18, 2 gives 01001202.
std::string hand_text(const packed_hand& hand) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X%02X", hand[0], hand[1], hand[2], hand[3]);
    return buffer;
}

// Keeps two stages apart: phase is what the position itself gives, set is what the value tables
// are chosen by. With phase 1 and --stage 3 it prints "stage 1" and "set 3".
int run_state(const Args& args) {
    std::vector<std::string> options = position_options;
    // Listed as an option with a value, so that the 3 of "--stage 3" is not counted as a stray
    // word and refused.
    options.push_back("--stage");
    if (!positional(args, options).empty()) return fail("engine state takes only options");
    std::string error;
    if (!set_up_position(args, error)) return fail(error);
    cur_ply = 0;
    refresh_cur_pointers();
    const int phase = game_phase();
    const std::string stage_text = option_value(args, "--stage", "");
    int set = phase;
    if (!stage_text.empty()) {
        // Exactly one character from 0 to 3 passes, so "4" and "02" are refused; an empty value
        // counts as no override.
        if (stage_text.size() != 1 || stage_text[0] < '0' || stage_text[0] > '3')
            return fail("--stage takes 0-3");
        set = stage_text[0] - '0';
    }
    // The stage and the piece values are switched together, before the loop below prints the value
    // tables.
    game_stage = static_cast<std::uint8_t>(set);
    select_piece_values(set);
    compute_hash();
    std::printf("stage %d\n", phase);
    std::printf("set %d\n", set);
    for (int code = 1; code < 16; ++code)
        std::printf("code %d base %d capture %d gain %d\n", code, base_value[code],
                    capture_value[code], promo_gain[code]);
    std::printf("key %08X %08X\n", zobrist_key.stored, zobrist_key.index);
    return 0;
}

// On a backend that is not the recording one the cast gives null and the count stays 0, so a
// before-and-after comparison then reports no beep.
int beeps() {
    auto* recording = dynamic_cast<platform::RecordingBackend*>(&platform::backend());
    return recording ? recording->beep_count() : 0;
}

// learn_clear_file takes neither handicap nor folder as an argument, so the globals teai and
// learn_folder are set from the checked words before it is called.
int run_learn_clear(const Args& args) {
    const Args words = positional(args, {});
    if (words.size() != 2) return fail("usage: engine learn-clear TEAI DIR");
    const std::string& code = words[0];
    // The length and digit tests come first, so std::stoi gets one or two digits and cannot throw.
    // "10" passes and "11" does not; whether a handicap has a learning file is settled further
    // down by the empty path.
    if (code.empty() || code.size() > 2 || code.find_first_not_of("0123456789") != code.npos ||
        std::stoi(code) > 10)
        return fail("TEAI must be a handicap code 0-10");
    if (!files::is_directory(words[1])) return fail("no such folder: " + words[1]);
    teai = std::stoi(code);
    learn_folder = words[1];
    // Gives the folder a trailing slash only when it lacks one: "out" becomes "out/", while "out/"
    // stays as it is.
    if (learn_folder.back() != '/') learn_folder += '/';
    // Counted before the call, so that only beeps made while clearing raise the warning.
    const int before = beeps();
    std::string why;
    const int cleared = learn_clear_file(&why);
    if (beeps() != before) std::fprintf(stderr, "quendo-cli: warning beep\n");
    const std::string path = learn_file_path(teai);
    // Tested before the write result, so a handicap without a file gets its own message and not a
    // write failure.
    if (path.empty()) return fail("handicap " + code + " has no learning file");
    // The result of the write decides, not whether some file of that name exists (an old
    // file stays when the new one cannot be written).
    if (cleared != 0) return fail(learn_write_failure(path, why));
    std::printf("%s\n", path.c_str());
    return 0;
}

// The file of a dump, read only when it is no larger than its format's one size (a larger
// file is read as far as one byte more, so the parser still names the wrong size).
bool read_file(const Args& args, const char* usage, std::size_t size, std::string& bytes,
               int& status) {
    // On failure the message is already printed and status holds the exit code, so the caller just
    // returns it; on success status is left alone.
    const Args words = positional(args, {});
    if (words.size() != 1) {
        status = fail(usage);
        return false;
    }
    if (files::read_regular_prefix(words[0], bytes, size + 1) != files::read_status::ok) {
        status = fail("cannot read " + words[0]);
        return false;
    }
    return true;
}

int run_learn_dump(const Args& args) {
    std::string bytes;
    int status = 0;
    if (!read_file(args, "usage: engine learn-dump FILE", learn_file_bytes, bytes, status))
        return status;
    // This function owns the table, so it is freed both on the refusal path and at the end; a new
    // early return between them must free it too.
    auto* table = new learn_entry[learn_entry_count];
    unsigned char header[40];
    const std::string refusal = learn_parse(bytes, -1, table, header);
    // An empty refusal means the file was accepted; the header and the entries are used only after
    // this test.
    if (!refusal.empty()) {
        delete[] table;
        return fail(refusal);
    }
    // Printed as a character, not a number: a header byte holding the digit '7' shows as 7.
    std::printf("teai %c\n", header[5]);
    for (std::uint32_t i = 0; i < learn_entry_count; ++i) {
        const learn_entry& e = table[i];
        // Move number 0 marks an unused slot. The slot index is printed with each entry, so the
        // gaps left by skipped slots stay visible.
        if (e.move_no == 0) continue;
        std::printf("%u %08X %s %d %d %d %d %d\n", i, e.key, hand_text(e.hand).c_str(), e.value,
                    e.level, e.move_no, e.from, e.to);
    }
    delete[] table;
    return 0;
}

// Follows the same steps as run_learn_dump, with the book-hash size and parser; the parser also
// hands back the move limit through its last argument.
int run_bookhash_dump(const Args& args) {
    std::string bytes;
    int status = 0;
    if (!read_file(args, "usage: engine bookhash-dump FILE", book_hash_file_bytes, bytes, status))
        return status;
    auto* table = new book_hash_entry[book_hash_entry_count];
    int limit = 0;
    const std::string refusal = book_hash_parse(bytes, table, limit);
    if (!refusal.empty()) {
        delete[] table;
        return fail(refusal);
    }
    std::printf("limit %d\n", limit);
    for (std::uint32_t i = 0; i < book_hash_entry_count; ++i) {
        const book_hash_entry& e = table[i];
        // Here a used field marks a filled slot, where the learning table goes by the move number.
        if (e.used == 0) continue;
        std::printf("%u %08X %s %d %d %d\n", i, e.key, hand_text(e.hand).c_str(), e.value, e.from,
                    e.to);
    }
    delete[] table;
    return 0;
}

// The four subcommands of this file are matched first, so one registered elsewhere under the same
// name would not be reached. Each gets the arguments after its own name.
int run_engine(const Args& args) {
    if (args.empty()) return fail("usage: engine state|learn-clear|learn-dump|bookhash-dump ...");
    const std::string sub = args[0];
    const Args rest(args.begin() + 1, args.end());
    if (sub == "state") return run_state(rest);
    if (sub == "learn-clear") return run_learn_clear(rest);
    if (sub == "learn-dump") return run_learn_dump(rest);
    if (sub == "bookhash-dump") return run_bookhash_dump(rest);
    // Registered subcommands are tried in list order and the first match runs; its return value
    // becomes the exit status.
    for (const engine_subcommand& other : engine_subcommands())
        if (sub == other.name) return other.run(rest);
    return fail("unknown engine subcommand: " + sub);
}

}  // namespace

// Describes only the four subcommands handled directly in run_engine; the registered ones bring
// their own usage text with QUENDO_ENGINE_SUBCOMMAND.
QUENDO_CLI_COMMAND(
    "engine",
    "  engine state [--teai N | --file FILE] [--moves M1,M2,...] [--stage S]\n"
    "      prints the game stage of the position, the value set in use (S overrides it),\n"
    "      one line per piece code: base value, capture value, promotion gain; then the\n"
    "      position key (stored word, index word)\n"
    "  engine learn-clear TEAI DIR\n"
    "      writes an empty learning file of handicap TEAI (0-9) into DIR and prints its path\n"
    "  engine learn-dump FILE\n"
    "      prints the used entries of a learning file: slot, key, hand, value, level,\n"
    "      move number, from, to; or why the file is refused\n"
    "  engine bookhash-dump FILE\n"
    "      prints the move limit and the used entries of a book-hash file: slot, key, hand,\n"
    "      value, from, to; or why the file is refused",
    run_engine);

}  // namespace quendo::cli
