// The replies to a mate threat: which defences survive the opponent's mate search, the
// failed pawn-drop squares, the level's cap on the mate depth, the counter-checks, the node
// left as it was on every exit (a stop included) and the list sorted and legal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_support.h"
#include "position/move_rules.h"
#include "search/run_time.h"
#include "search/threat_replies.h"
#include "target_fixture.h"
#include "tsume/mate_result.h"
#include "tsume/tsume_stop.h"

namespace quendo {
namespace {

// Sente's king in the corner; gote threatens a knight drop on 27 (from its hand slot 113 in
// the positions below). The silver on 37, the knights on 26 and 36 and the tokin on 38 cover
// the king's squares, so a pawn dropped on 28 is taken there with mate. The hand (upper case
// sente's) decides the defences.
std::string boxed_king(const std::string& hand) {
    return test::sfen_of(
        {{19, "K"}, {51, "k"}, {52, "g"}, {37, "s"}, {36, "n"}, {26, "n"}, {38, "+p"}}, hand);
}
constexpr int threat_slot = 113;
constexpr int threat_square = 27;

class ThreatRepliesTest : public test::BackendFixture {
  protected:
    void TearDown() override {
        set_tsume_poll_observer(nullptr, nullptr);
        user_abort = 0;
        mate_result_store_on = 0;
        search_level = 0;
        cur_ply = 0;
        refresh_cur_pointers();
        test::BackendFixture::TearDown();
    }
    // The position as a node of the ply at the level, with the threat (the opponent's mating
    // move) in cur_move as the node selection leaves it.
    void set_up(const std::string& sfen, int ply, int level, int threat_from, int threat_to) {
        ASSERT_TRUE(test::set_target_node(sfen, {.ply = ply}));
        search_level = level;
        side = teban;
        cur_move = {static_cast<std::uint8_t>(threat_from), static_cast<std::uint8_t>(threat_to)};
    }
    // Runs the replies, checks the node was left as it was, and gives "from to priority tag"
    // per candidate in list order (board squares turned half round for a mirrored position),
    // checking that it is sorted and legal.
    std::string run(int mate_depth, int quick_depth, int& result, bool mirrored = false) {
        const test::state_snapshot before = test::state_snapshot::take();
        const move_pair threat = cur_move;
        result = threat_replies(side, mate_depth, quick_depth);
        EXPECT_TRUE(before == test::state_snapshot::take());
        EXPECT_EQ(cur_move.from, threat.from);
        EXPECT_EQ(mate_result_store_on, 0);
        const movlist_t& list = cur_movlist();
        std::string out;
        for (int i = 0; i < list.count; ++i) {
            const movlist_entry& e = list.entry[i];
            EXPECT_EQ(check_move(e.from, e.to, side), move_legal)
                << int(e.from) << " " << int(e.to);
            if (i > 0) {
                EXPECT_LE(e.priority, list.entry[i - 1].priority);
            }
            if (i) out += ", ";
            const int from = mirrored && e.from < 100 ? 110 - e.from : e.from;
            const int to = mirrored ? (110 - target_of(e.to)) | (e.to & promote_flag) : e.to;
            out += std::to_string(from) + " " + std::to_string(to) + " " +
                   std::to_string(e.priority) + " " + std::to_string(e.tag);
        }
        return out;
    }
    int side = sente;
};

// Every defence loses here. The silver drop on 28 comes last: after the pawn drop on 28 was
// taken with mate there, it goes without a search. Without a pawn in hand nothing marks the
// square and every defence is searched.
TEST_F(ThreatRepliesTest, FailedPawnDropSquareExcludesLaterDrops) {
    struct drop_case {
        const char* hand;
        int defences;
        int searched;
        int skipped;
    };
    for (const drop_case& c : {drop_case{"PSn", 14, 13, 1}, drop_case{"SLn", 14, 14, 0}}) {
        SCOPED_TRACE(c.hand);
        set_up(boxed_king(c.hand), 2, 6, threat_slot, threat_square);
        int result = 0;
        EXPECT_EQ(run(5, 0, result), "");
        EXPECT_EQ(result, -1);
        EXPECT_EQ(threat_replies_last.defences, c.defences);
        EXPECT_EQ(threat_replies_last.searched, c.searched);
        EXPECT_EQ(threat_replies_last.skipped_drops, c.skipped);
    }
}

// The lance drop on 29 only delays the mate to three plies: it survives a one-ply search, which
// is all levels 0-3 allow whatever the caller asks, and falls to a deeper one.
TEST_F(ThreatRepliesTest, LevelCapsTheMateDepth) {
    struct level_case {
        int level;
        int asked;
        int depth;
        const char* list;
    };
    for (const level_case& c :
         {level_case{0, 5, 1, "112 29 100 0"}, level_case{3, 3, 1, "112 29 100 0"},
          level_case{4, 5, 3, ""}, level_case{6, 5, 5, ""}, level_case{7, 1, 1, "112 29 100 0"}}) {
        SCOPED_TRACE(c.level);
        set_up(boxed_king("PLn"), 2, c.level, threat_slot, threat_square);
        int result = 0;
        EXPECT_EQ(run(c.asked, 0, result), c.list);
        EXPECT_EQ(result, *c.list ? 1 : -1);
        EXPECT_EQ(threat_replies_last.mate_depth, c.depth);
    }
}

// The opponent's searches change with the ply the defence leads to and with the quick depth.
// Each way finds the three-ply mate after the lance drop at level 6, except the quick search
// alone that a defence leading to ply 7 gets: it finds none, and every defence stays.
TEST_F(ThreatRepliesTest, SearchesByPly) {
    const std::string all_defences =
        "112 29 100 0, 111 27 50 0, 112 27 50 0, 111 18 50 0, 112 18 50 0, 111 28 50 0, "
        "112 28 50 0, 111 29 50 0, 111 39 48 0, 112 39 38 0";
    for (int ply = 0; ply <= 7; ++ply) {
        for (const int quick : {0, 5}) {
            SCOPED_TRACE(std::to_string(ply) + " " + std::to_string(quick));
            set_up(boxed_king("PLn"), ply, 6, threat_slot, threat_square);
            int result = 0;
            const bool quick_only = ply == 6 && quick > 0;
            EXPECT_EQ(run(5, quick, result), quick_only ? all_defences : "");
            EXPECT_EQ(result, quick_only ? 10 : -1);
            EXPECT_EQ(threat_replies_last.searched, 10);
        }
    }
}

// With a bishop in hand some drops check the enemy king from afar and hold; the side's checks
// join them with tag 2. The gote image gives the mirrored list (hand slots keep their numbers).
TEST_F(ThreatRepliesTest, SurvivingDefencesAndChecksForBothSides) {
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "gote" : "sente");
        const std::string sfen = boxed_king("PSBn");
        const auto sq = [mirrored](int s) { return mirrored && s < 100 ? 110 - s : s; };
        set_up(mirrored ? test::mirror_sfen(sfen) : sfen, 2, 6, threat_slot, sq(threat_square));
        int result = 0;
        EXPECT_EQ(run(5, 0, result, mirrored),
                  "113 73 150 2, 113 84 100 2, 113 15 100 0, 113 33 50 2, 113 24 50 2");
        EXPECT_EQ(result, 5);
    }
}

