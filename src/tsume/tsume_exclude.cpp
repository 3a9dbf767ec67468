#include "tsume/tsume_exclude.h"

#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/types.h"
#include "settings/settings.h"
#include "tsume/tsume_state.h"

namespace quendo {

namespace {

bool same_target(int a, int b) {
    return yozume_promo_free ? target_of(a) == target_of(b) : a == b;
}

// The dropped piece of the kind lies on the same line from the defending king as the
// excluded drop: the two drops differ only by how far from the king they stand.
bool same_line_from_king(int kind, int a, int b) {
    if (kind != kind_lance && kind != kind_bishop && kind != kind_rook) return false;
    refresh_cur_pointers();
    const int king = cur_piece_list[king_slot(tsume_defender)];
    if (!is_board_square(king)) return false;
    const int sa = step_between(king, target_of(a));
    return sa != no_step && sa == step_between(king, target_of(b));
}

}  // namespace

int tsume_excluded_match(int from, int to, int kind) {
    const bool drop = is_drop_from(from);
    const int pairs =
        yozume_check_all ? yozume_excluded_count : (yozume_excluded_count > 0 ? 1 : 0);
    for (int i = 0; i < pairs; ++i) {
        const tsume_excluded_move& e = yozume_excluded[i];
        if (e.from >= 11) {
            if (!drop && e.from == from && same_target(e.to, to)) return 1;
            continue;
        }
        if (!drop || e.from != kind) continue;
        if (same_target(e.to, to)) return 1;
        if (yozume_drop_free && same_line_from_king(kind, e.to, to)) return 1;
    }
    return 0;
}

int tsume_root_only_match(int from, int to, int kind) {
    if (tsume_root_only_from >= 11) return from == tsume_root_only_from && to == tsume_root_only_to;
    const bool kind_matches =
        from == tsume_root_only_from || (is_drop_from(from) && kind == tsume_root_only_from);
    return kind_matches && to == tsume_root_only_to;
}

}  // namespace quendo
