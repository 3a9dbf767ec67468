/*
 * Asks for the peer's address and remembers the ones confirmed. The constructor lists the saved
 * history first, then the candidates of the text file that the history lacks; OK runs the
 * overridden accept, which stores the text, and AskPeerAddress then hands it to the caller.
 */
#include "app/ip_address_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "app/dialogs.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/qt/modal_dialog.h"
#include "program/input_history.h"

namespace quendo::app {

namespace {
constexpr const char* kStem = "IPアドレス";
}

// Cuts the text at line feeds and then drops the carriage returns, so "a\r\n#b\nc" gives a and c.
// A last line without a line feed still counts: its end is the text's size, and start = size + 1
// then ends the loop.
std::vector<std::string> address_candidates(const std::string& file_bytes) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < file_bytes.size()) {
        std::size_t end = file_bytes.find('\n', start);
        if (end == std::string::npos) end = file_bytes.size();
        std::string line = file_bytes.substr(start, std::min<std::size_t>(end - start, 4096));
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        out.push_back(codec::from_cp932(line));
    }
    return out;
}

CIpAddressDlg::CIpAddressDlg(QWidget* parent, const std::string& initial) : QDialog(parent) {
    setWindowTitle(QStringLiteral("IPアドレスの入力"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("対戦相手のIPアドレス"), this));
    address_ = new QComboBox(this);
    address_->setEditable(true);
    // An address typed means that address: "192.168.0.1" must not complete to a listed
    // "192.168.0.10".
    address_->setCompleter(nullptr);
    CInputHistory history(kStem);
    history.Load();
    std::vector<std::string> listed;
    for (int i = 0; i < history.GetCount(); ++i) listed.push_back(history.GetAt(i));
    std::string bytes;
    // Folder and stem are joined as they are, so the folder must end with its separator. A file
    // that cannot be read adds nothing.
    if (files::read_all(platform::folders().program + kStem + ".txt", bytes))
        for (const std::string& c : address_candidates(bytes))
            if (!history.Contains(c)) listed.push_back(c);
    for (const std::string& entry : listed) address_->addItem(QString::fromStdString(entry));
    // Comes after the items, since the first one added would otherwise replace the initial text.
    address_->setCurrentText(QString::fromStdString(initial));
    layout->addWidget(address_);
    layout->addWidget(
        new QLabel(QStringLiteral("対戦相手が待機していることを確認してください。"), this));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::string CIpAddressDlg::Address() const {
    return address_->currentText().trimmed().toStdString();
}

void CIpAddressDlg::accept() {
    const std::string text = Address();
    // An empty text still closes the dialog with OK but is kept out of the history.
    if (!text.empty()) {
        CInputHistory history(kStem);
        history.Load();
        history.Add(text);
        history.Save();
    }
    QDialog::accept();
}

bool AskPeerAddress(QWidget* parent, std::string& address) {
    CIpAddressDlg dialog(parent, address);
    // On Cancel address keeps the caller's text; on OK it may come back empty.
    if (platform::run_modal(dialog, "IPアドレスの入力") != QDialog::Accepted) return false;
    address = dialog.Address();
    return true;
}

}  // namespace quendo::app
