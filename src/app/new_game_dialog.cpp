/*
 * Builds the tabbed dialog that collects players, handicap, thinking, time, header and serial
 * settings, and runs it for a new game, a continued game or a change of players. The constructor
 * fills the controls from the program's global settings, Refusal checks them and Store writes them
 * back, so Store belongs after a run that passed Refusal. The with_time flag decides which pages
 * exist; without it their pointers stay null, and the later methods test for that. New and
 * continued games first settle an unsaved record and leave other modes, then show the dialog,
 * store and start play.
 */
#include "app/new_game_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/dialogs.h"
#include "platform/platform.h"
#include "platform/qt/modal_dialog.h"
#include "play/game_flow.h"
#include "play/game_start.h"
#include "play/new_game_rules.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/file_commands.h"
#include "record/kifu_tree.h"
#include "record/players.h"
#include "record/record_state.h"
#include "settings/settings.h"
#include "settings/sheet_conversions.h"
#include "settings/sheet_rules.h"
#include "settings/ui/settings_sheets.h"
#include "shell/command_ids.h"

namespace quendo::app {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// player_names is indexed gote 0, sente 1; the dialog's rows are sente 0, gote 1.
std::string& name_of_row(int row) {
    // Only the names are crossed: player_type and com_level are indexed in this dialog by the row
    // itself, sente 0. The result is a reference, so Store writes the global name through it.
    return player_names[row == 0 ? 1 : 0];
}

}  // namespace

// last is inclusive, and the loop also ends with the model: rows 7 to 11 of a model with 10 fields
// give boxes for 7, 8 and 9. Hidden rows get a box too, so boxes_[k] belongs to model row first_ +
// k throughout. The model is held by reference and must outlive the use of the page.
CInfoFieldsPage::CInfoFieldsPage(QWidget* parent, InfoDialogModel& model, std::size_t first,
                                 std::size_t last)
    : QWidget(parent), model_(model), first_(first) {
    auto* form = new QFormLayout(this);
    for (std::size_t i = first; i <= last && i < model.fields.size(); ++i) {
        auto* box = new QComboBox(this);
        box->setEditable(true);
        // Without this, Enter in the edit line would add the typed text to the list.
        box->setInsertPolicy(QComboBox::NoInsert);
        for (const std::string& entry : info_field_list(model, i)) box->addItem(q(entry));
        // Set after the items, because the first item added to an empty box becomes current and
        // fills the edit line.
        box->setEditText(q(model.texts[i]));
        box->setMinimumWidth(320);
        // A user key without a label has no field: its row shows "（未定義）" alone.
        box->setVisible(model.enabled[i]);
        form->addRow(new QLabel(q(model.labels[i]), this), box);
        boxes_.push_back(box);
    }
}

// Hidden rows are written back as well; they carry the text they were built with.
void CInfoFieldsPage::TakeTexts() {
    for (std::size_t k = 0; k < boxes_.size(); ++k)
        model_.texts[first_ + k] = boxes_[k]->currentText().toStdString();
}

// Only a page that begins at model row 0 holds the date, so on other pages this does nothing.
void CInfoFieldsPage::ShowStartDate(bool both_human) {
    if (first_ != 0 || boxes_.empty()) return;
    // Box 0 is refilled from the model below, so what was typed must reach the model first or it
    // would be overwritten by the older text.
    TakeTexts();
    const bool editable = new_game_start_date(model_, both_human);
    boxes_[0]->setEditText(q(model_.texts[0]));
    boxes_[0]->setEnabled(editable);
}

