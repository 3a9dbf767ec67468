/*
 * Holds the rules behind the information dialogs, both for an existing record and for a new game.
 * A begin function builds a model from the field tables and loads the input histories; the dialog
 * then edits the model's texts, with info_field_list supplying the choices. For an existing record
 * accept_info_dialog must come before apply_info_dialog, since it cuts the texts and updates the
 * histories, while apply only stores what it finds. For a new game apply_new_game_info does both
 * steps. The histories are shared by all dialogs and live in two global lists.
 */
#include "record/record_info.h"

#include <algorithm>

#include "platform/codec.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "record/file_commands_internal.h"
#include "record/file_commands_stamps.h"
#include "record/kifu_tree.h"
#include "record/kifu_words.h"
#include "settings/settings.h"

namespace quendo {

// Both lists stay empty until create_info_histories runs; until then history_of returns null and
// the fields work without a history.
std::vector<std::unique_ptr<CInputHistory>> info_histories;
std::vector<std::unique_ptr<CInputHistory>> tsume_histories;

namespace {

// Histories of the game fields, in the order of info_history_flags.
const char* const kInfoStems[] = {"棋戦",     "戦型",  "持ち時間", "場所",  "表題",  "掲載",
                                  "開始日時", "user1", "user2",    "user3", "user4", "user5"};
// The position here is the history_index used in tsume_fields: 作者 is 1 in both. Moving an entry in
// one place alone would attach a field to another field's history.
const char* const kTsumeStems[] = {"作品番号", "作者",   "発表誌", "発表年月",
                                   "出典",     "完全性", "分類",   "受賞"};
constexpr std::size_t kCandidateLineBytes = 4096;
// Must stay equal to auto_start_date_text in the header, because the code here recognises the
// automatic date by comparing texts.
constexpr const char* kAutoStamp = "（自動設定）";

// 開始日時 has to stay first: new_game_start_date and apply_new_game_info reach it as texts[0]. The
// user keys have no fixed label, as theirs comes from user_key_labels when a model is built.
std::vector<InfoFieldRule> game_fields() {
    return {
        {"開始日時：", hdr_start_time, info_history_kaishi, {}},
        {"終了日時：", hdr_end_time, -1, {}, false},
        {"表題：", hdr_hyoudai, info_history_hyoudai, {"表題"}},
        {"棋戦：", hdr_kisen, info_history_kisen, {"棋戦", "kisen"}},
        {"戦型：", hdr_sengata, info_history_senkei, {"戦型", "senkei"}},
        {"持ち時間：", hdr_time_limit, info_history_mochijikan, {"持ち時間"}},
        {"場所：", hdr_place, info_history_basho, {"場所"}},
        {"掲載：", hdr_keisai, info_history_keisai, {"掲載"}},
        {"", hdr_user1 + 0, info_history_user1 + 0, {"ユーザ1", "user1"}},
        {"", hdr_user1 + 1, info_history_user1 + 1, {"ユーザ2"}},
        {"", hdr_user1 + 2, info_history_user1 + 2, {"ユーザ3"}},
        {"", hdr_user1 + 3, info_history_user1 + 3, {"ユーザ4"}},
        {"", hdr_user1 + 4, info_history_user1 + 4, {"ユーザ5"}},
    };
}

std::vector<InfoFieldRule> tsume_fields() {
    return {
        {"作品番号：", hdr_work_number, 0, {"作品番号"}},
        {"作品名：", hdr_work_name, -1, {}},
        {"作者：", hdr_author, 1, {"作者"}},
        {"発表誌：", hdr_magazine, 2, {"発表誌"}},
        {"発表年月：", hdr_published, 3, {"発表年月"}},
        {"出典：", hdr_source, 4, {"出典"}},
        {"手数：", hdr_length, -1, {}},
        {"完全性：", hdr_completeness, 5, {"完全性"}},
        {"分類：", hdr_category, 6, {"分類"}},
        {"受賞：", hdr_prize, 7, {"受賞"}},
        {"備考：", hdr_remarks, -1, {"備考"}},
    };
}

// Null for a field without a history or an index beyond the list. The list keeps ownership, and
// the pointer dies when create_info_histories rebuilds the lists.
CInputHistory* history_of(const InfoDialogModel& m, std::size_t field) {
    int index = m.fields[field].history_index;
    auto& list = m.kind == InfoDialogKind::game ? info_histories : tsume_histories;
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(index)].get();
}

// 0 no history, 1 history, 2 history without candidates it already holds. The mate-problem
// histories are always on.
int history_mode_of(const InfoDialogModel& m, std::size_t field) {
    int index = m.fields[field].history_index;
    if (index < 0) return history_none;
    if (m.kind == InfoDialogKind::tsume) return history_with_repeats;
    // The switches exist for the game fields alone, so the mate-problem case must be settled
    // before this lookup: its indexes count a different list.
    return info_history_flags[static_cast<std::size_t>(index)];
}

}  // namespace

