#include "search/pattern_sequences.h"

#include "search/pattern_recognisers.h"

// Placeholder: the sequence table and its step are being built; nothing is proposed yet.

namespace quendo {

pattern_record pattern_table[pattern_count + 1];

void pattern_table_reset() {
    for (pattern_record& r : pattern_table) r = pattern_record{};
}

int pattern_sequence_moves(int) {
    return 0;
}

void pattern_activate(int, int) {}

int pattern_in_progress(int) {
    return 0;
}

bool pattern_recognise(int) {
    return false;
}

}  // namespace quendo
