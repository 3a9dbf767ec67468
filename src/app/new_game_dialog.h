// The new-game dialog (handicap, players and the time settings) and the players dialog of
// 継続対局 and 対局者変更. Each stores what was chosen only on OK, after the checks of
// play/new_game_rules.h; a refused choice keeps the dialog open with the reason shown.
#pragma once

#include <QDialog>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "record/record_info.h"
#include "settings/sheet_rules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace quendo::app {

class CThinkPag;
class CTimePage;

// Fields of the new record's header, as editable lists of their histories and candidate
// files: the rows first..last of the dialog's information model.
class CInfoFieldsPage : public QWidget {
    Q_OBJECT
  public:
    CInfoFieldsPage(QWidget* parent, InfoDialogModel& model, std::size_t first, std::size_t last);
    // The texts typed back into the model.
    void TakeTexts();
    QComboBox* Field(std::size_t row) const { return boxes_[row - first_]; }
    // Shows the start date as the players allow (the 棋譜情報 page only).
    void ShowStartDate(bool both_human);

  private:
    InfoDialogModel& model_;
    std::size_t first_;
    std::vector<QComboBox*> boxes_;
};

// 棋譜情報: 開始日時, 表題, 棋戦, 戦型, 持ち時間, 場所, 掲載.
class CkifuInfoPage : public CInfoFieldsPage {
    Q_OBJECT
  public:
    CkifuInfoPage(QWidget* parent, InfoDialogModel& model) : CInfoFieldsPage(parent, model, 0, 6) {}
};

// ユーザー情報: the five user-defined keys.
class CUserInfoPg : public CInfoFieldsPage {
    Q_OBJECT
  public:
    CUserInfoPg(QWidget* parent, InfoDialogModel& model) : CInfoFieldsPage(parent, model, 7, 11) {}
};

class CPlayerChangeDlg : public QDialog {
    Q_OBJECT
  public:
    CPlayerChangeDlg(QWidget* parent, const QString& caption, int teai, bool with_time);
    // The checks before OK; "" when the choice may be stored. The tab to show is set.
    std::string Refusal();
    // Stores players (types, levels, names) and, with the time page, the time settings.
    void Store();
    int Handicap() const;
    // The name boxes (editable lists of known names) and the type lists, by row (sente 0).
    QComboBox* NameBox(int row) const { return name_[static_cast<std::size_t>(row)]; }
    QComboBox* TypeBox(int row) const { return type_[static_cast<std::size_t>(row)]; }
    QSpinBox* LevelBox(int row) const { return level_[static_cast<std::size_t>(row)]; }
    // The handicap list of the new game and the side label of each row.
    QComboBox* HandicapBox() const { return handicap_; }
    QLabel* SideLabel(int row) const { return side_label_[static_cast<std::size_t>(row)]; }
    // The player type of the row's current choice.
    int ChosenType(int row) const;
    // The new game's pages (null in the players dialog).
    QTabWidget* Tabs() const { return tabs_; }
    CThinkPag* ThinkPage() const { return think_; }
    CTimePage* TimePage() const { return time_; }
    CkifuInfoPage* KifuInfoPage() const { return kifu_info_; }
    CUserInfoPg* UserInfoPage() const { return user_info_; }
    // Tab indexes of the new game's pages.
    static constexpr int kPlayersTab = 0, kThinkTab = 1, kTimeTab = 2, kKifuInfoTab = 3;

  private:
    void accept() override;
    void AddSerialPage();
    void TypeChanged(int row);
    void ShowControls(int row);

    QTabWidget* tabs_ = nullptr;
    QComboBox* handicap_ = nullptr;
    std::array<QLabel*, 2> side_label_{};
    std::array<QComboBox*, 2> type_{};
    std::array<QSpinBox*, 2> level_{};
    std::array<QComboBox*, 2> name_{};
    // The player type of each item of the type lists (during a game a side is offered
    // human, computer and the remote type it had).
    std::array<std::vector<int>, 2> item_types_;
    std::array<int, 2> opened_types_{};
    CTimePage* time_ = nullptr;
    // The serial line of 通信設定: port, speed, data bits, parity, stop bits, protocol.
    std::array<QComboBox*, 6> serial_{};
    // The thinking page's values and the header texts of the information pages.
    settings::ThinkSheetValues think_values_;
    CThinkPag* think_ = nullptr;
    InfoDialogModel info_;
    CkifuInfoPage* kifu_info_ = nullptr;
    CUserInfoPg* user_info_ = nullptr;
};

// 新規対局: true when a game was started.
bool RunNewGame(QWidget* parent);
// 継続対局: true when play goes on from the position shown. With Shift held the players stay
// as they are and no dialog is shown.
bool RunContinueGame(QWidget* parent, bool keep_players = false);
// 対局者変更.
void RunChangePlayers(QWidget* parent);

}  // namespace quendo::app
