// The engine corpus as the engine benchmarks run over it: each position set up with its
// attack maps built, kept when the benchmark's filter holds for it.
#pragma once

#include <string>
#include <vector>

#include "position/attack_maps.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "support/board_text.h"

namespace quendo::bench {

template <typename Keep>
std::vector<std::string> corpus_nodes(Keep keep) {
    std::vector<std::string> out;
    for (const std::string& sfen :
         test::read_corpus(std::string(QUENDO_SOURCE_DIR) + "/tests/data/engine/corpus.txt")) {
        test::set_sfen(sfen);
        build_attack_maps();
        if (keep()) out.push_back(sfen);
    }
    return out;
}

// Corpus positions whose side to move is not in check: the generators serve quiet nodes.
inline const std::vector<std::string>& quiet_corpus_nodes() {
    static const std::vector<std::string> list = corpus_nodes([] { return !is_in_check(teban); });
    return list;
}

}  // namespace quendo::bench
