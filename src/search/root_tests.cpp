#include "search/root_tests.h"

// Placeholders: the root tests are being built; each answers "nothing found" for now.

namespace quendo {

int evasion_filter_ran = 0;

int mate_search_root(int, int, int, int) {
    return 0;
}
int is_futile_check(int, int, int) {
    return 0;
}
int evasion_mate_filter(int, int, int) {
    return 0;
}
void threat_defence_list(int, int, int) {}
int brinkmate_root(int, int, int, int, const saved_checks_t&) {
    return 0;
}
int threat_possible(int) {
    return 1;
}
int safe_capture_move(int, int, int) {
    return 0;
}

}  // namespace quendo
