// The input history of one text field: the last entries typed into it, most recent first,
// kept between runs in "<stem>.his" in the settings folder (CP932, one entry per line).
#pragma once

#include <array>
#include <string>

namespace quendo {

class CInputHistory {
  public:
    static constexpr int kMaxEntries = 10;
    // An entry keeps at most this many CP932 bytes, cut on a character boundary.
    static constexpr std::size_t kEntryBytes = 255;

    // The capacity is the setting 情報履歴数 (clamped to 0..10); 0 means the history is
    // neither loaded nor saved.
    explicit CInputHistory(std::string stem);
    CInputHistory(std::string stem, int capacity);

    // 0: empty text, nothing changed; 1: an entry already listed moved to the top;
    // 2: a new entry at the top.
    int Add(const std::string& text);
    bool Contains(const std::string& text) const;
    int GetCount() const { return count_; }
    int GetCapacity() const { return capacity_; }
    std::string GetAt(int i) const;
    // 0 done (also with capacity 0), -1 the file cannot be read or written.
    int Load();
    int Save() const;
    std::string FilePath() const;

  private:
    std::string stem_;
    int capacity_;
    int count_ = 0;
    std::array<std::string, kMaxEntries> entries_;
};

}  // namespace quendo
