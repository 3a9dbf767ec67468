// quendo-cli analyse: the game analysis of a record file, run headless with the settings of
// the analysis dialog given as options. The finding dialog is not shown (the run never stops
// at a finding); the report is written as the program writes it and printed to stdout.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis/analysis.h"
#include "command.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "position/board_tables.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "program/shell_state.h"
#include "real_clock.h"
#include "record/file_commands.h"
#include "record/kifu_tree.h"
#include "record/record_files.h"
#include "search/engine_flags.h"
#include "settings/settings.h"

namespace quendo::cli {

namespace {

int number_option(const Args& args, const std::string& name, int fallback, int low, int high) {
    const std::string text = option_value(args, name, "");
    if (text.empty()) return fallback;
    std::size_t used = 0;
    const int value = std::stoi(text, &used);
    if (used != text.size() || value < low || value > high)
        throw std::invalid_argument(name + " takes a number from " + std::to_string(low) + " to " +
                                    std::to_string(high));
    return value;
}

// The user's data folder, as the program keeps it: $XDG_CONFIG_HOME/VELMORA/Quendo7/ (by
// default under ~/.config, the home taken from the password database when HOME is not set).
// The engine's learning file belongs there, never in the folder the driver happens to run in.
// Empty when the user has no home.
std::string user_data_folder() {
    const std::string config = files::config_folder();
    return config.empty() ? std::string() : config + "/VELMORA/Quendo7/";
}

int run_analyse(const Args& args) {
    const Args rest = positional(args, {"--from", "--to", "--level", "--side", "--items",
                                        "--seconds", "--mate-seconds", "--book", "--report"});
    if (rest.size() != 1)
        return fail(
            "usage: analyse FILE [--from N --to M] [--level L] [--deterministic] "
            "[--report OUT]");
    init_board_tables();
    engine_init();
    learn_folder = user_data_folder();
    if (learn_folder.empty())
        return fail(
            "学習ファイルの場所が決まりません。HOME も XDG_CONFIG_HOME もなく、"
            "ユーザー情報にもホームフォルダがありません。");
    if (!files::make_directories(learn_folder)) return fail("cannot make " + learn_folder);
    kifu_alloc_pool();
    const std::string& path = rest[0];
    if (const int r = kifu_read_any(path); r != 0) return fail(kifu_read_message(r, path));
    set_current_file_name(path);

    const int length = kifu_length_moves();
    analysis_run_options o;
    o.start_move = number_option(args, "--from", 1, 1, 9999);
    o.end_move = number_option(args, "--to", length, 1, 9999);
    o.detection_level = number_option(args, "--level", 30, 0, 100);
    o.side = number_option(args, "--side", 0, 0, 2);
    o.items = number_option(args, "--items", 7, 0, 7);
    o.engine_seconds = number_option(args, "--seconds", 20, 1, 180);
    o.mate_seconds = number_option(args, "--mate-seconds", 2, 1, 180);
    o.stop_at_finding = 0;
    o.report_path = option_value(args, "--report", "");
    // The book of the record's handicap: --book, else the shipped book of the resources.
    const std::string book = option_value(args, "--book", "");
    if (teai < teai_other) {
        std::string& entry = book_file_table[static_cast<std::size_t>(teai)];
        if (!book.empty())
            entry = book;
        else if (!entry.empty() && entry.front() != '/')
            entry = std::string(QUENDO_BUILD_RESOURCE_DIR) + "/" + entry;
    }
    if (has_flag(args, "--deterministic"))
        analysis_engine_hook = [](int side, int) { return analysis_fixed_engine(side); };
    use_real_clock();

    const int r = analyze_record(o);
    analysis_engine_hook = nullptr;
    if (r == analysis_no_book || r == analysis_no_report) return 1;
    std::string bytes;
    if (!files::read_all(analysis_last_report, bytes)) return fail("cannot read the report");
    std::printf("%s", codec::crlf_to_lf(codec::from_cp932(bytes)).c_str());
    std::fprintf(stderr, "report: %s\n", analysis_last_report.c_str());
    return r == analysis_stopped ? 3 : 0;
}

}  // namespace

QUENDO_CLI_COMMAND(
    "analyse",
    "  analyse FILE [--from N --to M] [--level L] [--side 0|1|2] [--items BITS]\n"
    "          [--seconds S] [--mate-seconds S] [--book FILE] [--deterministic]\n"
    "          [--report OUT]\n"
    "      the game analysis of moves N..M of the record's main line (default: all)\n"
    "      against the book, the mate search and the engine; the report goes to\n"
    "      OUT (default: beside the record) and is printed. --deterministic\n"
    "      replaces the timed search by a fixed material count; the engine's\n"
    "      learning file is kept in $XDG_CONFIG_HOME/VELMORA/Quendo7/",
    run_analyse);

}  // namespace quendo::cli
