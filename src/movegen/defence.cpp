// The defence generator. Not written yet: it empties the list and proposes nothing.
#include "movegen/defence.h"

#include "position/movlist.h"

namespace quendo {

defence_context_t defence_context;

int gen_defence(int) {
    cur_movlist().count = 0;
    return 0;
}

}  // namespace quendo
