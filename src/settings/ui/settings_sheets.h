// The settings sheets: 各種設定 (files, records, sound, printing, behaviour, replay, histories,
// English notation, and the serial line when Shift is held), 思考・対局設定 (thinking, game
// time, mate solving) and 詰将棋設定 (the mate page alone). Each sheet works on a copy of
// the settings (settings/sheet_rules.h) and writes it back only after OK and its checks.
#pragma once

#include <QDialog>
#include <QFont>
#include <functional>
#include <string>
#include <vector>

#include "settings/sheet_rules.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTabWidget;

namespace quendo::app {

// Controls bound to members of a sheet's value set: Load() puts the members into the
// controls, Save() reads them back. A page made apart from its sheet (the thinking page,
// also shown by the new-game dialog) binds its own controls and is adopted by the sheet.
class PageBinder {
  public:
    void Load();
    void Save();
    void Adopt(PageBinder* page);

    QCheckBox* Check(QFormLayout* form, const QString& label, int& member);
    QComboBox* Combo(QFormLayout* form, const QString& label, const QStringList& items,
                     int& member);
    QLineEdit* Edit(QFormLayout* form, const QString& label, std::string& member);
    QPlainTextEdit* Multi(QFormLayout* form, const QString& label, std::string& member);
    QButtonGroup* Radios(QFormLayout* form, const QString& group, const QStringList& labels,
                         int& member);

  protected:
    // A binding of a control the helpers above do not make.
    void Bind(std::function<void()> load, std::function<void()> save);

  private:
    std::vector<std::function<void()>> loads_, saves_;
};

// The face of the sheets' pages, "ＭＳ Ｐゴシック", drawn with the installed Japanese family the
// font substitution table gives for it, at the page's size in points (9 unless a page says
// otherwise).
QFont sheet_page_font(int points = 9);

// The sheet frame: tabs, OK and ｷｬﾝｾﾙ (no Apply), centred on its parent whenever shown.
class CProSheet : public QDialog, public PageBinder {
  public:
    CProSheet(QWidget* parent, const QString& caption);
    QTabWidget* tabs() const { return tabs_; }
    int ActivePage() const;
    void SetActivePage(int page);

    QWidget* NewPage(const QString& tab, QFormLayout** form);
    // The refusal of a field: the message, then the page shown.
    void Refuse(const std::string& message, int page);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QTabWidget* tabs_;
};

// The thinking page ("思考"): the book choices and the handicap's book file, randomness,
// hint level, learning with its 初期化 button, the book size, pondering and book comments.
// It edits a ThinkSheetValues; handicap is the game's handicap whose book file it shows.
class CThinkPag : public QWidget, public PageBinder {
  public:
    CThinkPag(QWidget* parent, settings::ThinkSheetValues& values, int handicap);
    // Another handicap chosen (the new-game dialog): the edited path stays in its slot and
    // the page shows the new handicap's book file, caption and side labels.
    void SetHandicap(int handicap);
    int Handicap() const { return handicap_; }

    QGroupBox* book_group = nullptr;
    QLabel* sente_label = nullptr;
    QLabel* gote_label = nullptr;
    QComboBox* sente_book = nullptr;
    QComboBox* gote_book = nullptr;
    QLineEdit* book_file = nullptr;
    QGroupBox* random_group = nullptr;    // 乱数の使用: 定跡, 思考
    QGroupBox* learning_group = nullptr;  // 学習: 学習の使用, 初期化
    QPushButton* learning_clear = nullptr;

  private:
    // A check box in a group's row, bound to `member` (0 or 1).
    QCheckBox* GroupCheck(QHBoxLayout* row, const QString& label, int& member);
    void ShowHandicap();
    void ClearLearning();
    void BrowseBook();
    settings::ThinkSheetValues& values_;
    int handicap_;
};

// The game-time page ("対局"): the computer's main time and its limit per move (a list one
// may also type a number into), the person's main time and byo-yomi, and the rule boxes. The
// limit per move is used only under a main time, and the byo-yomi only under the person's:
// each is disabled while the time above it is 無制限. Shown by 思考・対局設定 and by the
// new-game dialog; it edits a ThinkSheetValues.
class CTimePage : public QWidget, public PageBinder {
  public:
    CTimePage(QWidget* parent, settings::ThinkSheetValues& values);