CPlayerChangeDlg::CPlayerChangeDlg(QWidget* parent, const QString& caption, int teai_code,
                                   bool with_time)
    : QDialog(parent) {
    setWindowTitle(caption);
    setFont(sheet_page_font());
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);

    auto* players = new QWidget(tabs_);
    auto* form = new QFormLayout(players);
    if (with_time) {
        handicap_ = new QComboBox(players);
        // The items are added in code order without gaps, so the item index is the handicap code,
        // which Handicap() relies on.
        for (int code = 0; code <= 9; ++code)
            handicap_->addItem(q(std::string(handicap_name(code))));
        // A code outside the ten listed, such as -1, selects entry 0.
        handicap_->setCurrentIndex(teai_code >= 0 && teai_code <= 9 ? teai_code : 0);
        form->addRow(QStringLiteral("手合割"), handicap_);
    }
    // The names offered: the player history, then the player list.
    std::vector<std::string> list;
    settings::read_player_list(list);
    const CInputHistory history = settings::load_player_history();
    const auto choices = settings::player_name_choices(&history, player_history_mode, list);
    for (int row = 0; row < 2; ++row) {
        const auto i = static_cast<std::size_t>(row);
        opened_types_[i] = player_type[i];
        type_[row] = new QComboBox(players);
        // Indexed by the player type number, so the order must follow the player constants.
        const char* type_names[] = {"人", "コンピュータ", "通信(RS232C)", "TCP/IP"};
        // During a game a side can become human or computer; a remote side may stay so.
        for (int t = player_human; t <= player_tcpip; ++t) {
            if (!with_time && app_mode == shell_mode::game && is_remote_player(t) &&
                t != player_type[i])
                continue;
            // A skipped type shifts the items after it, so positions and type numbers differ. For
            // a side that is on TCP/IP during a game the list is human, computer, TCP/IP, and item
            // 2 stands for player_tcpip.
            item_types_[i].push_back(t);
            type_[row]->addItem(QString::fromUtf8(type_names[t]));
        }
        const auto at = std::find(item_types_[i].begin(), item_types_[i].end(), player_type[i]);
        type_[row]->setCurrentIndex(
            at == item_types_[i].end() ? 0 : static_cast<int>(at - item_types_[i].begin()));
        level_[row] = new QSpinBox(players);
        level_[row]->setRange(1, 7);
        level_[row]->setPrefix(QStringLiteral("レベル"));
        // Levels are stored from 0 and shown from 1: a stored 3 shows as 4, and a stored 9 is held
        // to 6 and shows as 7. Store subtracts the 1 again.
        level_[row]->setValue(std::min<int>(com_level[i], 6) + 1);
        name_[row] = new QComboBox(players);
        name_[row]->setEditable(true);
        for (const std::string& name : choices) name_[row]->addItem(q(name));
        std::string shown = remote_display_name(player_type[i], name_of_row(row));
        // Only a new game fills in an empty human name; the players form shows it empty.
        if (with_time && player_type[i] == player_human && shown.empty()) shown = "人";
        name_[row]->setEditText(q(shown));
        side_label_[row] = new QLabel(q(side_label(teai_code, row)), players);
        form->addRow(side_label_[row], type_[row]);
        form->addRow(QString(), level_[row]);
        form->addRow(QString(), name_[row]);
        ShowControls(row);
        // Connected after the opening type is selected; otherwise that selection would run
        // TypeChanged and replace the name just shown with a standard text.
        connect(type_[row], &QComboBox::currentIndexChanged, this,
                [this, row] { TypeChanged(row); });
    }
    tabs_->addTab(players, QStringLiteral("対局者"));

    if (with_time) {
        // Both the thinking page and the time page are given this one working copy, and Store
        // copies it back to the settings. Handicap() reads the list built above, so this must come
        // after it.
        think_values_ = settings::think_sheet_copy_in(Handicap());
        think_ = new CThinkPag(tabs_, think_values_, Handicap());
        think_->Load();
        // Refusal switches tabs by kPlayersTab, kThinkTab and kTimeTab, so the pages must be added
        // in that order.
        tabs_->addTab(think_, QStringLiteral("思考"));
        // The side words follow the handicap chosen: 先手/後手 in an even game, 下手/上手
        // otherwise, here and on the thinking page.
        connect(handicap_, &QComboBox::currentIndexChanged, this, [this](int code) {
            for (int row = 0; row < 2; ++row) side_label_[row]->setText(q(side_label(code, row)));
            think_->SetHandicap(code);
        });
    }

    if (with_time) {
        time_ = new CTimePage(tabs_, think_values_);
        time_->Load();
        tabs_->addTab(time_, QStringLiteral("対局"));
        // Filled before the two pages are built, because their constructors read labels, texts and
        // lists from it. They share the model: rows 0 to 6 on the first page, 7 to 11 on the
        // second.
        info_ = begin_new_game_info();
        kifu_info_ = new CkifuInfoPage(tabs_, info_);
        tabs_->addTab(kifu_info_, QStringLiteral("棋譜情報"));
        user_info_ = new CUserInfoPg(tabs_, info_);
        tabs_->addTab(user_info_, QStringLiteral("ユーザー情報"));
        // The start date follows the players chosen on the first page.
        const auto show_start_date = [this] {
            kifu_info_->ShowStartDate(ChosenType(0) == player_human &&
                                      ChosenType(1) == player_human);
        };
        // Run once for the opening players, then at each change of tab: the types are chosen on
        // another page than the date, so a tab change comes between altering them and seeing it.
        show_start_date();
        connect(tabs_, &QTabWidget::currentChanged, this, show_start_date);
        AddSerialPage();
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    // accept is virtual, so this connection reaches the override below and its checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CPlayerChangeDlg::AddSerialPage() {
    auto* page = new QWidget(tabs_);
    auto* form = new QFormLayout(page);
    // The order of the rows is shared with values below and with the serial_ indexes that Store
    // reads; a change in one needs the same change in the others.
    const std::array<std::pair<const char*, QStringList>, 6> rows = {{
        {"ポート", {"COM1", "COM2", "COM3", "COM4"}},
        {"通信速度", {"300", "1200", "2400", "4800", "9600"}},
        {"データビット", {"7", "8"}},
        {"パリティ", {"なし", "奇数", "偶数"}},
        {"ストップビット", {"1", "1.5", "2"}},
        {"形式", {"CSA形式", "森田形式"}},
    }};
    const SerialSettings& s = serial_settings;
    // Protocol 2 opens on item 0; other values, 1 included, open on item 1.
    const std::array<int, 6> values = {s.port,   s.speed,     s.data_bits,
                                       s.parity, s.stop_bits, s.protocol == 2 ? 0 : 1};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        serial_[i] = new QComboBox(page);
        serial_[i]->addItems(rows[i].second);
        // A stored index beyond the list selects the last entry: speed 9 among five speeds gives
        // item 4, 9600.
        serial_[i]->setCurrentIndex(std::clamp(values[i], 0, int(rows[i].second.size()) - 1));
        form->addRow(QString::fromUtf8(rows[i].first), serial_[i]);
    }
    tabs_->addTab(page, QStringLiteral("通信"));
}

