// The record-information commands: the game header (棋譜情報) and the mate-problem header
// (詰将棋情報) edited through their dialogs. The dialogs' field rules live here as plain
// code (which fields keep an input history, which candidate files fill their lists, how an
// accepted text is cut and remembered), so the Qt dialogs only show them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "program/input_history.h"

namespace quendo {

// One field of an information dialog.
struct InfoFieldRule {
    const char* label;               // the static text before the field
    int header_field;                // kifu_header index
    int history_index;               // index into the dialog's histories; -1 none
    std::vector<const char*> stems;  // candidate files "<stem>.txt", the second tried when
                                     // the first is missing; empty: no list
    bool combo = true;               // false: a plain edit (終了日時)
};

// The seven histories of the game-information fields (棋戦, 戦型, 持ち時間, 場所, 表題, 掲載,
// 開始日時, by the indexes of info_history_flags), then the five user-key histories.
extern std::vector<std::unique_ptr<CInputHistory>> info_histories;
// The eight histories of the mate-problem fields (作品番号, 作者, 発表誌, 発表年月, 出典, 完全性,
// 分類, 受賞).
extern std::vector<std::unique_ptr<CInputHistory>> tsume_histories;
// Creates the histories with the capacity of the setting 情報履歴数 (called once the settings
// are read; again after the capacity changed).
void create_info_histories();

// Longest text a field returns, in CP932 bytes.
inline constexpr std::size_t info_text_max_bytes = 100;

enum class InfoDialogKind { game, tsume };

// The state of one run of an information dialog: the fields, their texts and the texts they
// started with.
struct InfoDialogModel {
    InfoDialogKind kind = InfoDialogKind::game;
    std::vector<InfoFieldRule> fields;
    std::vector<std::string> texts;
    std::vector<std::string> initial;
    // Per field: false when a user key has no label (the field cannot be used).
    std::vector<bool> enabled;
    // Per field: the label shown ("%s：" for a user key with a label, "（未定義）" without).
    std::vector<std::string> labels;
};

// Loads the histories and takes the texts from the header.
InfoDialogModel begin_info_dialog(InfoDialogKind kind);
// The list of a field: its history (most recent first, by the field's history switch) and
// the lines of its candidate file. ok is false when no candidate file could be read.
std::vector<std::string> info_field_list(const InfoDialogModel& model, std::size_t field,
                                         bool* ok = nullptr);
// OK: the texts as the user left them are cut to 100 bytes, and a changed non-empty text
// goes on top of its field's history, which is saved.
void accept_info_dialog(InfoDialogModel& model);
// The accepted texts replace the header fields; the record counts as modified; the dates
// of a game header are checked against today.
void apply_info_dialog(const InfoDialogModel& model);

// The new-game dialog's two information pages (棋譜情報: 開始日時 and the six standard fields;
// ユーザー情報: the five user keys), one model with every text empty: the new record's header
// starts empty.
InfoDialogModel begin_new_game_info();
// The start-date field as the pages show it for these players: with a computer or a remote
// side "（自動設定）" (the game stamps the time as it starts), else the text kept, or now
// when it is empty. False when the field is disabled.
bool new_game_start_date(InfoDialogModel& model, bool both_human);
// OK of the new-game dialog: the header is cleared and the texts (cut to 100 bytes) fill
// it; non-empty texts go on top of their histories, the start date only between people.
// A start date in the future is kept with a warning.
void apply_new_game_info(InfoDialogModel& model, bool both_human);
inline constexpr const char* auto_start_date_text = "（自動設定）";

// The lines of a candidate file "<program folder><stem>.txt": "#" lines and empty lines
// skipped. False when the file cannot be read.
bool read_candidate_file(const std::string& stem, std::vector<std::string>& lines);

// Which dialog 「棋譜/詰将棋情報」 opens: the mate-problem one when the author field is set or
// the position is a mate problem's (a gote king, no sente king, no handicap).
InfoDialogKind info_dialog_for_record();

}  // namespace quendo
