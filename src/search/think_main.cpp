// The think main: levels and time, the root decisions, the preliminary iterations and the
// final root search.
#include "search/think.h"

namespace quendo {

int think_main(int side, int random_mode, int seconds, move_pair& think_result, int main_minutes) {
    (void)side;
    (void)random_mode;
    (void)seconds;
    (void)main_minutes;
    think_result = {};
    return think_resigns;
}

}  // namespace quendo