// Goes through item_types_ because the item position need not equal the type number. With no item
// selected the index is -1 and the side counts as human.
int CPlayerChangeDlg::ChosenType(int row) const {
    const auto& types = item_types_[static_cast<std::size_t>(row)];
    const int item = type_[row]->currentIndex();
    return item >= 0 && item < static_cast<int>(types.size())
               ? types[static_cast<std::size_t>(item)]
               : player_human;
}

// A computer side shows its level in place of a name, since Store makes the computer's name from
// the level.
void CPlayerChangeDlg::ShowControls(int row) {
    const int type = ChosenType(row);
    name_[row]->setVisible(type != player_computer);
    name_[row]->setEnabled(type != player_tcpip);  // a TCP/IP name comes from the peer
    level_[row]->setVisible(type == player_computer);
}

// A change of type replaces whatever name stood in the box. For a computer the text is left alone,
// as the box is hidden and Store does not use it.
void CPlayerChangeDlg::TypeChanged(int row) {
    const int type = ChosenType(row);
    if (type == player_human) name_[row]->setEditText(QStringLiteral("人"));
    if (type == player_serial) name_[row]->setEditText(QStringLiteral("通信:"));
    if (type == player_tcpip) name_[row]->setEditText(QStringLiteral("Net:"));
    ShowControls(row);
}

// The players form has no handicap list, so the current teai answers instead.
int CPlayerChangeDlg::Handicap() const {
    return handicap_ ? handicap_->currentIndex() : teai;
}

