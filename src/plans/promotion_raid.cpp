// Promoting pawn pushes and raids on golds and silvers by big pieces.
// Not written yet: it adds nothing until it is.
#include "plans/threat_answers.h"

#include "position/movlist.h"

namespace quendo {

int gen_promotion_push_and_raid(int) {
    return cur_movlist().count;
}

}  // namespace quendo
