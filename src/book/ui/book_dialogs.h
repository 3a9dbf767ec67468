// The dialogs of the book commands: the handicap with its standard book file, the options of
// the similar-position search, the evaluation and edge pawns of a position, the add of
// records and books, and the tree diagram's options.
#pragma once

#include <QDialog>
#include <array>
#include <string>
#include <vector>

#include "book/book_add.h"
#include "book/book_tree_text.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace quendo::app {

class CTeaiDlg : public QDialog {
    Q_OBJECT
  public:
    // handicap_only hides the book file; paths are the standard books of handicaps 0-9.
    CTeaiDlg(QWidget* parent, const QString& title, bool handicap_only, int handicap,
             const std::array<std::string, 10>& paths);
    int handicap() const;
    std::string path() const;
    const std::array<std::string, 10>& paths() const { return paths_; }
    void set_handicap(int code);
    // The book file chosen for the selected handicap: false (with the message) when it is
    // a book of another handicap.
    bool choose_file(const std::string& path);

  private:
    void browse();
    QComboBox* handicap_;
    QLineEdit* path_;
    std::array<std::string, 10> paths_;
};

class CSimilarSearchDlg : public QDialog {
    Q_OBJECT
  public:
    // options: bit 2 mirrored, bits 0-1 edge pawns.
    CSimilarSearchDlg(QWidget* parent, int options);
    int options() const;

  private:
    QCheckBox* mirror_;
    QCheckBox* edge_;
};

class CPositionInfoDlg : public QDialog {
    Q_OBJECT
  public:
    CPositionInfoDlg(QWidget* parent, int eval, bool file1, bool file9, int teai_code);
    int eval() const;
    bool file1() const;
    bool file9() const;
    bool below() const;
    QComboBox* eval_box() const { return eval_; }

  private:
    QComboBox* eval_;
    QCheckBox* file1_;
    QCheckBox* file9_;
    QCheckBox* below_;
};

class CAddToBookDlg : public QDialog {
    Q_OBJECT
  public:
    CAddToBookDlg(QWidget* parent, const book_add_options_t& options);
    book_add_options_t values() const;
    bool priority() const;
    void set_folder_mode(bool folder);
    void set_path(const QString& path);
    void set_priority(bool added_first);
    bool format_enabled() const;

  private:
    void update_enabling();
    void browse();
    QRadioButton* file_;
    QRadioButton* folder_;
    QLineEdit* path_;
    QSpinBox* moves_;
    QCheckBox* comments_;
    QCheckBox* subfolders_;
    QComboBox* format_;
    QRadioButton* original_;
    QRadioButton* added_;
    std::string last_folder_;
};

// The bookmark jump: the names in table order, the first one chosen at the start.
class CBookmarkJumpDg : public QDialog {
    Q_OBJECT
  public:
    CBookmarkJumpDg(QWidget* parent, const std::vector<std::string>& names);
    // The table position chosen, -1 for none.
    int choice() const;
    QListWidget* list() const { return list_; }

  private:
    QListWidget* list_;
};

class CTreeOutDlg : public QDialog {
    Q_OBJECT
  public:
    CTreeOutDlg(QWidget* parent, const book_tree_options_t& options);
    book_tree_options_t values() const;
    QSpinBox* depth_box() const { return depth_; }
    void set_half_width(bool on);

  private:
    QSpinBox* depth_;
    QRadioButton* zen_;
    QRadioButton* han_;
    QSpinBox* zen_width_;
    QSpinBox* han_width_;
};

}  // namespace quendo::app