// Gives three kinds of result: an empty string passes, a single space refuses without a message
// because one was already shown, and other text is the reason to show. The pages are saved into
// think_values_ first so that the checks see the present controls. The first failing check ends
// the method, so its tab is the one selected.
std::string CPlayerChangeDlg::Refusal() {
    const int sente_type = ChosenType(0), gote_type = ChosenType(1);
    if (think_) {
        think_->Save();
        int page = 0;
        std::string text = settings::think_sheet_refusal(think_values_, &page, false);
        // The book is tried only when the sheet passed. The second emptiness test comes after the
        // check has had its chance to fill text, so a reason given there is kept.
        if (text.empty() && !settings::new_game_book_check(think_values_, Handicap(), &text) &&
            text.empty())
            text = " ";  // the book reader has reported the unreadable file
        if (!text.empty()) {
            tabs_->setCurrentIndex(kThinkTab);
            return text;
        }
    }
    if (time_) {
        time_->Save();
        const settings::ThinkSheetValues& v = think_values_;
        std::string ignored;
        // Works out the limit for the check alone; the note is dropped here.
        const int limit = settings::think_limit_for_entry(v.think_limit, think_seconds, &ignored);
        const bool computer = sente_type == player_computer || gote_type == player_computer;
        std::string text = time_settings_refusal(computer, v.com_time_index, limit,
                                                 v.human_time_index, v.byoyomi_index);
        if (!text.empty()) {
            tabs_->setCurrentIndex(kTimeTab);
            return text;
        }
    }
    // This check applies in both forms, while the two above need pages that only a new game has.
    if (both_sides_remote(sente_type, gote_type)) {
        tabs_->setCurrentIndex(kPlayersTab);
        return both_remote_text;
    }
    return "";
}

void CPlayerChangeDlg::accept() {
    const std::string refusal = Refusal();
    // Returning without QDialog::accept keeps the dialog open on the tab Refusal selected.
    if (refusal == " ") return;
    if (!refusal.empty()) {
        platform::show_message(platform::MessageKind::error, platform::Buttons::ok, refusal,
                               "エラー");
        return;
    }
    QDialog::accept();
}

// Writes the globals without checking them, so callers go through run_checked first. Types and
// levels are stored before the names, which are made from them.
void CPlayerChangeDlg::Store() {
    for (int row = 0; row < 2; ++row) {
        const auto i = static_cast<std::size_t>(row);
        player_type[i] = static_cast<std::uint8_t>(ChosenType(row));
        com_level[i] = static_cast<std::uint8_t>(level_[row]->value() - 1);
        std::string name = name_[row]->currentText().toStdString();
        if (player_type[i] == player_computer) name = computer_display_name(com_level[i]);
        name_of_row(row) = settings::cut_player_name(remote_display_name(player_type[i], name));
    }
    // Both lists are in row order, sente first, which is why the names go through name_of_row and
    // not straight from player_names.
    settings::update_player_history({player_type[0], player_type[1]},
                                    {name_of_row(0), name_of_row(1)});
    // The players form ends here: it has no information pages and no serial boxes to read.
    if (!time_) return;
    if (think_) {
        think_->Save();
        // The notes come after the choice was accepted; they are shown and storing goes on.
        for (const std::string& note :
             settings::new_game_think_copy_back(think_values_, installed_memory_mb))
            platform::show_warning(note);
    }
    // Both pages must write their rows into info_ before apply_new_game_info reads it.
    kifu_info_->TakeTexts();
    user_info_->TakeTexts();
    apply_new_game_info(info_, player_type[0] == player_human && player_type[1] == player_human);
    time_->Save();
    std::vector<std::string> time_notes;
    settings::time_page_copy_back(think_values_, time_notes);
    for (const std::string& note : time_notes) platform::show_info(note);
    SerialSettings& s = serial_settings;
    s.port = static_cast<std::uint8_t>(serial_[0]->currentIndex());
    s.speed = static_cast<std::uint8_t>(serial_[1]->currentIndex());
    s.data_bits = static_cast<std::uint8_t>(serial_[2]->currentIndex());
    s.parity = static_cast<std::uint8_t>(serial_[3]->currentIndex());
    s.stop_bits = static_cast<std::uint8_t>(serial_[4]->currentIndex());
    // Protocol 1 is set only in the settings file: it stays while the form is not changed.
    const int protocol = settings::serial_protocol_for_choice(serial_[5]->currentIndex());
    // A stored 1 opens the form on item 1. A choice that maps to 0 leaves the 1 in place, and any
    // other result replaces it.
    if (!(s.protocol == 1 && protocol == 0)) s.protocol = static_cast<std::uint8_t>(protocol);
}

