// Fuzzes the record readers from memory: the KIF/KI2 reader and the CSA reader on the same
// bytes, then writing what was read and stepping along it. Any crash, sanitizer report or
// broken invariant (ply 0 not at the record's start after reading) is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/headless/recording_backend.h"
#include "position/board_tables.h"
#include "position/position_stack.h"
#include "position/snapshot.h"
#include "record/csa_reader.h"
#include "record/kif_reader.h"
#include "record/kif_writer.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/record_dump.h"
#include "settings/settings.h"

namespace {

quendo::platform::RecordingBackend& backend() {
    static quendo::platform::RecordingBackend b;
    return b;
}

void check_at_start() {
    using namespace quendo;
    if (cur_move_no != 0 || kifu_current != kifu_start_node()) std::abort();
    for (int s = 11; s <= 99; ++s)
        if (s % 10 && ply_board[0][s] != start_position.board[s]) std::abort();
}

// Steps to the end of the main line and back: the position must come back to the start.
void walk() {
    using namespace quendo;
    for (int guard = 0; guard < 3000 && kifu_susumeru() == 0; ++guard) {
    }
    kifu_modosu_to(0);
    check_at_start();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quendo;
    static const bool ready = [] {
        platform::set_backend(&backend());
        init_board_tables();
        kifu_alloc_pool_sized(2000);
        return true;
    }();
    (void)ready;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    int first = kifu_read_text(bytes);
    check_at_start();
    const std::string dump = record_dump();
    std::string kif = kifu_kif_text("fuzz.kif");
    ki2_halfwidth = size % 2;  // both KI2 forms, chosen by the input
    std::string ki2 = kifu_ki2_text();
    walk();
    // What was read and written reads back as the same record (a record read with an error
    // keeps what came before it, and that part must survive too).
    if (kifu_read_text(kifu_file_bytes(kif)) != 0 && first != -2) std::abort();
    check_at_start();
    // Bytes that are no CP932 text come back as a replacement character, which the writer
    // cannot give back; the comparison holds for records of valid text.
    const bool valid_text = dump.find("\xEF\xBF\xBD") == std::string::npos;
    if (valid_text && record_dump() != dump) {
        std::fprintf(stderr, "FIRST:\n%s\nAGAIN:\n%s\nKIF:\n%s\n", dump.c_str(),
                     record_dump().c_str(), kif.c_str());
        std::abort();
    }
    kifu_read_text(kifu_file_bytes(ki2));
    check_at_start();

    kifu_read_csa_text(bytes);
    check_at_start();
    walk();

    backend().clear();
    return 0;
}
