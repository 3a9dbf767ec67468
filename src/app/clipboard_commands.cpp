/*
 * Connects the record exchange commands to the record code's copy, paste and merge functions, and
 * does the widget work two of them need. install_exchange_commands registers the handlers; several
 * stop the pondering search before they copy. The bitmap command grabs the frame's central widget,
 * converts the pixels and passes them to the platform clipboard. The variation diagram command
 * first runs a dialog that edits the shared variation_diagram_settings, and copies only after OK.
 */
#include "app/clipboard_commands.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/batch_convert_dialog.h"
#include "app/commands.h"
#include "app/dialogs.h"
#include "app/main_frame.h"
#include "platform/platform.h"
#include "platform/qt/modal_dialog.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/clipboard_export.h"
#include "record/clipboard_import.h"
#include "record/english.h"
#include "record/variation_diagram.h"
#include "settings/settings.h"
#include "shell/command_ids.h"

namespace quendo::app {

namespace {

// QSpinBox pulls a value outside its range to the nearest limit, so a stored depth of 200 appears
// as 120 in a 1 to 120 box, and OK then stores 120.
QSpinBox* spin(QWidget* parent, int low, int high) {
    auto* box = new QSpinBox(parent);
    box->setRange(low, high);
    return box;
}

// The copies of the board and of the KIF and KI2 texts read ply 0, which the pondering
// search must not be changing meanwhile.
void stop_pondering() {
    // The hook is optional; without one the copy simply goes ahead.
    if (shell_hooks.stop_pondering) shell_hooks.stop_pondering();
}

}  // namespace

// A missing view or a refused clipboard is reported to the user, while an empty area or a failed
// grab returns silently. The status text appears only after the clipboard has accepted the image.
void CopyBoardBitmap(QMainWindow* frame) {
    QWidget* view = frame ? frame->centralWidget() : nullptr;
    if (!view) {
        platform::show_error("クリップボードが使用できません。");
        return;
    }
    // Print preview keeps its button bar in the top 20 pixels; it is not part of the picture.
    const bool preview = app_mode == shell_mode::print_preview;
    const int top = preview ? 20 : 0;
    // A 640 x 480 view gives 639 x 479 from the top, or in print preview 639 x 459 starting at y =
    // 20.
    const QRect area(0, top, view->width() - 1, view->height() - 1 - top);
    if (area.width() <= 0 || area.height() <= 0) return;
    QImage picture = view->grab(area).toImage();
    if (picture.isNull()) return;
    // On a scaled screen the grab holds device pixels; the copy has the view's own size.
    if (picture.size() != area.size())
        picture = picture.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const bool monochrome = preview && bitmap_monochrome;
    // Reduced to two colours after the scaling, because smooth scaling would bring intermediate
    // shades back in.
    if (monochrome) picture = picture.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    // Both paths end in 32-bit pixels, which the loop below relies on when it reads each scan line
    // as QRgb.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    platform::Image image(picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        // Forces the alpha byte to FF so that every copied pixel is opaque.
        for (int x = 0; x < picture.width(); ++x) image.set(x, y, line[x] | 0xFF000000u);
    }
    // The second argument is 1 for the two-colour picture and 24 otherwise.
    if (!platform::set_clipboard_image(image, monochrome ? 1 : 24)) {
        platform::show_error("クリップボードが使用できません。");
        return;
    }
    platform::set_status_text("クリップボードへビットマップを出力しました。");
}

