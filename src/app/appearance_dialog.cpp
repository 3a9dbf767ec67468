/*
 * Changes how the board and the windows look: piece set, grains, external piece pictures, colours
 * and fonts. install_appearance_commands ties each menu command to a chooser that edits a shared
 * setting in place and then calls the refresh this setting needs. The piece command takes a longer
 * path: on_piece_style fills CPieceStyleDlg from the globals, writes the controls back after OK
 * and hands the old values to apply_appearance. That function compares them with the globals, so
 * the new values must be stored before it is called.
 */
#include "app/appearance_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/board_pieces.h"
#include "app/branch_window.h"
#include "app/commands.h"
#include "app/comment_box.h"
#include "app/dialogs.h"
#include "app/info_panel.h"
#include "app/main_frame.h"
#include "app/record_window.h"
#include "platform/platform.h"
#include "platform/qt/modal_dialog.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "settings/settings.h"
#include "shell/appearance_rules.h"
#include "shell/board_geometry.h"
#include "shell/command_ids.h"
#include "shell/startup_rules.h"

namespace quendo::app {

// When set, choose_font calls this instead of showing a dialog. It receives the current font to
// alter, and false means cancelled.
std::function<bool(QFont&)> font_chooser_answer;

namespace {

// The position in this list is the number kept in board_grain and stand_grain, so the order must
// not change. Entry 4, the plain one, is what start-up picks on a screen with fewer than 256
// colours.
const char* const kGrains[] = {"木目１", "木目２", "木目３", "木目４", "無地"};
// The position is the size class that the appearance rules work with.
const char* const kSizes[] = {"特小", "小形", "中形", "普通", "大形", "特大", "超特大"};

bool true_colour() {
    return screen_bpp >= 16;
}

// update() only queues the painting, so several calls in one command cost a single repaint.
void repaint_view() {
    if (main_frame && main_frame->centralWidget()) main_frame->centralWidget()->update();
}

// Runs a chooser that has no dialog object of ours; a backend without a person answers
// from its script (the value then stays).
template <typename Run>
bool run_chooser(const std::string& name, Run run) {
    // Any scripted answer, even OK, returns false, because a script supplies no colour or font to
    // store.
    if (std::optional<int> scripted = platform::scripted_dialog(name)) return false;
    // The old value is put back rather than 0, so a chooser opened while another dialog is up does
    // not clear that dialog's flag.
    const int saved = platform::modal_dialog_open;
    platform::modal_dialog_open = 1;
    const bool ok = run();
    platform::modal_dialog_open = saved;
    return ok;
}

// The title also serves as the name under which a script answers. The new colour is stored before
// then() runs, since the refresh draws from the setting; choosing the same colour again skips the
// refresh.
void choose_colour(RgbColour& colour, const char* title, void (*then)()) {
    QColor chosen;
    const bool ok = run_chooser(title, [&] {
        chosen = QColorDialog::getColor(QColor(colour.red, colour.green, colour.blue), main_frame,
                                        QString::fromUtf8(title));
        return chosen.isValid();
    });
    if (!ok) return;
    const RgbColour next{static_cast<std::uint8_t>(chosen.red()),
                         static_cast<std::uint8_t>(chosen.green()),
                         static_cast<std::uint8_t>(chosen.blue())};
    if (next.red == colour.red && next.green == colour.green && next.blue == colour.blue) return;
    colour = next;
    then();
}

// A max_points of 0 sets no limit. Unlike choose_colour, then() runs after every accepted choice,
// even when the font is the same.
void choose_font(font_setting& setting, const char* title, int max_points, void (*then)()) {
    QFont chosen = font_of_setting(setting);
    const bool ok = font_chooser_answer ? font_chooser_answer(chosen) : run_chooser(title, [&] {
        bool accepted = false;
        chosen = QFontDialog::getFont(&accepted, font_of_setting(setting), main_frame,
                                      QString::fromUtf8(title));
        return accepted;
    });
    if (!ok) return;
    if (max_points > 0 && chosen.pointSize() > max_points) chosen.setPointSize(max_points);
    setting.face = chosen.family().toStdString();
    // The height is kept as a negative number of pixels. pixelSize() is -1 for a font given in
    // points, which are then converted at 96 dots per inch: 12 points become 16 pixels and are
    // stored as -16.
    setting.height = -(chosen.pixelSize() > 0 ? chosen.pixelSize() : chosen.pointSize() * 4 / 3);
    // Only two weights are kept, so a demi-bold font is stored as 0 like a regular one.
    setting.weight = chosen.weight() >= QFont::Bold ? 700 : 0;
    setting.italic = chosen.italic() ? 1 : 0;
    then();
}

// The resources are loaded before the repaint, so that the view is drawn with the new ones.
void reload_view() {
    if (shell_hooks.load_view_resources) shell_hooks.load_view_resources();
    repaint_view();
}

void on_piece_style() {
    // Copies from before the dialog: the globals are overwritten below, and apply_appearance needs
    // both states to see what changed.
    const int old_board = board_grain, old_stand = stand_grain, old_set = piece_set;
    const int old_external = external_pieces;
    const std::string old_path = piece_bmp_path;
    CPieceStyleDlg dialog(main_frame);
    dialog.board_grain_index = board_grain;
    dialog.stand_grain_index = stand_grain;
    // The one number piece_set is shown as two choices, size and typeface; ChosenSet joins them
    // again.
    dialog.size_class = appearance_size_class(piece_set, true_colour());
    dialog.typeface_item = typeface_item_of_set(piece_set, true_colour());
    dialog.external = external_pieces != 0;
    dialog.path = QString::fromStdString(piece_bmp_path);
    // Copies the fields set above into the controls, so it has to come after them.
    dialog.Load();
    const int result = platform::run_modal(dialog, "盤・駒の設定");
    if (result != QDialog::Accepted) {
        // The grains, the external switch and the path are written only after OK, so the set alone
        // is put back here.
        piece_set = static_cast<std::uint8_t>(old_set);
        return;
    }
    piece_set = static_cast<std::uint8_t>(dialog.ChosenSet());
    // A list without a selection has index -1, which would turn into 255 in the byte, the value
    // that start-up replaces with a default grain.
    board_grain = static_cast<std::uint8_t>(std::max(0, dialog.board->currentIndex()));
    stand_grain = static_cast<std::uint8_t>(std::max(0, dialog.stand->currentIndex()));
    external_pieces = dialog.external_box->isChecked() ? 1 : 0;
    piece_bmp_path = dialog.path_edit->text().toStdString();
    bool changed = external_pieces != old_external;
    // Only the source in use counts. With external pieces on, another path is a change and another
    // set is not; with them off it is the reverse. Flipping the switch itself is always a change.
    if (!changed) changed = external_pieces ? piece_bmp_path != old_path : piece_set != old_set;
    apply_appearance(changed, old_board, old_stand, old_set, old_external);
}

}  // namespace

// Builds the controls only; the caller sets the public fields and then calls Load to show them.
CPieceStyleDlg::CPieceStyleDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PieceStyleDialog"));
    setWindowTitle(QStringLiteral("盤・駒の設定"));
    auto* layout = new QGridLayout(this);
    board = new QComboBox(this);
    stand = new QComboBox(this);
    size = new QComboBox(this);
    typeface = new QComboBox(this);
    for (const char* g : kGrains) {
        board->addItem(QString::fromUtf8(g));
        stand->addItem(QString::fromUtf8(g));
    }
    for (const char* s : kSizes) size->addItem(QString::fromUtf8(s));
    external_box = new QCheckBox(QStringLiteral("外部駒使用(&G)"), this);
    path_edit = new QLineEdit(this);
    path_edit->setMaxLength(512);
    browse = new QPushButton(QStringLiteral("参照(&R)..."), this);
    layout->addWidget(new QLabel(QStringLiteral("盤"), this), 0, 0);
    layout->addWidget(board, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("駒台"), this), 1, 0);
    layout->addWidget(stand, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("駒の大きさ"), this), 2, 0);
    layout->addWidget(size, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("駒の書体"), this), 3, 0);
    layout->addWidget(typeface, 3, 1);
    layout->addWidget(external_box, 4, 0, 1, 2);
    layout->addWidget(path_edit, 5, 0, 1, 2);
    layout->addWidget(browse, 6, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 7, 0, 1, 2);
    connect(external_box, &QCheckBox::toggled, this, &CPieceStyleDlg::OnExternalToggled);
    // Connected after the sizes were added, because the first item moves the index from -1 to 0
    // and would already call OnSizeChanged.
    connect(size, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CPieceStyleDlg::OnSizeChanged);
    connect(browse, &QPushButton::clicked, this, &CPieceStyleDlg::Browse);
}