void create_info_histories() {
    // The first history speaks for all of them, since both lists are always built together with
    // one count. The setting is clamped before the comparison because the capacity is held against
    // the permitted range, not the raw number.
    if (info_histories.empty() ||
        info_histories.front()->GetCapacity() !=
            std::clamp(info_history_count, 0, CInputHistory::kMaxEntries)) {
        // Rebuilding discards the old objects along with whatever they had in memory; the begin
        // functions load the histories in use afterwards.
        info_histories.clear();
        for (const char* stem : kInfoStems)
            info_histories.push_back(std::make_unique<CInputHistory>(stem, info_history_count));
        tsume_histories.clear();
        for (const char* stem : kTsumeStems)
            tsume_histories.push_back(std::make_unique<CInputHistory>(stem, info_history_count));
    }
}

// Lines are appended to what the caller passes in. A file that exists but has only comments or
// empty lines still counts as read, so the result is true with nothing added.
bool read_candidate_file(const std::string& stem, std::vector<std::string>& lines) {
    std::string bytes;
    const std::string path = find_list_file(stem);
    if (path.empty() || !files::read_all(path, bytes)) return false;
    std::string text = codec::from_cp932(bytes);
    std::string_view rest = text;
    while (!rest.empty()) {
        std::string_view line = next_text_line(rest);
        if (line.empty() || line.front() == '#') continue;
        lines.push_back(codec::cp932_truncate(line, kCandidateLineBytes));
    }
    return true;
}

// texts, initial, enabled and labels run parallel to fields, one entry per field in the same
// order. The header text goes into both texts and initial, which lets accept_info_dialog tell
// later what the user changed.
InfoDialogModel begin_info_dialog(InfoDialogKind kind) {
    create_info_histories();
    InfoDialogModel m;
    m.kind = kind;
    m.fields = kind == InfoDialogKind::game ? game_fields() : tsume_fields();
    for (std::size_t i = 0; i < m.fields.size(); ++i) {
        const InfoFieldRule& f = m.fields[i];
        if (CInputHistory* h = history_of(m, i); h && history_mode_of(m, i) != history_none)
            h->Load();
        std::string label = f.label;
        bool enabled = true;
        // The user keys are the last header fields, so this one comparison finds them, and the
        // difference gives the key number: hdr_user1 + 2 reads label 2.
        if (f.header_field >= hdr_user1) {
            const std::string& key =
                user_key_labels[static_cast<std::size_t>(f.header_field - hdr_user1)];
            enabled = !key.empty();
            label = enabled ? key + "：" : "（未定義）";
        }
        const std::string& text = kifu_header[static_cast<std::size_t>(f.header_field)];
        m.texts.push_back(text);
        m.initial.push_back(text);
        m.enabled.push_back(enabled);
        m.labels.push_back(label);
    }
    return m;
}

std::vector<std::string> info_field_list(const InfoDialogModel& m, std::size_t field, bool* ok) {
    std::vector<std::string> list;
    const InfoFieldRule& f = m.fields[field];
    const int mode = history_mode_of(m, field);
    CInputHistory* h = history_of(m, field);
    if (h && mode != history_none) {
        for (int i = 0; i < h->GetCount() && i < h->GetCapacity(); ++i) {
            std::string entry = h->GetAt(i);
            // The automatic-date text is no real date, so it is not offered as a choice should the
            // history hold it.
            if (f.header_field == hdr_start_time && entry == kAutoStamp) continue;
            list.push_back(entry);
        }
    }
    bool read = false;
    std::vector<std::string> lines;
    // The first file that can be read wins, even when it yields no lines; the next stem is tried
    // only after a failure.
    for (const char* stem : f.stems) {
        if (read_candidate_file(stem, lines)) {
            read = true;
            break;
        }
    }
    // This reports on the candidate file alone: a field without stems gives false even when its
    // history filled the list.
    if (ok) *ok = read;
    for (const std::string& line : lines) {
        // Only the mode without repeats drops a file line that the history holds; in the other
        // modes the same text may appear twice.
        if (mode == history_without_repeats && h && h->Contains(line)) continue;
        list.push_back(line);
    }
    return list;
}

