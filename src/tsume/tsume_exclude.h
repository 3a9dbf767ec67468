// The root-move tests every mate method uses: the alternative-mate check's list of excluded
// root moves, and the single root move the game analysis wants tested.
#pragma once

namespace quendo {

// The move (from: a board square, or a hand slot for a drop of `kind`; to with the promote
// bit) matches an entry of yozume_excluded: the first entry only unless yozume_check_all.
// With yozume_promo_free the promotion is ignored; with yozume_drop_free a lance, bishop or
// rook drop also matches an entry of that kind on the same line from the defending king.
int tsume_excluded_match(int from, int to, int kind);
// The move is the root-only move of the game analysis (a stored kind below 11 matches a drop
// of that kind onto the same square).
int tsume_root_only_match(int from, int to, int kind);

}  // namespace quendo