void CPieceStyleDlg::Load() {
    board->setCurrentIndex(board_grain_index);
    stand->setCurrentIndex(stand_grain_index);
    {
        // Without the blocker, OnSizeChanged would convert the typeface from a class that is not
        // shown yet. The list is filled directly below instead.
        const QSignalBlocker block(size);
        size->setCurrentIndex(size_class);
    }
    shown_class_ = size_class;
    FillTypefaces(size_class, typeface_item);
    external_box->setChecked(external);
    path_edit->setText(path);
    // setChecked signals only a change, so a box that stays unchecked would leave the controls
    // with the wrong enabling without this call.
    OnExternalToggled(external);
}

// The names offered depend on the size class, so the list is rebuilt each time. An item past the
// end becomes the last one: item 5 in a list of 3 selects 2.
void CPieceStyleDlg::FillTypefaces(int class_shown, int item) {
    typeface->clear();
    for (const std::string& name : typeface_items(std::max(0, class_shown), true_colour()))
        typeface->addItem(QString::fromStdString(name));
    typeface->setCurrentIndex(std::clamp(item, 0, typeface->count() - 1));
}

// The size and typeface choices apply only to the built-in sets, so they and the file controls are
// enabled in turn. Disabled controls keep their contents, and switching back brings the earlier
// choice up again.
void CPieceStyleDlg::OnExternalToggled(bool on) {
    typeface->setEnabled(!on);
    size->setEnabled(!on);
    browse->setEnabled(on);
    path_edit->setEnabled(on);
}