    QComboBox* com_time = nullptr;
    QComboBox* think_limit = nullptr;
    QComboBox* human_time = nullptr;
    QComboBox* byoyomi = nullptr;
    QCheckBox* free_rule = nullptr;
    QCheckBox* check_warning = nullptr;
    QCheckBox* mate_detection = nullptr;
    QCheckBox* human_clock = nullptr;

  private:
    void UpdateTimes();
};

// A page another part of the program adds to 各種設定 (the two print pages): made with
// the sheet, it copies its settings in itself; refusal and copy_back run on OK.
struct ExternalSheetPage {
    QWidget* widget = nullptr;
    std::function<std::string()> refusal;
    std::function<void()> copy_back;
};
// Which is 0 for 印刷 and 1 for 印刷2; unset, the pages are empty.
extern std::function<ExternalSheetPage(QWidget* parent, int which)> print_sheet_page_factory;

class CSettingsSheet : public CProSheet {
  public:
    CSettingsSheet(QWidget* parent, int start_page, bool with_comm);
    settings::GeneralSheetValues values;
    // The fields' checks; "" when OK may close the sheet (else the page is made active).
    std::string Refusal();
    void accept() override;
    // After OK: copies back and refreshes what the changes concern.
    void Apply();

    QCheckBox* music_box = nullptr;
    QLineEdit* music_edit = nullptr;
    QPushButton* music_browse = nullptr;
    QButtonGroup* opening_group = nullptr;
    QButtonGroup* piece_sound_group = nullptr;
    QLineEdit* wave_edit = nullptr;
    QPushButton* wave_browse = nullptr;
    QPushButton* sound_test = nullptr;
    QSlider* replay_slider = nullptr;
    QLineEdit* replay_edit = nullptr;
    QButtonGroup* comment_stop_group = nullptr;
    QLineEdit* comment_wait_edit = nullptr;
    QButtonGroup* branch_stop_group = nullptr;
    QLineEdit* branch_wait_edit = nullptr;

  private:
    void UpdateMusic(bool from_opening);
    void UpdateWave();
    void UpdateWaits();
    void Browse(QLineEdit* edit, const char* filter_name, const char* pattern, const char* title);
    void TestSound();
    std::vector<ExternalSheetPage> external_;
};

// 思考・対局設定 (all three pages) or 詰将棋設定 (the mate page alone).
class CThinkSheet : public CProSheet {
  public:
    CThinkSheet(QWidget* parent, int start_page, bool tsume_only);
    settings::ThinkSheetValues values;
    std::string Refusal();
    void accept() override;
    // After OK: copies back and shows the notes (think limit, book size).
    void Apply();

    CThinkPag* think_page = nullptr;
    CTimePage* time_page = nullptr;
    QGroupBox* book_group = nullptr;
    QComboBox* think_limit = nullptr;
    QComboBox* com_time = nullptr;
    QComboBox* human_time = nullptr;
    QComboBox* byoyomi = nullptr;
    QComboBox* short_memory = nullptr;
    QComboBox* long_memory = nullptr;
    QPushButton* learning_clear = nullptr;
    QLineEdit* book_file = nullptr;

  private:
    void FillLongMemory();
    bool tsume_only_;
    int think_page_ = -1, time_page_ = -1;
};

// The commands: 各種設定 (start page 0 keeps the remembered page; 4 is 印刷2), 思考・対局設定,
// and 詰将棋設定 (0 accepted, -1 cancelled). Shift held as 各種設定 opens adds 通信.
void DoSettingsSheet(QWidget* parent, int start_page, bool with_comm);
void DoThinkSettingsSheet(QWidget* parent);
int DoTumeSettingsSheet(QWidget* parent);
// A picture of every page of the sheets, "settings-NN.png" and "think-N.png" in folder.
bool take_settings_screenshots(QWidget* frame, const QString& folder);

}  // namespace quendo::app
