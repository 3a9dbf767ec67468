/*
 * Keeps a short list of typed texts in memory and moves it to and from a file in the settings
 * folder. The first count_ elements of entries_ are the list, newest first, and the file has the
 * same order. Add and Load both cut texts to the entry limit, so a stored entry can be compared
 * with a newly cut text.
 */
#include "program/input_history.h"

#include <algorithm>

#include "platform/codec.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace quendo {

// The setting is read once, here; a later change does not alter an existing object.
CInputHistory::CInputHistory(std::string stem)
    : CInputHistory(std::move(stem), info_history_count) {}

CInputHistory::CInputHistory(std::string stem, int capacity)
    : stem_(std::move(stem)), capacity_(std::clamp(capacity, 0, kMaxEntries)) {}

int CInputHistory::Add(const std::string& text) {
    // An entry is one line of the file: a line break would split it into two.
    const std::string one_line = text.substr(0, text.find_first_of("\r\n"));
    if (one_line.empty()) return 0;
    const std::string cut = codec::cp932_truncate(one_line, kEntryBytes);
    for (int i = 0; i < count_; ++i) {
        // The comparison uses the cut text, so two long inputs that differ only beyond the limit
        // are one entry.
        if (entries_[i] != cut) continue;
        // Only the entries above the match shift down: adding c to a, b, c gives c, a, b.
        std::rotate(entries_.begin(), entries_.begin() + i, entries_.begin() + i + 1);
        return 1;
    }
    // The whole array shifts and its last element drops out. With capacity 3 and three entries,
    // the oldest lands at index 3, outside count_. With capacity 0 the count stays 0.
    std::move_backward(entries_.begin(), entries_.end() - 1, entries_.end());
    entries_[0] = cut;
    count_ = std::min(count_ + 1, capacity_);
    return 2;
}

bool CInputHistory::Contains(const std::string& text) const {
    const std::string cut = codec::cp932_truncate(text, kEntryBytes);
    for (int i = 0; i < count_; ++i)
        if (entries_[i] == cut) return true;
    return false;
}

std::string CInputHistory::GetAt(int i) const {
    if (i < 0 || i >= count_) return {};
    return entries_[i];
}

std::string CInputHistory::FilePath() const {
    return platform::folders().settings + stem_ + ".his";
}

int CInputHistory::Load() {
    // The list is emptied before the file is read, so a failed read leaves it empty.
    count_ = 0;
    if (capacity_ <= 0) return 0;
    std::string bytes;
    if (!files::read_all(FilePath(), bytes)) return -1;
    // Each line is one entry whatever its length: a long line is cut, never split.
    std::size_t pos = 0;
    while (pos < bytes.size() && count_ < capacity_) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // Lines are appended rather than passed to Add, which would reverse their order.
        entries_[count_++] = codec::cp932_truncate(codec::from_cp932(line), kEntryBytes);
    }
    return 0;
}

int CInputHistory::Save() const {
    // With capacity 0 an existing file is left as it is.
    if (capacity_ <= 0) return 0;
    std::string text;
    for (int i = 0; i < count_; ++i) text += entries_[i] + "\n";
    return files::write_atomic(FilePath(), codec::to_cp932(codec::lf_to_crlf(text))) ? 0 : -1;
}

}  // namespace quendo