void CPieceStyleDlg::OnSizeChanged(int new_class) {
    // The old class and the old selection must be read first: the lines below overwrite the one
    // and clear the other.
    const int item = typeface_item_after_size_change(shown_class_, typeface->currentIndex(),
                                                     new_class, true_colour());
    shown_class_ = new_class;
    FillTypefaces(new_class, item);
}

// The reverse of the split made in on_piece_style. It gives a set even while external pieces are
// on, so piece_set stays valid for switching them off.
int CPieceStyleDlg::ChosenSet() const {
    return set_of_choice(std::max(0, size->currentIndex()), std::max(0, typeface->currentIndex()),
                         true_colour());
}

void CPieceStyleDlg::Browse() {
    platform::FileDialogRequest request;
    request.title = "外部駒ファイルの設定";
    request.filters = {{"BITMAP(*.BMP)", "*.BMP"}};
    // A relative path (the default "駒/") is under the program folder.
    std::string current = path_edit->text().toStdString();
    if (!current.empty() && current.front() != '/') current = program_folder + current;
    // Drops the file name and keeps its folder: "/a/b/x.bmp" opens "/a/b/". A path ending in a
    // slash keeps its last folder. The choice goes only into the edit line and reaches the setting
    // with OK.
    request.folder = QFileInfo(QString::fromStdString(current)).path().toStdString() + "/";
    std::string chosen;
    if (platform::ask_open_file(request, chosen))
        path_edit->setText(QString::fromStdString(chosen));
}

