/*
 * Builds the main window's title in two separate steps. A snapshot of the state is gathered from
 * the shell's globals and then passed through the registered sources, which fill in what the
 * globals copied here do not give. The text is then computed from that snapshot alone, so it can
 * be worked out for any state without touching the running program. An update joins the two and
 * passes the result to the installed sink.
 */
#include "program/window_title.h"

#include <vector>

#include "program/shell_state.h"
#include "settings/settings.h"

namespace quendo {

namespace {
const char* const kProduct = "Quendo";
const char* const kNewRecord = "(新規棋譜)";
const char* const kNewBook = "(新規定跡)";

std::string product_text(const TitleState& s) {
    if (!s.env_named) return kProduct;
    return std::string(kProduct) + " 設定：" + s.env_name;
}

// N: the file name, marked " *" while a record other than the new one is modified.
std::string record_text(const TitleState& s) {
    std::string n = s.record_file_name;
    if (n != kNewRecord && s.record_modified) n += " *";
    return n;
}

std::string book_text(const TitleState& s) {
    std::string name = s.book_path;
    // Either separator may end the folder part; a path without one is used whole.
    std::size_t cut = name.find_last_of("/\\");
    if (cut != std::string::npos) name = name.substr(cut + 1);
    if (name != kNewBook && s.book_modified > 0) name += " *";
    return name;
}

// Only the idle title of a record without a name shows the clock setting; with form 3 and
// think_seconds at 30 it ends in "（秒読み：30秒）".
std::string idle_without_record(const TitleState& s, const std::string& t) {
    switch (s.tournament_clock) {
        case 1:
            return t + "（25分切れ負け）";
        case 2:
            return t + "（30分切れ負け）";
        case 3:
            if (s.com_main_time <= 0)
                return t + "（秒読み：" + std::to_string(s.think_seconds) + "秒）";
            return t + "（秒読み：***設定エラー）";
        default:
            return t;
    }
}
}  // namespace

std::string frame_title(const TitleState& s) {
    const std::string t = product_text(s);
    const bool named = !s.record_name.empty();
    const std::string with_n = record_text(s) + " - " + t;
    // A row with a record-name form and a plain form.
    auto pick = [&](const char* suffix, bool plain_has_name) {
        // For an unnamed new record, true gives "(新規棋譜) - Quendo（対局中）" and false gives
        // "Quendo（プレビュー）"; a named record shows its file name in both.
        return (named || plain_has_name ? with_n : t) + suffix;
    };

    // The solve state is tested before the mode, so a running mate command decides the title in
    // every mode.
    if (s.solve_state == solve_kind::solving) return pick("（詰将棋解答中）", false);
    if (s.solve_state == solve_kind::checking_alternatives) return pick("（余詰検査中）", false);
    switch (s.app_mode) {
        case shell_mode::normal:
            if (s.busy_state == busy_kind::searching) return pick("（思考中）", false);
            if (s.busy_state == busy_kind::analysing) return pick("（棋譜解析中）", false);
            return named ? with_n : idle_without_record(s, t);
        case shell_mode::replay:
            return pick("（再現中）", true);
        case shell_mode::game:
        case shell_mode::game_piece_held:
            if (s.tournament_clock == 1) return pick("（25分切れ負け対局中）", true);
            if (s.tournament_clock != 0) return pick("（30分切れ負け対局中）", true);
            return pick("（対局中）", true);
        case shell_mode::match:
        case shell_mode::match_piece_held:
            return pick("（詰将棋対戦中）", true);
        case shell_mode::print_preview:
            return pick("（プレビュー）", false);
        case shell_mode::editing:
        case shell_mode::editing_piece_held:
            // Any busy kind counts here, and the record's name is left out even when there is one.
            return t + (s.busy_state != busy_kind::idle ? "（思考中）" : "（盤面編集中）");
        case shell_mode::book_editing:
        case shell_mode::book_piece_held:
            return book_text(s) + " - " + t + "（定跡編集中）";
        default:
            return t;
    }
}

namespace {
std::vector<std::function<void(TitleState&)>>& title_sources() {
    // A function-local static is built on first use, so a source can be added even while other
    // files' globals are still being initialised.
    static std::vector<std::function<void(TitleState&)>> sources;
    return sources;
}
std::function<void(const std::string&)>& title_sink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}
}  // namespace

TitleState current_title_state() {
    TitleState s;
    s.env_name = env_name;
    s.env_named = env_named != 0;
    s.app_mode = app_mode;
    s.busy_state = busy_state;
    s.tournament_clock = tournament_clock;
    s.think_seconds = think_seconds;
    s.com_main_time = com_main_time;
    // Sources run in the order they were added, each on the same snapshot, so a later one can
    // overwrite an earlier one's fields. Fields not copied above, such as solve_state and the
    // record and book names, keep their defaults unless a source sets them.
    for (const auto& source : title_sources()) source(s);
    return s;
}

void add_title_source(std::function<void(TitleState&)> source) {
    title_sources().push_back(std::move(source));
}

void update_frame_title() {
    // Until a sink is installed nothing happens, and the sources are not run either.
    if (title_sink()) title_sink()(frame_title(current_title_state()));
}

void set_frame_title_sink(std::function<void(const std::string&)> sink) {
    title_sink() = std::move(sink);
}

}  // namespace quendo
