#include "search/attack_lookahead.h"

// Placeholders: the look-ahead is being built; it adds nothing yet.

namespace quendo {

int tseme(int, int) {
    return 0;
}
int tseme_movlist(int, int) {
    return 0;
}
int tseme_answers(int, int, int, int) {
    return 0;
}
int undoes_last_move(int, int) {
    return 0;
}

}  // namespace quendo