// Expects the new values in the globals and takes the old ones as arguments. With unchanged pieces
// it reloads at most the textures; otherwise it goes on to the font, the window size and the
// comment box.
void apply_appearance(bool pieces_changed, int old_board_grain, int old_stand_grain, int old_set,
                      int old_external) {
    const bool textures = board_grain != old_board_grain || stand_grain != old_stand_grain;
    // The grains are loaded before either reload of the pieces below, which are drawn over them.
    if (textures) load_grains();
    if (!pieces_changed) {
        // A texture change alone: the pieces are drawn anew over it, the window keeps its size.
        if (textures) load_piece_bitmaps();
        repaint_view();
        return;
    }
    // The chosen typeface is kept for the sizes the window will pick later.
    if (!external_pieces) startup_piece_style = piece_style_of_set(piece_set);
    load_piece_bitmaps();
    // With external pieces the height follows the cell width. Built-in sets reset it only when the
    // size class changes or external pieces are switched off, so a height the user chose survives
    // a mere change of typeface.
    if (external_pieces)
        info_font.height = info_font_height_of_cells(cell_w);
    else if (old_external || appearance_size_class(piece_set, true_colour()) !=
                                 appearance_size_class(old_set, true_colour()))
        info_font.height =
            info_font_height_of_class(appearance_size_class(piece_set, true_colour()));
    init_info_font();
    if (main_frame && main_frame->centralWidget()) {
        // The window takes the size that shows the new cells whole, at its top-left corner;
        // the view's refit then finds the chosen size class and keeps the set.
        QWidget* view = main_frame->centralWidget();
        // A maximized window has its size from the screen, so it is restored before the new size
        // is set.
        if (main_frame->isMaximized()) main_frame->showNormal();
        const CellSize fitted = fitted_view_size({cell_w, cell_h});
        // The difference between frame and view is what the menu, toolbars and status bar take up,
        // and it is kept. A frame 800 wide around a view of 780 becomes 920 wide for a fitted view
        // of 900.
        main_frame->resize(main_frame->width() - view->width() + fitted.width,
                           main_frame->height() - view->height() + fitted.height);
    }
    // Asked for only now, after the cells and the window have their new sizes.
    const view_rect box = piece_box_rect();
    place_comment_box(QRect(box.left, box.top, box.width(), box.height()));
    repaint_view();
    refresh_comments();
}

// Each entry pairs a setting with the least refresh that shows it: reload_view where resources are
// loaded again, repaint_view where painting is enough, and the record window's own refresh for its
// colours.
void install_appearance_commands() {
    set_command_handler(cmd::board_piece_dialog, on_piece_style);
    set_command_handler(cmd::board_colour,
                        [] { choose_colour(display_colours.board, "盤面色", reload_view); });
    set_command_handler(cmd::stand_colour,
                        [] { choose_colour(display_colours.stand, "駒台色", reload_view); });
    set_command_handler(cmd::background_colour,
                        [] { choose_colour(display_colours.background, "背景色", repaint_view); });
    set_command_handler(cmd::last_piece_colour, [] {
        choose_colour(display_colours.last_piece, "最終駒の色", reload_view);
    });
    set_command_handler(cmd::last_move_colour, [] {
        choose_colour(display_colours.last_move, "棋譜最終手の色", refresh_record_window);
    });
    set_command_handler(cmd::variation_colour, [] {
        choose_colour(display_colours.variation, "棋譜変化の色", refresh_record_window);
    });
    set_command_handler(cmd::info_font,
                        [] { choose_font(info_font, "情報フォント", 20, reload_view); });
    set_command_handler(cmd::record_font, [] {
        // The branch window shares this font but may not exist, hence the check before it is given
        // the new one.
        choose_font(record_font, "棋譜フォント", 0, [] {
            init_record_font();
            if (branch_window) branch_window->setFont(font_of_setting(record_font));
            refresh_branch_window();
        });
    });
    set_command_handler(cmd::coord_font,
                        [] { choose_font(coord_font, "座標フォント", 16, repaint_view); });
    set_command_handler(cmd::comment_font, [] {
        choose_font(comment_font, "コメントフォント", 0, apply_comment_font);
    });
}

}  // namespace quendo::app
