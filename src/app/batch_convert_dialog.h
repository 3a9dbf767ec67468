// The dialog of the batch conversion (棋譜情報の一括設定): folder, subfolders, input kind,
// output format, the header texts with their input histories and the four switches.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;

namespace quendo::app {

class CBatchConvertDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CBatchConvertDlg(QWidget* parent = nullptr);

    // Transfers the first four values of batch_settings (switches cleared, texts empty) and
    // the histories into the controls.
    void OnInitDialog();
    // The folder picker behind "参照(&R)...".
    void OnBrowse();
    // The place combo is usable only while "場所を削除" is clear.
    void OnDeletePlace();
    // Takes the values into batch_settings, puts the texts on their histories and closes.
    void OnOK();
    // Takes the controls' values into batch_settings and the histories, once.
    void TakeValues();

    QComboBox* folder() const { return folder_; }
    QComboBox* input() const { return input_; }
    QComboBox* output() const { return output_; }
    QCheckBox* rewrite_files() const { return rewrite_files_; }

  private:
    QComboBox* folder_;
    QCheckBox* subfolders_;
    QComboBox* input_;
    QComboBox* output_;
    QComboBox* start_date_;
    QComboBox* event_;
    QComboBox* time_control_;
    QComboBox* place_;
    QLabel* user_label_;
    QComboBox* user5_;
    QCheckBox* rewrite_files_;
    QCheckBox* rewrite_header_;
    QCheckBox* delete_place_;
    QCheckBox* delete_comments_;
    bool taken_ = false;
};

// The command: the dialog, then the conversion of the chosen folder.
void BatchConvertRecords(QWidget* parent);

}  // namespace quendo::app