void accept_info_dialog(InfoDialogModel& m) {
    for (std::size_t i = 0; i < m.fields.size(); ++i) {
        // A user key without a label cannot be edited: its value stays as it was.
        if (!m.enabled[i]) m.texts[i] = m.initial[i];
        // The cut comes before the comparison and the history, so both work with the text that
        // will be stored in the header.
        m.texts[i] = codec::cp932_truncate(m.texts[i], info_text_max_bytes);
        CInputHistory* h = history_of(m, i);
        if (!h || history_mode_of(m, i) == history_none) continue;
        // An emptied or unchanged field leaves its history alone, so pressing OK without edits
        // does not reorder the entries.
        if (m.texts[i].empty() || m.texts[i] == m.initial[i]) continue;
        h->Add(m.texts[i]);
        h->Save();
    }
}

// Stores the texts as they stand, so accept_info_dialog has to have run on the model first.
void apply_info_dialog(const InfoDialogModel& m) {
    for (std::size_t i = 0; i < m.fields.size(); ++i)
        kifu_set_header(m.fields[i].header_field, m.texts[i]);
    kifu_modified_count = 1;
    file_commands_detail::set_document_modified(true);
    update_frame_title();
    file_commands_detail::redraw_record();
    // The mate-problem fields include no dates, so the checks below are for the game header alone.
    if (m.kind != InfoDialogKind::game) return;
    // A date in the future is most likely a typing slip; it is kept, but the user is told.
    if (is_future_date(kifu_header[hdr_start_time])) platform::show_warning("開始日時が未来です。");
    if (is_future_date(kifu_header[hdr_end_time])) platform::show_warning("終了日時が未来です。");
}

InfoDialogModel begin_new_game_info() {
    create_info_histories();
    InfoDialogModel m;
    m.kind = InfoDialogKind::game;
    // The end date is left out, as the game has yet to be played. The start date keeps index 0,
    // which the two functions below rely on.
    for (InfoFieldRule& f : game_fields())
        if (f.header_field != hdr_end_time) m.fields.push_back(std::move(f));
    for (std::size_t i = 0; i < m.fields.size(); ++i) {
        const InfoFieldRule& f = m.fields[i];
        if (CInputHistory* h = history_of(m, i); h && history_mode_of(m, i) != history_none)
            h->Load();
        std::string label = f.label;
        bool enabled = true;
        if (f.header_field >= hdr_user1) {
            const std::string& key =
                user_key_labels[static_cast<std::size_t>(f.header_field - hdr_user1)];
            enabled = !key.empty();
            label = enabled ? key + "：" : "（未定義）";
        }
        // Nothing is taken from the current header, so values of the previous record do not carry
        // over.
        m.texts.emplace_back();
        m.initial.emplace_back();
        m.enabled.push_back(enabled);
        m.labels.push_back(label);
    }
    return m;
}

// Meant to be called again when the choice of players changes. Switching to a computer or remote
// side replaces a typed date with the automatic text; switching back finds that text and puts the
// current date and time in its place.
bool new_game_start_date(InfoDialogModel& m, bool both_human) {
    std::string& text = m.texts[0];  // 開始日時 comes first
    if (!both_human) {
        text = kAutoStamp;
        return false;
    }
    if (text.empty() || text == kAutoStamp) {
        // stamp_date_time has to run first, as it refreshes the two texts joined on the next line.
        stamp_date_time();
        text = date_stamp_text + " " + time_stamp_text;
    }
    return true;
}

void apply_new_game_info(InfoDialogModel& m, bool both_human) {
    for (std::size_t i = 0; i < m.fields.size(); ++i) {
        if (!m.enabled[i]) m.texts[i].clear();
        m.texts[i] = codec::cp932_truncate(m.texts[i], info_text_max_bytes);
    }
    // The time of a game with the computer or a peer is stamped as the game starts.
    if (!both_human || m.texts[0] == kAutoStamp) m.texts[0].clear();
    // The whole header is cleared, not just the fields of the model, so the end date and the
    // mate-problem fields also lose their old values.
    kifu_clear_header();
    for (std::size_t i = 0; i < m.fields.size(); ++i) {
        kifu_set_header(m.fields[i].header_field, m.texts[i]);
        CInputHistory* h = history_of(m, i);
        // No comparison with the initial text is needed, unlike in accept_info_dialog: these
        // fields start empty, so a non-empty one is new.
        if (!h || m.texts[i].empty() || history_mode_of(m, i) == history_none) continue;
        h->Add(m.texts[i]);
        h->Save();
    }
    if (is_future_date(kifu_header[hdr_start_time])) platform::show_warning("開始日時が未来です。");
}

InfoDialogKind info_dialog_for_record() {
    // One of the two tests is enough, so a record with mate-problem data opens that dialog
    // whatever its position.
    if (kifu_check_tsume() == 1 || is_tsume_setup() == 1) return InfoDialogKind::tsume;
    return InfoDialogKind::game;
}

}  // namespace quendo
