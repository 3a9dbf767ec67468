#include "app/new_game_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/dialogs.h"
#include "platform/command_ids.h"
#include "platform/platform.h"
#include "platform/shell_hooks.h"
#include "platform/shell_state.h"
#include "play/game_flow.h"
#include "play/game_start.h"
#include "play/new_game_rules.h"
#include "play/players.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "record/file_commands.h"
#include "record/kifu_tree.h"
#include "record/record_state.h"
#include "settings/settings.h"

namespace quendo::app {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// player_names is indexed gote 0, sente 1; the dialog's rows are sente 0, gote 1.
std::string& name_of_row(int row) {
    return player_names[row == 0 ? 1 : 0];
}

}  // namespace

CPlayerChangeDlg::CPlayerChangeDlg(QWidget* parent, const QString& caption, int teai_code,
                                   bool with_time)
    : QDialog(parent) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);

    auto* players = new QWidget(tabs_);
    auto* form = new QFormLayout(players);
    if (with_time) {
        handicap_ = new QComboBox(players);
        for (int code = 0; code <= 9; ++code)
            handicap_->addItem(q(std::string(handicap_name(code))));
        handicap_->setCurrentIndex(teai_code >= 0 && teai_code <= 9 ? teai_code : 0);
        form->addRow(QStringLiteral("手合割"), handicap_);
    }
    for (int row = 0; row < 2; ++row) {
        type_[row] = new QComboBox(players);
        type_[row]->addItems({QStringLiteral("人"), QStringLiteral("コンピュータ"),
                              QStringLiteral("通信(RS232C)"), QStringLiteral("TCP/IP")});
        type_[row]->setCurrentIndex(player_type[static_cast<std::size_t>(row)]);
        level_[row] = new QSpinBox(players);
        level_[row]->setRange(1, 7);
        level_[row]->setPrefix(QStringLiteral("レベル"));
        level_[row]->setValue(std::min<int>(com_level[static_cast<std::size_t>(row)], 6) + 1);
        name_[row] = new QLineEdit(
            q(remote_display_name(player_type[static_cast<std::size_t>(row)], name_of_row(row))),
            players);
        form->addRow(q(side_label(teai_code, row)), type_[row]);
        form->addRow(QString(), level_[row]);
        form->addRow(QString(), name_[row]);
    }
    tabs_->addTab(players, QStringLiteral("対局者"));

    if (with_time) {
        auto* time = new QWidget(tabs_);
        auto* tf = new QFormLayout(time);
        const QStringList mains{QStringLiteral("0分"),  QStringLiteral("10分"),
                                QStringLiteral("20分"), QStringLiteral("30分"),
                                QStringLiteral("60分"), QStringLiteral("無制限")};
        human_time_ = new QComboBox(time);
        human_time_->addItems(mains);
        human_time_->setCurrentIndex(main_time_index(time_control.human_main_time));
        byoyomi_ = new QComboBox(time);
        byoyomi_->addItems({QStringLiteral("０秒"), QStringLiteral("５秒"),
                            QStringLiteral("１０秒"), QStringLiteral("２０秒"),
                            QStringLiteral("３０秒"), QStringLiteral("６０秒")});
        byoyomi_->setCurrentIndex(byoyomi_index(time_control.human_byoyomi));
        com_time_ = new QComboBox(time);
        com_time_->addItems(mains);
        com_time_->setCurrentIndex(main_time_index(com_main_time));
        com_seconds_ = new QSpinBox(time);
        com_seconds_->setRange(0, 3600);
        com_seconds_->setValue(std::max(0, think_seconds));
        human_clock_ = new QCheckBox(QStringLiteral("人対人の持時間"), time);
        human_clock_->setChecked(time_control.human_vs_human_clock != 0);
        free_rule_ = new QCheckBox(QStringLiteral("自由ルール"), time);
        free_rule_->setChecked(rule_check == 0);
        check_warning_ = new QCheckBox(QStringLiteral("王手警告"), time);
        check_warning_->setChecked(check_warning != 0);
        mate_detection_ = new QCheckBox(QStringLiteral("人の詰み検出"), time);
        mate_detection_->setChecked(human_mate_detection != 0);
        tf->addRow(QStringLiteral("人の持時間"), human_time_);
        tf->addRow(QStringLiteral("人の秒読み"), byoyomi_);
        tf->addRow(QStringLiteral("コンピュータの持時間"), com_time_);
        tf->addRow(QStringLiteral("思考制限(秒)"), com_seconds_);
        tf->addRow(human_clock_);
        tf->addRow(free_rule_);
        tf->addRow(check_warning_);
        tf->addRow(mate_detection_);
        tabs_->addTab(time, QStringLiteral("時間"));
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int CPlayerChangeDlg::Handicap() const {
    return handicap_ ? handicap_->currentIndex() : teai;
}

std::string CPlayerChangeDlg::Refusal() {
    const int sente_type = type_[0]->currentIndex(), gote_type = type_[1]->currentIndex();
    if (human_time_) {
        const bool computer = sente_type == 1 || gote_type == 1;
        std::string text =
            time_settings_refusal(computer, com_time_->currentIndex(), com_seconds_->value(),
                                  human_time_->currentIndex(), byoyomi_->currentIndex());
        if (!text.empty()) {
            tabs_->setCurrentIndex(1);
            return text;
        }
    }
    if (both_sides_remote(sente_type, gote_type)) {
        tabs_->setCurrentIndex(0);
        return both_remote_text;
    }
    return "";
}

void CPlayerChangeDlg::accept() {
    const std::string refusal = Refusal();
    if (!refusal.empty()) {
        platform::show_message(platform::MessageKind::error, platform::Buttons::ok, refusal,
                               "エラー");
        return;
    }
    QDialog::accept();
}

void CPlayerChangeDlg::Store() {
    for (int row = 0; row < 2; ++row) {
        const auto i = static_cast<std::size_t>(row);
        player_type[i] = static_cast<std::uint8_t>(type_[row]->currentIndex());
        com_level[i] = static_cast<std::uint8_t>(level_[row]->value() - 1);
        std::string name = name_[row]->text().toStdString();
        if (player_type[i] == 1) name = computer_display_name(com_level[i]);
        name = remote_display_name(player_type[i], name);
        name_of_row(row) = name;
    }
    if (!human_time_) return;
    time_control.human_main_time = main_time_of_index(human_time_->currentIndex());
    time_control.human_byoyomi = byoyomi_of_index(byoyomi_->currentIndex());
    com_main_time = main_time_of_index(com_time_->currentIndex());
    think_seconds = com_seconds_->value();
    time_control.human_vs_human_clock = human_clock_->isChecked() ? 1 : 0;
    rule_check = free_rule_->isChecked() ? 0 : 1;
    check_warning = check_warning_->isChecked() ? 1 : 0;
    human_mate_detection = mate_detection_->isChecked() ? 1 : 0;
}

namespace {

// A run of the dialog that ends in OK with choices that pass the checks (a scripted OK
// whose choices are refused counts as a cancel, so no script loops for ever).
bool run_checked(CPlayerChangeDlg& dialog, const std::string& name) {
    if (run_modal(dialog, name) != QDialog::Accepted) return false;
    const std::string refusal = dialog.Refusal();
    if (refusal.empty()) return true;
    platform::show_message(platform::MessageKind::error, platform::Buttons::ok, refusal, "エラー");
    return false;
}

bool ask_to_save_first() {
    if (!save_confirm || !kifu_modified() || !shell_hooks.ask_save_record) return true;
    return shell_hooks.ask_save_record() != platform::Answer::cancel;
}

void leave_other_modes() {
    if ((app_mode == 2 || app_mode == 3) && shell_hooks.end_board_edit)
        shell_hooks.end_board_edit();
    // The replay closes first; while a run is active it refuses and the mode stays 5.
    if (app_mode == 5 && shell_hooks.close_replay) shell_hooks.close_replay();
}

}  // namespace

bool RunNewGame(QWidget* parent) {
    if (!ask_to_save_first()) return false;
    leave_other_modes();
    if (app_mode != 4) return false;
    CPlayerChangeDlg dialog(parent, QStringLiteral("新規対局"), teai > 9 ? 0 : teai, true);
    if (!run_checked(dialog, "新規対局")) return false;
    dialog.Store();
    kifu_clear_header();
    rotated_board = board_reversed_for(player_type[0], player_type[1], rotated_board);
    start_new_game(dialog.Handicap());
    return true;
}

bool RunContinueGame(QWidget* parent) {
    if (kifu_branching == 0 && !ask_to_save_first()) return false;
    leave_other_modes();
    if (app_mode != 4) return false;
    CPlayerChangeDlg dialog(parent, QStringLiteral("継続対局"), teai, false);
    if (!run_checked(dialog, "継続対局")) return false;
    const auto names = player_names;
    dialog.Store();
    if (names != player_names) {
        kifu_set_modified(1);
        if (shell_hooks.set_document_modified) shell_hooks.set_document_modified(true);
    }
    continue_game();
    return true;
}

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
    notify_position_changed();
    players_changed();
}

}  // namespace quendo::app
