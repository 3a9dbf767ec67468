// quendo-cli dump, convert and moves: records read by extension (KIF, KI2, CSA and board
// diagrams), printed in the canonical dump, written as KIF or KI2, or listed as CSA moves.
#include <cstdio>
#include <string>

#include "command.h"
#include "position/board_tables.h"
#include "position/position_stack.h"
#include "record/kif_writer.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/record_dump.h"
#include "record/record_files.h"
#include "record_file.h"
#include "settings/settings.h"

namespace quendo::cli {

namespace {

bool record_ready = false;

// The flag lets every reader call this first while the tables and the record pool are set up only
// once.
void init_record() {
    if (record_ready) return;
    init_board_tables();
    kifu_alloc_pool();
    record_ready = true;
}

// Reads the file; on failure prints the program's error text and returns false.
bool read_record(const std::string& path, std::string& error) {
    init_record();
    int r = kifu_read_any(path);
    if (r == 0) return true;
    // The reader gives only a number; the text the user sees is made from that number and the
    // path.
    error = kifu_read_message(r, path);
    return false;
}

int run_dump(const Args& args) {
    Args rest = positional(args, {});
    if (rest.size() != 1) return fail("usage: dump FILE");
    std::string error;
    if (!read_record(rest[0], error)) return fail(error);
    // Written with fputs, not as a printf format, because names and comments in a record may hold
    // a percent sign.
    std::fputs(record_dump().c_str(), stdout);
    return 0;
}

int run_convert(const Args& args) {
    Args rest = positional(args, {});
    if (rest.size() != 2) return fail("usage: convert IN OUT");
    std::string ext = file_extension(rest[1]);
    // Checked before IN is read, so an extension that cannot be written ends the command with no
    // file touched.
    if (ext != "kif" && ext != "ki2") return fail("OUT must end in .kif or .ki2");
    std::string error;
    if (!read_record(rest[0], error)) return fail(error);
    if (kifu_write_any(rest[1]) != 0)
        return fail("棋譜保存エラー(" + rest[1] + ")\n" + kifu_write_error);
    return 0;
}

int run_moves(const Args& args) {
    Args rest = positional(args, {});
    if (rest.size() != 1) return fail("usage: moves FILE");
    std::string error;
    if (!read_record(rest[0], error)) return fail(error);
    std::fputs(record_main_line_csa().c_str(), stdout);
    return 0;
}

}  // namespace

// Also called by the mate solver commands with a made-up argument list of "--file" and a path.
bool set_up_from_record_file(const Args& args, std::string& error) {
    std::string path = option_value(args, "--file", "");
    // A missing option and an empty value look the same here: the position is left as it was and
    // the call succeeds.
    if (path.empty()) return true;
    if (!read_record(path, error)) return false;
    // Step to the end of the main line: ply 0 then holds its last position.
    while (kifu_current && kifu_current->child && !kifu_current->child->is_result())
        if (kifu_susumeru() != 0) break;
    // The loop stops before a result node, at the last move, or at the first step that fails; in
    // that last case the position reached so far is kept and the call still succeeds. The pointers
    // are refreshed after cur_ply is written, as in set_up_position.
    cur_ply = 0;
    refresh_cur_pointers();
    return true;
}

QUENDO_CLI_COMMAND("dump",
                   "  dump FILE\n"
                   "      reads a KIF, KI2, CSA or board-diagram file (by extension) and prints\n"
                   "      the record in canonical form: header, names, handicap, start\n"
                   "      position, one line per node (move number, variation path, CSA move,\n"
                   "      seconds, comment, bookmark) and the result of the main line",
                   run_dump);
// Reading and writing share the one current record: read_record fills it and kifu_write_any, which
// gets only the path, writes it out. OUT may name KIF or KI2 whatever the type of IN.
QUENDO_CLI_COMMAND("convert",
                   "  convert IN OUT\n"
                   "      reads IN and writes OUT as KIF or KI2 by its extension, as Save As does\n"
                   "      (CP932, CR LF)",
                   run_convert);
// Prints the main line only, so variations that dump would show are left out.
QUENDO_CLI_COMMAND("moves",
                   "  moves FILE\n"
                   "      the main line as CSA move texts (,T seconds when the record has times),\n"
                   "      then the result word",
                   run_moves);

}  // namespace quendo::cli
