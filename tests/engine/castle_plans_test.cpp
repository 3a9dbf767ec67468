// Castle plans: the compiled-in records against their data file, installation for each side
// with its adjustments, the choice of the plan by class and handicap, plan 1's hand-over to
// plan 10, the distance on worked positions, and its mirror and no-mutation properties.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "opening_fixture.h"
#include "plans/castle_plans.h"
#include "support/paths.h"

namespace quendo {
namespace {

// Reads the data file on its own terms (not through the generator script), so that a stale
// generated file or a hand edit of it shows.
void read_data_file(std::vector<std::vector<std::uint8_t>>& plans,
                    std::vector<std::vector<std::int8_t>>& classes) {
    std::ifstream in(test::source_dir() + "/data/engine/castle_plans.txt");
    ASSERT_TRUE(in) << "data/engine/castle_plans.txt";
    plans.assign(castle_plan_count, {});
    classes.assign(senkei_code_count, {});
    const std::regex entry_re(R"((\d+)→(\d+)(\*?))");
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        std::string cell;
        if (line.empty() || line[0] != '|') continue;
        std::getline(row, cell, '|');
        while (std::getline(row, cell, '|')) {
            const auto a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
            cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
        }
        if (!cells.empty() && cells.back().empty()) cells.pop_back();
        if (cells.empty() || cells[0].empty() ||
            !std::isdigit(static_cast<unsigned char>(cells[0][0])))
            continue;
        if (cells.size() == 2) {
            std::vector<std::uint8_t> record(castle_plan_bytes, 0);
            int j = 0;
            for (std::sregex_iterator it(cells[1].begin(), cells[1].end(), entry_re), end;
                 it != end; ++it, ++j) {
                record[castle_plan_slot_offset + j] = std::stoi((*it)[1]);
                record[castle_plan_target_offset + j] = std::stoi((*it)[2]);
                record[castle_plan_flag_offset + j] = (*it)[3].length() ? 1 : 0;
            }
            record[0] = static_cast<std::uint8_t>(j);
            plans.at(std::stoi(cells[0])) = record;
        } else if (cells.size() == 6) {
            for (int i : {0, 3}) {
                auto plan = [](const std::string& c) {
                    return static_cast<std::int8_t>(c == "none" ? -1 : std::stoi(c));
                };
                classes.at(std::stoi(cells[i])) = {plan(cells[i + 1]), 0, 0,
                                                   plan(cells[i + 2]), 0, 0};
            }
        }
    }
}

TEST(CastlePlans, CompiledTablesEqualTheDataFile) {
    std::vector<std::vector<std::uint8_t>> plans;
    std::vector<std::vector<std::int8_t>> classes;
    read_data_file(plans, classes);
    for (int p = 0; p < castle_plan_count; ++p) {
        ASSERT_EQ(plans[p].size(), std::size_t(castle_plan_bytes)) << "plan " << p;
        EXPECT_EQ(0, std::memcmp(plans[p].data(), castle_plan[p], castle_plan_bytes))
            << "plan " << p;
    }
    for (int c = 0; c < senkei_code_count; ++c) {
        ASSERT_EQ(classes[c].size(), 6u) << "class " << c;
        EXPECT_EQ(0, std::memcmp(classes[c].data(), senkei_castle_table[c], 6)) << "class " << c;
    }
    // Spot checks that the reading itself is right.
    EXPECT_EQ(castle_plan[0][0], 13);
    EXPECT_EQ(castle_plan[32][0], 16);
    EXPECT_EQ(castle_plan[4][castle_plan_target_offset + 2], 58);
    EXPECT_EQ(senkei_castle_table[23][0], 11);
    EXPECT_EQ(senkei_castle_table[23][3], 14);
    EXPECT_EQ(senkei_castle_table[5][0], -1);
}

TEST(CastlePlans, InstallationMirrorsForGoteWhoeverIsToMove) {
    test::reset_opening_state();
    for (int to_move : {sente, gote}) {
        test::opening_position("", to_move);
        for (int plan = 0; plan < castle_plan_count; ++plan) {
            if (plan == 4 || plan == 8 || plan == 14) continue;  // adjusted below
            ASSERT_EQ(install_castle_plan(sente, plan), castle_plan[plan][0]);
            ASSERT_EQ(install_castle_plan(gote, plan), castle_plan[plan][0]);
            const active_castle_plan_t &s = active_castle_plan[1], &g = active_castle_plan[0];
            for (int j = 0; j < s.count; ++j) {
                EXPECT_EQ(s.slot[j], castle_plan[plan][castle_plan_slot_offset + j]);
                EXPECT_EQ(g.slot[j], s.slot[j] + 1) << plan;
                EXPECT_EQ(g.target[j], 110 - s.target[j]) << plan;
                EXPECT_EQ(g.flag[j], s.flag[j]);
            }
        }
    }
    install_castle_plan(gote, 0);
    EXPECT_EQ(castle_plan_target(gote, 40), 32);  // the king's 78 becomes 32
    EXPECT_EQ(castle_plan_target(sente, 40), 0);  // sente has no plan yet
    EXPECT_EQ(install_castle_plan(gote, -1), 0);
    EXPECT_EQ(active_castle_plan[0].plan, 0);  // -1 installs nothing
}

TEST(CastlePlans, AdjustmentsWriteTheInstalledCopyOnly) {
    test::reset_opening_state();
    // Plan 4's 58 becomes 67 while the opponent holds no bishop.
    test::opening_position("");
    install_castle_plan(sente, 4);
    EXPECT_EQ(active_castle_plan[1].target[2], 67);
    EXPECT_EQ(castle_template[4][castle_plan_target_offset + 2], 58);
    int flag = -1;
    EXPECT_EQ(castle_plan_slot_target(sente, 31, &flag), 67);
    EXPECT_EQ(flag, 0);
    install_castle_plan(gote, 4);
    EXPECT_EQ(active_castle_plan[0].target[2], 43);
    // Gote holds sente's bishop: sente's plan keeps 58.
    test::opening_position("2288 8822");
    install_castle_plan(sente, 4);
    EXPECT_EQ(active_castle_plan[1].target[2], 58);
    castle_template[4][castle_plan_target_offset + 2] = 0;
    reset_castle_template();
    EXPECT_EQ(0, std::memcmp(castle_template, castle_plan, sizeof castle_template));

    struct adjust_case {
        const char* moves;
        int plan, entry, target;
    } cases[] = {
        {"", 8, 0, 98},      // gote's bishop on 22 keeps the king's 98
        {"2277", 8, 0, 88},  // no enemy bishop on 22, 33, 44
        {"2244", 8, 0, 98},
        {"6365 6766", 8, 1, 67},  // needs an own pawn on 67 too: none here
        {"6365", 8, 1, 68},
        {"", 14, 5, 67},
        {"1112 5111", 14, 5, 56},  // the enemy king in the corner
    };
    for (const adjust_case& c : cases) {
        test::opening_position(c.moves);
        install_castle_plan(sente, c.plan);
        EXPECT_EQ(active_castle_plan[1].target[c.entry], c.target) << c.moves;
    }
    // The adjusted target is what the slot look-up answers.
    test::opening_position("6365");
    install_castle_plan(sente, 8);
    EXPECT_EQ(castle_plan_target(sente, 31), 68);
}

TEST(CastlePlans, ChoiceByHandicapAndByClass) {
    struct handicap_case {
        int teai, sente_plan, gote_plan;
    } handicaps[] = {{2, 15, 15}, {3, 16, 30}, {4, 17, 30}, {5, 18, 29}, {6, 19, 19}, {7, 12, 12}};
    for (const handicap_case& h : handicaps) {
        test::reset_opening_state();
        test::opening_position("", gote, h.teai);
        current_senkei = 37;  // the class does not matter
        EXPECT_EQ(choose_castle_plan(sente), h.sente_plan) << h.teai;
        EXPECT_EQ(choose_castle_plan(gote), h.gote_plan) << h.teai;
        EXPECT_EQ(active_castle_plan[1].plan, h.sente_plan);
        EXPECT_EQ(castle_plan_slot_flag(sente, 39), -1);  // no flags in a handicap game
    }

    test::reset_opening_state();
    test::opening_position("");
    struct class_case {
        const char* moves;
        int senkei, side, plan;
    } classes[] = {
        {"", 2, sente, 2},           {"", 23, sente, 11},
        {"", 23, gote, 14},          {"", 3, sente, 4},
        {"2726 3927", 3, sente, 25}, {"8384 7183", 3, gote, 25},
        {"5756", 3, sente, 28},      {"3957", 3, sente, 28},
        {"", 16, sente, 0},          {"3736 3937", 16, sente, 26},
        {"7184", 17, gote, 26},      {"", 5, sente, -1},
    };
    for (const class_case& c : classes) {
        test::reset_opening_state();
        test::opening_position(c.moves);
        current_senkei = static_cast<std::uint8_t>(c.senkei);
        EXPECT_EQ(choose_castle_plan(c.side), c.plan) << c.moves << " class " << c.senkei;
        EXPECT_EQ(castle_plan_index[side_index(c.side)], c.plan);
        EXPECT_EQ(castle_plan_senkei, c.senkei);
    }
    // A class without a plan: every look-up answers none.
    EXPECT_EQ(castle_plan_target(sente, 39), 0);
    EXPECT_EQ(castle_plan_slot_target(sente, 39), 0);
    EXPECT_EQ(castle_plan_slot_flag(sente, 39), -1);
    EXPECT_EQ(castle_plan_distance(sente), 0);
    EXPECT_EQ(set_castle_plan_index(gote, 13), 1);
    EXPECT_EQ(castle_plan_index[0], 1);
    // Game stage 3 hides the plan from the generators.
    install_castle_plan(sente, 0);
    game_stage = 3;
    EXPECT_EQ(castle_plan_target(sente, 39), 0);
    EXPECT_EQ(castle_plan_slot_flag(sente, 29), -1);
    game_stage = 0;
    EXPECT_EQ(castle_plan_target(sente, 39), 78);
    EXPECT_EQ(castle_plan_slot_flag(sente, 29), 1);
}

TEST(CastlePlans, PlanOneGivesWayToPlanTenOnce) {
    test::reset_opening_state();
    current_senkei = 7;  // sente's plan 1
    test::opening_position("");
    EXPECT_EQ(choose_castle_plan(sente), 1);  // far from the castle: plan 1 kept
    EXPECT_FALSE(plan_one_settled);
    test::opening_position("2726 3927");  // the silver on 27 settles it
    EXPECT_EQ(choose_castle_plan(sente), 10);
    EXPECT_TRUE(plan_one_settled);
    test::opening_position("");  // the silver back home: still plan 10
    EXPECT_EQ(choose_castle_plan(sente), 10);
    EXPECT_EQ(active_castle_plan[1].plan, 10);
    reset_castle_plans();
    EXPECT_FALSE(plan_one_settled);
    EXPECT_EQ(choose_castle_plan(sente), -1);  // the reset class 0 for sente: no plan
}

TEST(CastlePlans, DistanceOnWorkedPositions) {
    struct distance_case {
        const char* what;
        const char* moves;
        int plan, side, to_move, book, expected;
    } cases[] = {
        // King 59-69 3, pawns 77-76 57-56 27-26 2 each, silver 79-77 4, golds 2 + 2,
        // silver 39-48 2, bishop 88-79 2: 21, so 11 for the side to move.
        {"plan 6 at the start", "", 6, sente, sente, 1, 11},
        {"plan 6 for the other side", "", 6, gote, sente, 1, -11},
        // King 59-28 9, silver 39-38 2, gold 69-58 2, bishop 1, silver 79-67 4, pawns 17-15 4
        // and 67-66 2: 24; the rook on 28 adds 5 (file below 5) and 10 (right of the king).
        {"plan 1, rook at home", "", 1, sente, sente, 1, 29},
        {"plan 1, rook on 78", "2878", 1, sente, sente, 1, 14},
        {"plan 1, rook on 78, choice 9", "2878", 1, sente, sente, 9, 12},
        {"plan 1, rook on 68, choice 8", "2868", 1, sente, sente, 8, 12},
        {"plan 1, rook on 68, choice 9", "2868", 1, sente, sente, 9, 14},
        // Yagura plan 2 with the king on 77: 7 for the king instead of 5L.
        {"plan 2, king on 77", "7776 5977", 2, sente, sente, 1, 28},
        {"plan 2, king on 78", "7776 5978", 2, sente, sente, 1, 26},
        // Plan 13's silver to 88 from 78 counts 5, gote's to 22 from 32 counts 10.
        {"plan 13, silver on 78", "7978", 13, sente, sente, 1, 41},
        {"plan 13, silver on 32 for gote", "3132", 13, gote, gote, 1, 46},
        {"plan 2, king on 33 for gote", "3334 5133", 2, gote, gote, 1, 28},
    };
    for (const distance_case& c : cases) {
        test::reset_opening_state();
        book_choice = {c.book, c.book};
        test::opening_position(c.moves, c.to_move);
        install_castle_plan(c.side, c.plan);
        EXPECT_EQ(castle_plan_distance(c.side), c.expected) << c.what;
    }
}

// The side's plan measured on a position and on its colour-mirrored copy (slots exchanged
// with their partners) gives the same distance for the other side; nothing is changed.
TEST(CastlePlans, DistanceMirrorAndNoMutationOverTheCorpus) {
    test::reset_opening_state();
    const auto partner = [](int slot) { return slot & 1 ? slot + 1 : slot - 1; };
    const std::vector<std::string> corpus = test::read_corpus();
    for (std::size_t n = 0; n < corpus.size(); n += 7) {
        ASSERT_TRUE(test::set_sfen(corpus[n]));
        build_attack_maps();
        int distance[2][castle_plan_count];
        const test::state_snapshot before = test::state_snapshot::take();
        for (int i = 0; i < 2; ++i)
            for (int plan = 0; plan < castle_plan_count; ++plan) {
                install_castle_plan(side_of_index(i), plan);
                distance[i][plan] = castle_plan_distance(side_of_index(i));
            }
        ASSERT_TRUE(before == test::state_snapshot::take()) << corpus[n];
        // The mirror, slot for slot.
        std::uint8_t board[board_bytes], slots[board_bytes], list[piece_slots];
        std::memcpy(board, ply_board[0], board_bytes);
        std::memcpy(slots, slot_board[0], board_bytes);
        std::memcpy(list, piece_list[0], piece_slots);
        for (int s = 11; s <= 99; ++s) {
            if (!is_board_square(s)) continue;
            const int c = board[s];
            ply_board[0][110 - s] = is_piece(c) ? static_cast<std::uint8_t>(c ^ sente_bit) : c;
            slot_board[0][110 - s] = is_piece(c) ? static_cast<std::uint8_t>(partner(slots[s])) : 0;
        }
        for (int s = first_hand_slot; s < hand_end[0]; ++s)
            if (is_piece(board[s])) {
                ply_board[0][s] = static_cast<std::uint8_t>(board[s] ^ sente_bit);
                slot_board[0][s] = static_cast<std::uint8_t>(partner(slots[s]));
            }
        std::memset(piece_list[0], 0, piece_slots);
        for (int k = 1; k <= 40; ++k) {
            const int s = list[k];
            piece_list[0][partner(k)] = static_cast<std::uint8_t>(is_board_square(s) ? 110 - s : s);
        }
        teban = opponent_of(teban);
        refresh_cur_pointers();
        count_hands();
        build_attack_maps();
        for (int i = 0; i < 2; ++i)
            for (int plan = 0; plan < castle_plan_count; ++plan) {
                // Written asymmetric: plan 13's 32-22 counts 10 where 78-88 counts 5, and
                // plan 42 asks for no rook at all on 34 but no sente rook on 76.
                if (plan == 13 || plan == 42) continue;
                install_castle_plan(side_of_index(i ^ 1), plan);
                ASSERT_EQ(castle_plan_distance(side_of_index(i ^ 1)), distance[i][plan])
                    << corpus[n] << " plan " << plan << " side " << i;
            }
    }
}

}  // namespace
}  // namespace quendo