// Only builds the controls; their values come from run(). The two radio buttons share the group
// box as parent, which makes them exclude each other.
CVariationDiagramDlg::CVariationDiagramDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("棋譜変化図の出力");
    auto* form = new QFormLayout;
    depth_ = spin(this, 1, 120);
    form->addRow(new QLabel("手数：", this), depth_);
    auto* group = new QGroupBox("指し手の形式", this);
    full_ = new QRadioButton("全角(&Z)", group);
    half_ = new QRadioButton("半角(&H)", group);
    auto* radios = new QHBoxLayout(group);
    radios->addWidget(full_);
    radios->addWidget(half_);
    form->addRow(group);
    full_column_ = spin(this, 1, 20);
    half_column_ = spin(this, 1, 20);
    auto* widths = new QHBoxLayout;
    widths->addWidget(full_column_);
    widths->addWidget(half_column_);
    form->addRow(new QLabel("長さ", this), widths);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("OK", QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton("ｷｬﾝｾﾙ", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    setLayout(form);
}

// Cancel leaves the settings untouched. A move_form other than 1 selects the full-width button,
// and OK then stores it as 0.
int CVariationDiagramDlg::run() {
    VariationDiagramSettings& s = variation_diagram_settings;
    depth_->setValue(s.depth_limit);
    (s.move_form == 1 ? half_ : full_)->setChecked(true);
    full_column_->setValue(s.full_width_column);
    half_column_->setValue(s.half_width_column);
    int result = platform::run_modal(*this, "棋譜変化図の出力");
    if (result == QDialog::Accepted) {
        s.depth_limit = depth_->value();
        s.move_form = half_->isChecked() ? 1 : 0;
        s.full_width_column = full_column_->value();
        s.half_width_column = half_column_->value();
    }
    return result;
}

// run() has already written the new options to the settings when the copy starts.
void CopyVariationDiagram(QWidget* parent) {
    CVariationDiagramDlg dialog(parent);
    if (dialog.run() != QDialog::Accepted) return;
    copy_variation_diagram();
}

// The handlers keep the frame pointer, so they must not be run after the frame is gone.
void install_exchange_commands(CMainFrame* frame) {
    install_english_hooks();
    // The hook reports success only for a positive result of the paste.
    shell_hooks.paste_record = [] { return paste_record_from_clipboard(0) > 0; };

    // Wraps a copy function that takes a form so that pondering stops first. The inner lambda
    // captures both values by copy, since it outlives this function inside the handler table.
    auto stopping = [](void (*copy)(int), int form) {
        return [copy, form] {
            stop_pondering();
            copy(form);
        };
    };
    set_command_handler(cmd::copy_kif, stopping(copy_record_kif, clip_whole));
    set_command_handler(cmd::copy_kif_line, stopping(copy_record_kif, clip_current));
    set_command_handler(cmd::copy_ki2, stopping(copy_record_ki2, clip_whole));
    // The tsume copy is the KI2 writer with its own form, not a separate writer.
    set_command_handler(cmd::copy_tsume, stopping(copy_record_ki2, clip_tsume));
    set_command_handler(cmd::copy_ki2_line, stopping(copy_record_ki2, clip_current));
    set_command_handler(cmd::copy_record_english, [] { copy_record_english(); });
    set_command_handler(cmd::copy_csa, [] {
        stop_pondering();
        copy_record_csa();
    });
    set_command_handler(cmd::copy_board, [] {
        stop_pondering();
        copy_board_text();
    });
    set_command_handler(cmd::copy_board_gaiji, [] {
        stop_pondering();
        copy_board_gaiji();
    });
    set_command_handler(cmd::copy_board_english, [] { copy_board_english(); });
    set_command_handler(cmd::copy_variations, [frame] {
        // Pondering stops before the dialog opens, so it has been stopped even if the user then
        // cancels.
        stop_pondering();
        CopyVariationDiagram(frame);
    });
    set_command_handler(cmd::copy_bitmap, [frame] { CopyBoardBitmap(frame); });
    // Uses the same paste call as the hook above, but the result is not needed here.
    set_command_handler(cmd::paste, [] { paste_record_from_clipboard(0); });
    set_command_handler(cmd::merge, [] { merge_record_from_clipboard(); });
    set_command_handler(cmd::batch_header, [frame] { BatchConvertRecords(frame); });
}

}  // namespace quendo::app
