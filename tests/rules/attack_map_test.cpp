// Attack primitives, attack maps and pin lists: properties on play-out positions, the x-ray
// and pin fixtures, and the limits on broken positions.
#include <gtest/gtest.h>

#include <set>

#include "movegen/attack_moves.h"
#include "movegen/evasions.h"
#include "movegen/material_tests.h"
#include "position/attack_map_origin.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/check_escape.h"
#include "position/movlist.h"
#include "rules_fixture.h"
#include "search/node_ply_scope.h"

namespace quendo::test {
namespace {

std::set<int> entries(const attack_table& map, int square, int index) {
    std::set<int> out;
    for (int i = 0; i < map.count(square, index); ++i) out.insert(map.attacker(square, index, i));
    return out;
}

std::vector<int> list_of(const attack_table& map, int square, int index) {
    std::vector<int> out;
    for (int i = 0; i < map.count(square, index); ++i)
        out.push_back(map.attacker(square, index, i));
    return out;
}

class AttackMaps : public RulesTest {};

TEST_F(AttackMaps, AgreeWithAttackersOfOnPlayoutPositions) {
    const auto positions = playout_positions(8, 120, 17);
    int pinned_seen = 0, xray_seen = 0;
    for (const auto& p : positions) {
        load_playout(p);
        build_attack_maps();
        for (int t = 11; t <= 99; ++t) {
            if (!is_board_square(t)) continue;
            for (int side : {sente, gote}) {
                const int index = side_index(side);
                sq_list direct;
                attackers_of(t, side, sq_list_capacity, direct);
                std::set<int> all(direct.square, direct.square + direct.count);
                ASSERT_EQ(entries(attack_map.full, t, index), all) << "square " << t;
                std::set<int> unpinned;
                for (int a : all)
                    if (!pinned_off_line(pin_list[index], a, t)) unpinned.insert(a);
                ASSERT_EQ(entries(attack_map.free, t, index), unpinned) << "square " << t;
                ASSERT_EQ(is_attacked(t, side), direct.count > 0) << "square " << t;
                ASSERT_LE(attack_map.full.count(t, index), attack_list_capacity);
                pinned_seen += unpinned.size() < all.size();
                xray_seen += attack_map.full.count(t, index) > static_cast<int>(all.size());
            }
        }
    }
    EXPECT_GT(pinned_seen, 10);
    EXPECT_GT(xray_seen, 100);
}

TEST_F(AttackMaps, SliderBehindOwnSliderRecordsTheFrontPieceTwice) {
    // Gote rook on 81, gote lance on 82 in front of it (the lance slides the same way).
    ASSERT_TRUE(set_position({{81, "r"}, {82, "l"}, {41, "k"}, {49, "K"}, {87, "P"}}));
    build_attack_maps();
    for (int s = 83; s <= 87; ++s)
        EXPECT_EQ(list_of(attack_map.full, s, 0), (std::vector<int>{82, 82})) << s;
    EXPECT_EQ(attack_map.full.count(88, 0), 0);
    EXPECT_EQ(list_of(attack_map.full, 82, 0), (std::vector<int>{81}));

    // Rook on 85 behind a lance on 84 that faces away: nothing passes the lance.
    ASSERT_TRUE(set_position({{85, "r"}, {84, "l"}, {41, "k"}, {49, "K"}}));
    build_attack_maps();
    EXPECT_EQ(list_of(attack_map.full, 84, 0), (std::vector<int>{85}));
    EXPECT_EQ(attack_map.full.count(83, 0), 0);
}

TEST_F(AttackMaps, RookBehindGoldReachesOneSquareBeyondUnderTheGold) {
    ASSERT_TRUE(set_position({{28, "R"}, {27, "G"}, {59, "K"}, {51, "k"}}));
    build_attack_maps();
    EXPECT_EQ(list_of(attack_map.full, 26, 1), (std::vector<int>{27, 27}));
    EXPECT_EQ(attack_map.full.count(25, 1), 0);
    EXPECT_EQ(list_of(attack_map.free, 26, 1), (std::vector<int>{27, 27}));
}

TEST_F(AttackMaps, PinnedPiecesKeepOnlyTheirLineInTheFreeMap) {
    // Silver on 48 pinned by a bishop on 26 against the king on 59.
    ASSERT_TRUE(set_position({{59, "K"}, {48, "S"}, {26, "b"}, {51, "k"}}));
    build_attack_maps();
    ASSERT_EQ(pin_list[1].count, 1);
    EXPECT_EQ(pin_list[1].entry[0].square, 48);
    EXPECT_EQ(pin_list[1].entry[0].step, 11);
    EXPECT_EQ(pin_list[1].entry[0].pinner, 26);
    EXPECT_TRUE(entries(attack_map.free, 37, 1).count(48));  // along the line
    for (int off : {47, 57, 39}) {
        EXPECT_TRUE(entries(attack_map.full, off, 1).count(48)) << off;
        EXPECT_FALSE(entries(attack_map.free, off, 1).count(48)) << off;
    }
    // Knight on 58 pinned by a rook on 52: its jumps are in the full map only.
    ASSERT_TRUE(set_position({{59, "K"}, {58, "N"}, {52, "r"}, {41, "k"}}));
    build_attack_maps();
    for (int jump : {66, 46}) {
        EXPECT_TRUE(entries(attack_map.full, jump, 1).count(58)) << jump;
        EXPECT_FALSE(entries(attack_map.free, jump, 1).count(58)) << jump;
    }
    // A lance pins only from straight ahead of the king; the slider pinned off its line
    // keeps no free entries past its first square either.
    ASSERT_TRUE(set_position({{51, "k"}, {52, "r"}, {57, "L"}, {59, "K"}, {33, "B"}, {42, "s"}}));
    build_pin_lists();
    ASSERT_EQ(pin_list[0].count, 2);
    build_attack_maps();
    EXPECT_TRUE(entries(attack_map.free, 56, 0).count(52));  // the rook along the file
    EXPECT_FALSE(entries(attack_map.free, 62, 0).count(52));
    EXPECT_TRUE(entries(attack_map.full, 72, 0).count(52));
}

// The valid entries of both maps and both pin lists (stale entries past a count may differ).
std::vector<int> map_contents() {
    std::vector<int> out;
    for (const attack_table* map : {&attack_map.full, &attack_map.free})
        for (int t = 0; t < 100; ++t)
            for (int index : {0, 1}) {
                out.push_back(-1);
                const auto list = list_of(*map, t, index);
                out.insert(out.end(), list.begin(), list.end());
            }
    for (const pin_list_t& pins : pin_list)
        for (int i = 0; i < pins.count; ++i)
            out.insert(out.end(),
                       {-2, pins.entry[i].square, pins.entry[i].step, pins.entry[i].pinner});
    return out;
}

std::vector<int> fresh_maps() {
    forget_attack_map_origin();
    build_attack_maps();
    return map_contents();
}

// build_attack_maps keeps the maps when the board and piece list are those of its last build.
// Whatever else wrote the maps in between must make it build again: a build of one map, a
// scope putting back saved maps, a piece moved in place.
TEST_F(AttackMaps, RepeatedBuildsGiveTheMapsOfTheCurrentPosition) {
    const auto positions = playout_positions(3, 60, 29);
    for (std::size_t i = 1; i < positions.size(); ++i) {
        const auto& before = positions[i - 1];
        const auto& here = positions[i];
        load_playout(here);
        const auto expected = fresh_maps();
        load_playout(before);
        const auto expected_before = fresh_maps();

        load_playout(here);
        build_attack_maps();
        ASSERT_EQ(map_contents(), expected) << "position " << i;
        build_attack_maps();
        ASSERT_EQ(map_contents(), expected) << "position " << i << ", built twice";

        for (auto one_map : {build_attack_map_raw, build_attack_map_free}) {
            load_playout(before);
            one_map();
            load_playout(here);
            build_attack_maps();
            ASSERT_EQ(map_contents(), expected) << "position " << i << ", after one map";
        }

        // Maps put back by a scope describe the position it found, not the last build.
        load_playout(before);
        build_attack_maps();
        {
            node_ply_scope scope;
            load_playout(here);
            build_attack_maps();
        }
        EXPECT_EQ(map_contents(), expected_before) << "position " << i;
        load_playout(here);
        build_attack_maps();
        ASSERT_EQ(map_contents(), expected) << "position " << i << ", after a scope";

        // A piece moved in place on the same ply.
        for (int s = 11; s <= 99; ++s) {
            const int code = cur_board[s];
            if (!is_piece(code) || owner_of(code) != teban || is_king(code)) continue;
            sq_list targets;
            if (move_targets(s, teban, targets) == 0) continue;
            const int to = targets.square[0];
            const int captured = cur_board[to];
            make_move(move_word(s, to));
            build_attack_maps();
            const auto moved = map_contents();
            ASSERT_EQ(moved, fresh_maps()) << "position " << i << ", move " << s << to;
            unmake_move(s, to, code, captured);
            build_attack_maps();
            ASSERT_EQ(map_contents(), expected) << "position " << i << ", unmade " << s << to;
            break;
        }
    }
}

// Which enemy piece pins along a line from the king: rook and dragon on files and ranks,
// bishop and horse on diagonals, and a lance only from straight ahead of the king, since it
// moves forward only (rank - 1 is ahead of sente's king, rank + 1 of gote's).
bool pins_along(int kind, int step, bool sente_king) {
    const bool straight = step == 1 || step == -1 || step == 10 || step == -10;
    if (kind == kind_rook || kind == kind_dragon) return straight;
    if (kind == kind_bishop || kind == kind_horse) return !straight;
    if (kind == kind_lance) return step == (sente_king ? -1 : 1);
    return false;
}

// Every piece code two squares behind an own gold next to the king, on all eight lines, for
// both kings: the scan pins the gold exactly when the far piece is an enemy that pins along
// that line (an own piece, an enemy king or a non-slider never does).
TEST_F(AttackMaps, PinScanKnowsEachPinnerByLineAndSide) {
    for (const bool sente_king : {true, false}) {
        const int side = sente_king ? sente : gote;
        for (const int step : {-10, -11, -1, 9, 10, 11, 1, -9}) {
            for (int code = 1; code < 255; ++code) {
                const int kind = code & 0x0F;
                if ((code & 0x70) != 0 || kind == 0 || kind == 13) continue;
                std::uint8_t board[board_bytes] = {};
                for (int i = 0; i < 111; ++i)
                    if (!is_board_square(i)) board[i] = wall_code;
                board[55] = static_cast<std::uint8_t>(side | kind_king);
                board[55 + step] = static_cast<std::uint8_t>(side | kind_gold);
                board[55 + 3 * step] = static_cast<std::uint8_t>(code);
                pin_list_t pins;
                scan_pins_on(board, side, 55, pins);
                const bool want = owner_of(code) != side && pins_along(kind, step, sente_king);
                ASSERT_EQ(pins.count, want ? 1 : 0) << "king of " << (sente_king ? "sente" : "gote")
                                                    << ", step " << step << ", code " << code;
                if (want) {
                    EXPECT_EQ(pins.entry[0].square, 55 + step);
                    EXPECT_EQ(pins.entry[0].step, step < 0 ? -step : step);
                    EXPECT_EQ(pins.entry[0].pinner, 55 + 3 * step);
                }
            }
        }
    }
}

// The scan that walks only the lines named by the lances, bishops and rooks of the piece list
// finds the pins of the scan of all eight lines, in the same order, for both kings.
TEST_F(AttackMaps, ListedPinScanAgreesWithTheScanOfAllLines) {
    const auto positions = playout_positions(12, 160, 41);
    int pins_seen = 0;
    for (const auto& p : positions) {
        load_playout(p);
        for (int side : {sente, gote}) {
            const int king = cur_piece_list[king_slot(side)];
            pin_list_t all, listed;
            scan_pins_on(cur_board, side, king, all);
            scan_pins_listed(cur_board, cur_piece_list, side, king, listed);
            ASSERT_EQ(listed.count, all.count) << "king on " << king;
            for (int i = 0; i < all.count; ++i) {
                EXPECT_EQ(listed.entry[i].square, all.entry[i].square) << "king on " << king;
                EXPECT_EQ(listed.entry[i].step, all.entry[i].step) << "king on " << king;
                EXPECT_EQ(listed.entry[i].pinner, all.entry[i].pinner) << "king on " << king;
            }
            pins_seen += all.count;
        }
    }
    EXPECT_GT(pins_seen, 20);
}

TEST_F(AttackMaps, MissingKingHasNoPinsAndNoAttacks) {
    ASSERT_TRUE(set_position({{59, "K"}, {58, "g"}, {57, "R"}, {13, "p"}}, "", gote));
    build_attack_maps();
    EXPECT_EQ(pin_list[0].count, 0);
    EXPECT_EQ(attack_map.full.count(14, 0), 1);  // the pawn
    EXPECT_EQ(count_kings(), 1);
}

// Pieces written straight into ply 0 (not a piece set the game can reach): 38 sliders on all
// eight lines through 55. Far more than 18 walks reach 55; the list stops at 18.
TEST_F(AttackMaps, ListsNeverExceedEighteenEntries) {
    ASSERT_TRUE(set_position({{12, "K"}, {98, "k"}}));
    std::uint8_t* board = ply_board[0];
    int slot = 1;
    auto put = [&](int s, int code) {
        board[s] = static_cast<std::uint8_t>(code);
        piece_list[0][slot] = static_cast<std::uint8_t>(s);
        slot_board[0][s] = static_cast<std::uint8_t>(slot);
        ++slot;
    };
    for (int step : {1, -1, 10, -10})
        for (int s = 55 + step; board[s] != wall_code && slot <= 38; s += step)
            if (board[s] == 0) put(s, sente | kind_dragon);
    for (int step : {9, -9, 11, -11})
        for (int s = 55 + step; board[s] != wall_code && slot <= 38; s += step)
            if (board[s] == 0) put(s, sente | kind_horse);
    ASSERT_GT(slot, 30);
    build_attack_maps();
    EXPECT_EQ(attack_map.full.count(55, 1), attack_list_capacity);
    EXPECT_EQ(attack_map.free.count(55, 1), attack_list_capacity);
}

// Knights on their dead last ranks (a loaded, impossible position): jumps that would leave
// the board or wrap round its edge are walls, never read or written outside the maps.
TEST_F(AttackMaps, KnightsOnDeadSquaresStayOnTheBoard) {
    ASSERT_TRUE(set_position({{19, "n"}, {99, "n"}, {11, "N"}, {91, "N"}, {55, "K"}, {53, "k"}}, "",
                             sente));
    build_attack_maps();
    for (int wrap : {31, 11, 91})
        EXPECT_FALSE(entries(attack_map.full, wrap, 0).count(19) ||
                     entries(attack_map.full, wrap, 0).count(99))
            << wrap;
    for (int wrap : {19, 99, 79})
        EXPECT_FALSE(entries(attack_map.full, wrap, 1).count(11) ||
                     entries(attack_map.full, wrap, 1).count(91))
            << wrap;
    EXPECT_EQ(is_attacked(31, gote), 0);
    EXPECT_EQ(is_attacked(99, sente), 0);
    sq_list targets;
    for (int s : {19, 99, 11, 91}) EXPECT_EQ(piece_targets(s, targets), 0) << s;
    // The wrapped jumps, one onto an enemy knight, are not moves.
    EXPECT_EQ(check_move(91, 99 | promote_flag, sente), move_unreachable);
    EXPECT_EQ(check_move(91, 79 | promote_flag, sente), move_unreachable);
    EXPECT_EQ(check_move(19, 31 | promote_flag, gote), move_unreachable);
    EXPECT_EQ(check_move(19, 11 | promote_flag, gote), move_unreachable);
    // Nor can a knight there reach those squares on an empty board.
    EXPECT_EQ(piece_can_reach(kind_knight, 19, 31), 0);
    EXPECT_EQ(piece_can_reach(sente | kind_knight, 91, 79), 0);
    EXPECT_EQ(piece_can_reach(kind_knight, 17, 29), 1);
    // The generators and the exchange and threat tests walk the same jumps: on the same
    // knights, with gote's king checked by a rook, nothing reads past the board or the maps.
    ASSERT_TRUE(set_position(
        {{19, "n"}, {99, "n"}, {11, "N"}, {91, "N"}, {51, "K"}, {59, "k"}, {41, "r"}, {69, "R"}},
        "PLSG", gote));
    for (int side : {sente, gote}) {
        gen_evasions(side);
        can_escape_check(side);
        build_attack_maps();
        for (int square = 0; square < 128; ++square) {
            gen_attack_moves(square, side, 0);
            cur_movlist().count = 0;
            add_gaining_moves_to(square, side, 10, -100, 20);
            add_safe_drop(side, square, 5);
        }
    }
    build_attack_maps();
    for (int a : {19, 99, 11, 91})
        for (int b = 0; b < 256; ++b) {
            EXPECT_GE(threat_value(a, b), 0);
            exchange_gain(a, b);
            is_safe_move(a, b);
        }
}

TEST_F(AttackMaps, PrimitivesEdgeCases) {
    // A gote lance two squares behind an empty square attacks it; not through a piece.
    ASSERT_TRUE(set_position({{51, "l"}, {59, "K"}, {11, "k"}}));
    EXPECT_EQ(is_attacked(53, gote), 1);
    ASSERT_TRUE(set_position({{51, "l"}, {52, "P"}, {59, "K"}, {11, "k"}}));
    EXPECT_EQ(is_attacked(53, gote), 0);
    // attackers_of with limit 1 on a square a pawn and a rook attack returns the pawn.
    ASSERT_TRUE(set_position({{57, "P"}, {86, "R"}, {59, "K"}, {11, "k"}}));
    sq_list out;
    EXPECT_EQ(attackers_of(56, sente, 1, out), 1);
    EXPECT_EQ(out.square[0], 57);
    EXPECT_EQ(attackers_of(56, sente, 10, out), 2);
    // A rook boxed in by its own pieces has no targets.
    ASSERT_TRUE(set_position(
        {{82, "r"}, {81, "n"}, {83, "p"}, {72, "g"}, {92, "l"}, {59, "K"}, {51, "k"}}));
    EXPECT_EQ(move_targets(82, gote, out), 0);
    // ray_vertical lists only the enemy neighbour when the other is an own piece.
    ASSERT_TRUE(set_position({{55, "R"}, {56, "P"}, {54, "p"}, {59, "K"}, {51, "k"}}));
    EXPECT_EQ(ray_vertical(55, sente, out), 1);
    EXPECT_EQ(out.square[0], 54);
    // piece_can_reach of a gote knight from 21; piece_can_reach_clear of a sente rook.
    EXPECT_EQ(piece_can_reach(kind_knight, 21, 13), 1);
    EXPECT_EQ(piece_can_reach(kind_knight, 21, 33), 1);
    EXPECT_EQ(piece_can_reach(kind_knight, 21, 41), 0);
    ASSERT_TRUE(set_position({{28, "R"}, {59, "K"}, {51, "k"}}));
    EXPECT_EQ(piece_can_reach_clear(sente | kind_rook, 28, 22), 1);
    ASSERT_TRUE(set_position({{28, "R"}, {25, "p"}, {59, "K"}, {51, "k"}}));
    EXPECT_EQ(piece_can_reach_clear(sente | kind_rook, 28, 22), 0);
    EXPECT_EQ(piece_can_reach(sente | kind_rook, 28, 22 | promote_flag), 1);
    // piece_control lists own pieces and stops rays at them.
    ASSERT_TRUE(set_position({{55, "B"}, {44, "P"}, {66, "p"}, {59, "K"}, {51, "k"}}));
    EXPECT_EQ(piece_control(55, out), 2 + 4 + 4);  // 44, 66, 46..19, 64..91
    EXPECT_TRUE(out.contains(44));
    EXPECT_FALSE(out.contains(33));
    EXPECT_EQ(slider_reaches(sente | kind_horse, 55, 19), 1);
    EXPECT_EQ(slider_reaches(sente | kind_horse, 55, 56), 0);  // not along the bishop's lines
    EXPECT_EQ(rank_path_clear(13, 93), 1);
    EXPECT_EQ(rank_path_clear(15, 95), 0);  // the bishop on 55
    EXPECT_EQ(rank_path_clear(15, 56), 0);
}

}  // namespace
}  // namespace quendo::test