namespace {

// A run of the dialog that ends in OK with choices that pass the checks (a scripted OK
// whose choices are refused counts as a cancel, so no script loops for ever).
bool run_checked(CPlayerChangeDlg& dialog, const std::string& name) {
    if (platform::run_modal(dialog, name) != QDialog::Accepted) return false;
    // After a click on OK this repeats the check made in accept. A refusal here ends the run,
    // where accept would keep the dialog open.
    const std::string refusal = dialog.Refusal();
    if (refusal.empty()) return true;
    if (refusal == " ") return false;
    platform::show_message(platform::MessageKind::error, platform::Buttons::ok, refusal, "エラー");
    return false;
}

// True means go on. The question needs the setting on, a modified record and an installed hook; of
// the answers only cancel stops the caller.
bool ask_to_save_first() {
    if (!save_confirm || !kifu_modified() || !shell_hooks.ask_save_record) return true;
    return shell_hooks.ask_save_record() != platform::Answer::cancel;
}

// Reports nothing, so callers must test app_mode afterwards to learn whether the mode was left.
void leave_other_modes() {
    if ((app_mode == shell_mode::editing || app_mode == shell_mode::editing_piece_held) &&
        shell_hooks.end_board_edit)
        shell_hooks.end_board_edit();
    // The replay closes first; while a run is active it refuses and the mode stays 5.
    if (app_mode == shell_mode::replay && shell_hooks.close_replay) shell_hooks.close_replay();
}

}  // namespace

bool RunNewGame(QWidget* parent) {
    // Asked before any mode is left, so a cancel keeps a board edit or replay as it was.
    if (!ask_to_save_first()) return false;
    leave_other_modes();
    if (app_mode != shell_mode::normal) return false;
    CPlayerChangeDlg dialog(parent, QStringLiteral("新規対局"),
                            teai >= teai_other ? teai_even : teai, true);
    if (!run_checked(dialog, "新規対局")) return false;
    dialog.Store();  // the header of the new record too
    // Reads the player types Store has just written, so it must follow Store.
    rotated_board = board_reversed_for(player_type[0], player_type[1], rotated_board);
    start_new_game(dialog.Handicap());
    return true;
}

bool RunContinueGame(QWidget* parent, bool keep_players) {
    // With kifu_branching nonzero the save question is skipped.
    if (kifu_branching == 0 && !ask_to_save_first()) return false;
    leave_other_modes();
    if (app_mode != shell_mode::normal) return false;
    if (!keep_players) {
        CPlayerChangeDlg dialog(parent, QStringLiteral("継続対局"), teai, false);
        if (!run_checked(dialog, "継続対局")) return false;
        // Copied before Store overwrites the global names. A new type or level marks the record as
        // modified only if it changes a name.
        const auto names = player_names;
        dialog.Store();
        if (names != player_names) {
            kifu_set_modified(1);
            if (shell_hooks.set_document_modified) shell_hooks.set_document_modified(true);
        }
    }
    continue_game();
    return true;
}

// Has no mode check, so it can run during a game; the constructor then limits the remote types
// offered.
void RunChangePlayers(QWidget* parent) {
    if (shell_hooks.stop_pondering) shell_hooks.stop_pondering();
    CPlayerChangeDlg dialog(parent, QStringLiteral("対局者変更"), teai, false);
    if (!run_checked(dialog, "対局者変更")) return;
    const auto names = player_names;
    dialog.Store();
    if (names != player_names) {
        kifu_set_modified(1);
        if (shell_hooks.set_document_modified) shell_hooks.set_document_modified(true);
    }
    // Done even when the names are equal, because a type or level may have changed.
    notify_position_changed();
    players_changed();
}

}  // namespace quendo::app
