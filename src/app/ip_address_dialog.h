// The address dialog of the TCP/IP link's calling side: the peer's address or host name,
// chosen from the input history "IPアドレス" and the candidate list "IPアドレス.txt" of the
// program folder, or typed.
#pragma once

#include <QDialog>
#include <string>

class QComboBox;

namespace quendo::app {

class CIpAddressDlg : public QDialog {
    Q_OBJECT
  public:
    CIpAddressDlg(QWidget* parent, const std::string& initial);
    std::string Address() const;

  private:
    void accept() override;
    QComboBox* address_ = nullptr;
};

// The candidate addresses of a list file's text (CP932 lines): no comment lines ('#'), no
// empty lines, lines cut at 4096 bytes.
std::vector<std::string> address_candidates(const std::string& file_bytes);

// Asks for the address (the text comes in as the initial one): false when cancelled.
bool AskPeerAddress(QWidget* parent, std::string& address);

}  // namespace quendo::app