// The side's checks (tag 2) by the ply's rules; sente's own king is safe and no threat is
// given, so every defence stays and only the checks are compared.
TEST_F(ThreatRepliesTest, CounterChecksByPly) {
    struct check_case {
        const char* name;
        std::string sfen;
        int ply;
        const char* checks;
    };
    const std::string rook = test::sfen_of({{99, "K"}, {51, "k"}}, "R");
    const std::string gold = test::sfen_of({{99, "K"}, {51, "k"}, {64, "N"}}, "G");
    const char* rook_near = "111 31 55, 111 21 55, 111 53 55, 111 71 55, 111 81 55, 111 54 49";
    const std::vector<check_case> cases = {
        // Beside the king (16) too little; four steps away on the file the square beyond the
        // king is off the board, on the rank it is a square the king attacks: kept near the
        // root only.
        {"rook drops", rook, 0,
         "111 31 55, 111 21 55, 111 11 55, 111 53 55, 111 71 55, 111 81 55, 111 91 55, "
         "111 54 49"},
        {"rook drops", rook, 2, rook_near},
        {"rook drops", rook, 5, rook_near},
        // Values of 30 pass at plies 0-1 only; the gold drop the knight supports (50) stays
        // on a square the king attacks.
        {"gold drops", gold, 1, "111 52 50, 64 180 37, 111 62 30, 111 42 30, 111 41 30, 111 61 30"},
        {"gold drops", gold, 2, "111 52 50"},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at ply " + std::to_string(c.ply));
        set_up(c.sfen, c.ply, 6, 0, 0);
        int result = 0;
        run(5, 0, result);
        std::string checks;
        const movlist_t& list = cur_movlist();
        for (int i = 0; i < list.count; ++i) {
            const movlist_entry& e = list.entry[i];
            if (e.tag != tag_check) continue;
            if (!checks.empty()) checks += ", ";
            checks += std::to_string(e.from) + " " + std::to_string(e.to) + " " +
                      std::to_string(e.priority);
        }
        EXPECT_EQ(checks, c.checks);
    }
}

// A stop raised inside one of the opponent's mate searches unwinds through the replies. Here
// gote threatens 17-18 and some defences hold, so the searches run long enough to poll.
TEST_F(ThreatRepliesTest, StopDuringAMateSearchLeavesTheNodeAsItWas) {
    set_up(test::sfen_of({{19, "K"}, {51, "k"}, {52, "g"}, {17, "g"}, {26, "n"}}, "PGN"), 2, 6, 17,
           18);
    mate_result_store_on = 1;
    int polls = 0;
    test::stop_at_next_poll(polls);
    const test::state_snapshot before = test::state_snapshot::take();
    bool stopped = false;
    try {
        threat_replies(side, 5, 0);
    } catch (const search_stop& stop) {
        stopped = stop.code == -1;
    }
    EXPECT_TRUE(stopped);
    EXPECT_GT(polls, 0);
    EXPECT_EQ(cur_ply, 2);
    EXPECT_EQ(cur_board, ply_board[2]);
    EXPECT_TRUE(before == test::state_snapshot::take());
    EXPECT_EQ(cur_move.from, 17);
    EXPECT_EQ(cur_move.to, 18);
    EXPECT_EQ(mate_result_store_on, 1);
}

}  // namespace
}  // namespace quendo
