// Fuzzes the clipboard paste and merge: the input is the clipboard's text. Paste either reads
// a record or leaves the one before it whole; merge only adds to the record it started from.
// Any crash, sanitizer report or broken invariant is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/codec.h"
#include "platform/headless/recording_backend.h"
#include "position/board_tables.h"
#include "position/position_stack.h"
#include "position/snapshot.h"
#include "program/shell_state.h"
#include "record/clipboard_import.h"
#include "record/kif_reader.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/record_dump.h"
#include "settings/settings.h"

namespace {

quendo::platform::RecordingBackend& backend() {
    static quendo::platform::RecordingBackend b;
    return b;
}

// A small record to paste over and merge into.
constexpr std::string_view kBase =
    "手合割：平手\n"
    "   1 ７六歩(77)   ( 0:01/00:00:01)\n"
    "   2 ３四歩(33)   ( 0:01/00:00:01)\n";

// The main line's moves without their times: a merge may take the pasted times for the moves
// both records share.
std::string main_line_moves() {
    const std::string line = quendo::record_main_line_csa();
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line.compare(i, 2, ",T") == 0) {
            i += 2;
            while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
            --i;
            continue;
        }
        out += line[i];
    }
    return out;
}

// Steps to the end of the main line and back: the position must come back to the start.
void walk() {
    using namespace quendo;
    kifu_modosu_to(0);
    for (int guard = 0; guard < 3000 && kifu_susumeru() == 0; ++guard) {
    }
    kifu_modosu_to(0);
    if (cur_move_no != 0 || kifu_current != kifu_start_node()) std::abort();
    for (int s = 11; s <= 99; ++s)
        if (s % 10 && ply_board[0][s] != start_position.board[s]) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quendo;
    static const bool ready = [] {
        platform::set_backend(&backend());
        init_board_tables();
        kifu_alloc_pool_sized(2000);
        app_mode = shell_mode::normal;
        save_confirm = 0;
        on_load_display = 1;  // paste then goes to the last move, which walks the record
        return true;
    }();
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);

    kifu_read_text(codec::to_cp932(kBase));
    const std::string base = record_dump();
    backend().set_clipboard(text);
    const int pasted = paste_record_from_clipboard(static_cast<int>(size % 2));
    // Text that holds no record leaves the record before it as it was.
    if (pasted == 0 && record_dump() != base) std::abort();
    walk();

    kifu_read_text(codec::to_cp932(kBase));
    backend().set_clipboard(text);
    // A refused merge keeps the record; an accepted one keeps its main line (pasted moves
    // past its end may lengthen it).
    const std::string main_line = main_line_moves();
    const int merged = merge_record_from_clipboard();
    if (merged == 0 && record_dump() != base) std::abort();
    if (merged == 1 && main_line_moves().rfind(main_line, 0) != 0) {
        std::fprintf(stderr, "BEFORE:\n%s\nAFTER:\n%s\n", main_line.c_str(),
                     main_line_moves().c_str());
        std::abort();
    }
    walk();

    backend().clear();
    return 0;
}
