// The look of the main view: the board and piece dialog (board and stand textures, piece
// size and typeface, or a piece bitmap of the user's), the six colour commands and the font
// commands of the view menu.
#pragma once

#include <QDialog>
#include <QFont>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace quendo::app {

class CPieceStyleDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CPieceStyleDlg(QWidget* parent);
    // Fills the controls from the fields below (before the dialog runs).
    void Load();
    // The set named by the size class and typeface chosen (stored on closing).
    int ChosenSet() const;
    void OnExternalToggled(bool on);
    void OnSizeChanged(int size_class);

    int board_grain_index = -1;
    int stand_grain_index = -1;
    int size_class = -1;
    int typeface_item = 0;
    bool external = false;
    QString path;

    QComboBox* typeface;
    QComboBox* board;
    QComboBox* stand;
    QComboBox* size;
    QCheckBox* external_box;
    QLineEdit* path_edit;
    QPushButton* browse;

  private:
    void FillTypefaces(int class_shown, int item);
    void Browse();
    int shown_class_ = -1;
};

// After the dialog: reloads what changed (textures, pieces) and redraws.
void apply_appearance(bool pieces_changed, int old_board_grain, int old_stand_grain, int old_set,
                      int old_external);
// Stands in for the system font chooser when set (tests): called with the starting font,
// it changes the font and returns whether the user chose OK.
extern std::function<bool(QFont&)> font_chooser_answer;
// Installs the view menu's appearance commands.
void install_appearance_commands();

}  // namespace quendo::app
