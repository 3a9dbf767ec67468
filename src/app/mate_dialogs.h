// The dialogs of the mate commands: the alternative-mate settings and the batch run.
#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace quendo::app {

// The settings of the alternative-mate check, as the dialog edits them.
struct YozumeSettings {
    int limit_mode = 0;
    int n_relative = 4;
    int n_absolute = 15;
    int promo_free = 0;
    int drop_free = 0;
    int time_on = 1;
    int seconds = 100;
    int progress_on = 0;
    int progress = 1024;
    int check_all = 1;
    int method = 0;  // 0 short, 2 long
    int order = 0;
    // From and into the process-wide settings.
    static YozumeSettings current();
    void store() const;
};

class CYozumeDlg : public QDialog {
    Q_OBJECT
  public:
    // show_drop_free: the drop-position check box is offered (it is on, or Shift is held).
    CYozumeDlg(QWidget* parent, const YozumeSettings& s, bool show_drop_free);
    YozumeSettings values() const;

  private:
    void update_enabling();
    QRadioButton* relative_;
    QRadioButton* absolute_;
    QSpinBox* n_relative_;
    QSpinBox* n_absolute_;
    QCheckBox* promo_free_;
    QCheckBox* drop_free_;
    QCheckBox* time_on_;
    QSpinBox* seconds_;
    QCheckBox* progress_on_;
    QSpinBox* progress_;
    QCheckBox* check_all_;
    QRadioButton* short_method_;
    QRadioButton* long_method_;
    QRadioButton* from_mate_;
    QRadioButton* from_current_;
};

// The batch dialog's values; the folder has no trailing separator while edited.
struct BatchSettings {
    std::string folder;
    int target = 2;
    int solve = 1;
    int check = 0;
    int output = 0;
    std::string comment;
    std::string time_text;
    int subfolders = 0;
};

class CTumeBatchDlg : public QDialog {
    Q_OBJECT
  public:
    CTumeBatchDlg(QWidget* parent, const BatchSettings& s);
    BatchSettings values() const;

  private:
    void update_enabling();
    void browse();
    QComboBox* folder_;
    QComboBox* target_;
    QCheckBox* solve_;
    QCheckBox* check_;
    QComboBox* output_;
    QPushButton* yozume_settings_;
    QComboBox* comment_;
    QComboBox* time_;
    QCheckBox* subfolders_;
};

}  // namespace quendo::app
