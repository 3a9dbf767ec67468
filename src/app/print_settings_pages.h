// The two print settings pages, "印刷" (templates, moves per line, margins, line spacing,
// comments) and "印刷2" (the fonts and the details of the printed board diagram). Each page
// is a widget of its own that loads the settings, checks what was typed and stores it, so a
// settings sheet can host them; until it exists they open in a dialog of their own from the
// preview bar.
#pragma once

#include <QDialog>
#include <QWidget>
#include <string>

#include "print/print_pages.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace quendo::app {

// An edit box with its up and down buttons: the text may be anything the user types; the
// buttons step the number within its range.
class CSpinEdit : public QWidget {
    Q_OBJECT
  public:
    CSpinEdit(int minimum, int maximum, int step, QWidget* parent = nullptr);
    QLineEdit* edit() const { return edit_; }
    void Step(int direction);

  private:
    QLineEdit* edit_;
    int minimum_, maximum_, step_;
};

class CPrintPage : public QWidget {
    Q_OBJECT
  public:
    explicit CPrintPage(QWidget* parent = nullptr);
    void Load(const PrintPageFields& fields);
    PrintPageFields Fields() const;
    // The message of the first wrong field ("" when none); that field gets the focus.
    std::string Check();
    // Checks and stores the page; a wrong field is named in a message and gets the focus.
    bool Apply();

    QPlainTextEdit* board_template = nullptr;
    CSpinEdit* moves_per_line = nullptr;
    QPlainTextEdit* record_template = nullptr;
    CSpinEdit* left_margin = nullptr;
    CSpinEdit* top_margin = nullptr;
    CSpinEdit* line_spacing = nullptr;
    QCheckBox* print_comments = nullptr;
};

class CPrint2UPage : public QWidget {
    Q_OBJECT
  public:
    explicit CPrint2UPage(QWidget* parent = nullptr);
    void Load(const Print2PageFields& fields);
    Print2PageFields Fields() const;
    std::string Check();
    bool Apply();
    // 最終駒フォント follows the emphasis list.
    void UpdateEnables();

    QPushButton* piece_font = nullptr;
    QPushButton* hand_font = nullptr;
    QPushButton* coordinate_font = nullptr;
    QCheckBox* gaiji_pieces = nullptr;
    QComboBox* hand_mark = nullptr;
    CSpinEdit* sente_name_chars = nullptr;
    CSpinEdit* gote_name_chars = nullptr;
    CSpinEdit* sente_hand_offset = nullptr;
    CSpinEdit* gote_hand_offset = nullptr;
    QComboBox* last_move_emphasis = nullptr;
    QPushButton* last_move_font = nullptr;

  private:
    Print2PageFields hidden_;  // the values of the controls that are never shown
};

// The font buttons: each runs the font dialog seeded with its setting and stores the choice
// at once (also when the pages are then cancelled). The print font redraws the preview.
void choose_print_font();
void choose_hand_font();
void choose_coordinate_font();
void choose_last_move_font();

// The two pages in a dialog, opened at the given page (0 "印刷", 1 "印刷2"). OK stores both
// pages, or stays open on the page with a wrong field.
class CPrintSettingsDialog : public QDialog {
    Q_OBJECT
  public:
    CPrintSettingsDialog(QWidget* parent, int start_page);
    void accept() override;
    CPrintPage* print_page() const { return page1_; }
    CPrint2UPage* print2_page() const { return page2_; }
    QTabWidget* tabs() const { return tabs_; }

  private:
    QTabWidget* tabs_;
    CPrintPage* page1_;
    CPrint2UPage* page2_;
};

// Opens the dialog; true when it was closed with OK.
bool open_print_settings(QWidget* parent, int start_page);

}  // namespace quendo::app
