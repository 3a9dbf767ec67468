// Shared set-up of the analysis tests: the book world with a hand-built book saved as the even
// game's book, the fixture record read from a temporary copy (so the report lands beside it),
// and fixed answers of the engine and the mate search per move number.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "book/book_fixture.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "program/shell_state.h"
#include "record/file_commands.h"
#include "record/record_files.h"
#include "search/engine_flags.h"
#include "search/think.h"
#include "support/scoped_env.h"
#include "support/scoped_globals.h"

namespace quendo::test {

class AnalysisTest : public BookTest {
  protected:
    // A fixed engine answer for a position: sente's score, the best move (CSA), the status,
    // the expected line.
    struct engine_row {
        int score = 0;
        std::string best;
        int status = think_move;
        int valid = 1;
        std::string line;
    };
    // A fixed mate answer: the long search's d, the shortest length e, the mate move (CSA).
    struct mate_row {
        int d = 0;
        int e = 0;
        std::string move;
        int played_mates = 0;
    };

    void SetUp() override {
        BookTest::SetUp();
        engine_init();
        dir = make_temp_dir();
        // The learning file of a run, in process or through the driver, stays in the folder.
        learn_folder = dir;
        config_home.emplace("XDG_CONFIG_HOME", dir + "config");
        analysis_table = {};
        analysis_best_text.clear();
        analysis_line_text.clear();
        analysis_hooks = {};
        busy_state = busy_kind::idle;
        user_record_folder = dir;
        notation_style = 2;
        build_book();
        ASSERT_EQ(load_record("game.kif"), 0);
        install_fixed_answers();
    }
    void TearDown() override {
        analysis_engine_hook = nullptr;
        analysis_mate_hook = nullptr;
        analysis_hooks = {};
        record_file_path.clear();
        record_name.clear();
        user_record_folder.clear();
        config_home.reset();
        BookTest::TearDown();
    }

    // The book: 1.+7776FU (dubious) and +2726FU at the start; after 1.+7776FU the bad -3334FU
    // and the good -8384FU and -4344FU; after -3334FU the good +2726FU and +5756FU.
    void build_book() {
        new_book(0);
        line({"+7776FU", "-3334FU", "+2726FU"});
        line({"+7776FU", "-3334FU", "+5756FU"});
        line({"+7776FU", "-8384FU"});
        line({"+7776FU", "-4344FU"});
        line({"+2726FU"});
        set_mark({}, "+7776FU", book_dubious);
        set_mark({"+7776FU"}, "-3334FU", book_bad);
        book_path = dir + "even.qj2";
        ASSERT_EQ(book_save(book_path), 0);
        reset_book_world();
        book_file_table[0] = book_path;
        to_start();
    }
    void set_mark(const std::vector<std::string>& prefix, const std::string& csa, int mark) {
        to_start();
        book_node* node = book_root();
        for (const auto& m : prefix) {
            node = book_tree_susumeru(node, move_of(m));
            ASSERT_EQ(play(m), 0);
        }
        for (int i = 0; i < book_entries; ++i)
            if (book_child(node, i) && book_entry_matches(*node, i, move_of(csa), teban))
                book_set_mark(node, i, mark);
    }

    // Reads a record of tests/data/analysis/ from a copy in the temporary folder.
    int load_record(const std::string& name) {
        std::string bytes;
        if (!files::read_all(data_dir() + "analysis/" + name, bytes)) return -1;
        record_path = dir + name;
        if (!files::write_atomic(record_path, bytes)) return -1;
        const int r = kifu_read_any(record_path);
        if (r == 0) set_current_file_name(record_path);
        return r;
    }

    // The engine and mate answers of the golden run, by move number (sente's scores).
    void install_fixed_answers() {
        const int move = think_move, evasion = think_single_evasion, brink = think_brinkmate;
        engine = {
            {3, {50, "-4344FU", move, 1, ""}},
            {4, {-150, "+2726FU", move, 1, "最善：▲２六歩△８五歩▲２五歩"}},
            {5, {-450, "-8485FU", move, 1, ""}},
            {6, {-100, "+3948GI", move, 1, ""}},
            {7, {-1300, "-4132KI", move, 1, ""}},
            {8, {-1250, "+6665FU", move, 1, ""}},
            {10, {0, "+6867HI", evasion, 0, ""}},
            {12, {3000, "+6665FU", brink, 1, ""}},
        };
        mates = {{9, {9, 7, "-2255KA", 0}}, {11, {11, 0, "-2255KA", 0}}};
        analysis_engine_hook = [this](int side, int) {
            analysis_think_answer a;
            const auto it = engine.find(cur_move_no);
            if (it == engine.end()) return a;
            const engine_row& row = it->second;
            a.status = row.status;
            a.move = pair_of(row.best);
            a.score = side == sente ? row.score : -row.score;
            a.score_valid = row.valid;
            a.line = row.line;
            return a;
        };
        analysis_mate_hook = [this](int, int, move_pair) {
            analysis_mate_answer a;
            const auto it = mates.find(cur_move_no);
            if (it == mates.end()) return a;
            a.long_result = it->second.d;
            a.short_result = it->second.e;
            a.mate_move = pair_of(it->second.move);
            a.played_mates = it->second.played_mates;
            return a;
        };
    }
    static move_pair pair_of(const std::string& csa) {
        const int word = move_of(csa);
        return {static_cast<std::uint8_t>(move_from(word)),
                static_cast<std::uint8_t>(move_to(word))};
    }

    analysis_run_options options() const {
        analysis_run_options o;
        o.start_move = 1;
        o.end_move = kifu_length_moves();
        o.stop_at_finding = 0;
        return o;
    }
    // The report as UTF-8 text with LF line ends.
    static std::string report_text(const std::string& path = analysis_last_report) {
        std::string bytes;
        files::read_all(path, bytes);
        return codec::crlf_to_lf(codec::from_cp932(bytes));
    }
    // The report's finding lines (after the ruler).
    static std::vector<std::string> findings(const std::string& text) {
        std::vector<std::string> all = lines_of(text), out;
        bool after = false;
        for (const auto& l : all) {
            if (after) out.push_back(l);
            if (l == "----------------------") after = true;
        }
        return out;
    }
    int beeps() const {
        int n = 0;
        for (const auto& e : backend.events())
            if (e.type == platform::RecordedEvent::Type::beep) ++n;
        return n;
    }

    std::string dir;
    // The report stamps its date and time in the local zone, held at UTC here.
    ScopedEnv utc_{"TZ", "UTC"};
    ScopedGlobals<std::string> keep_{book_file_table[0]};
    std::string book_path;
    std::string record_path;
    ScopedGlobals<std::string> keep_learn_folder_{learn_folder};
    std::optional<ScopedEnv> config_home;
    std::map<int, engine_row> engine;
    std::map<int, mate_row> mates;
};

}  // namespace quendo::test
