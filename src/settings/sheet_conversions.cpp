/*
 * Converts settings between the form they are stored in and the form a dialog shows: template
 * text, list indexes, check boxes and typed numbers. Most conversions come in pairs, one for each
 * direction, and share no state. List choices stand for fixed steps, so a stored value between two
 * steps comes back as a step value after a round trip.
 */
#include "settings/sheet_conversions.h"

#include "platform/codec.h"

namespace quendo::settings {

namespace {

// Template texts pass through a 1024-byte buffer: once 1023 bytes are written nothing of
// the text is kept, so a long template is lost whole instead of ending mid-code.
constexpr std::size_t template_buffer_limit = 1023;

// The length comes from the lead byte; a stray continuation byte counts as 1, and a character cut
// off by the end of the text is clipped, so callers always advance and stay in bounds.
std::size_t utf8_char_length(std::string_view s, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    return i + n <= s.size() ? n : s.size() - i;
}

class LimitedText {
  public:
    // False once the limit is reached; the text is then empty for good.
    bool append(std::string_view piece) {
        if (lost_) return false;
        // The limit counts the CP932 width, not the UTF-8 bytes held in text_.
        bytes_ += codec::cp932_width(piece);
        if (bytes_ >= template_buffer_limit) {
            lost_ = true;
            text_.clear();
            return false;
        }
        text_ += piece;
        return true;
    }
    std::string take() { return std::move(text_); }

  private:
    std::string text_;
    std::size_t bytes_ = 0;
    bool lost_ = false;
};

}  // namespace

// Both "%c" and "%C" become CR LF; other % codes pass through unchanged. The way back writes "%c"
// only.
std::string page_template_to_edit_text(std::string_view stored) {
    LimitedText out;
    for (std::size_t i = 0; i < stored.size();) {
        if (stored[i] == '%' && i + 1 < stored.size() &&
            (stored[i + 1] == 'c' || stored[i + 1] == 'C')) {
            if (!out.append("\r\n")) break;
            i += 2;
            continue;
        }
        std::size_t n = utf8_char_length(stored, i);
        if (!out.append(stored.substr(i, n))) break;
        i += n;
    }
    return out.take();
}

std::string edit_text_to_page_template(std::string_view edit_text) {
    LimitedText out;
    for (std::size_t i = 0; i < edit_text.size();) {
        if (edit_text[i] == '\r' && i + 1 < edit_text.size() && edit_text[i + 1] == '\n') {
            if (!out.append("%c")) break;
            i += 2;
            continue;
        }
        // A bare LF is also a line break, while a CR without LF is copied as an ordinary
        // character.
        if (edit_text[i] == '\n') {
            if (!out.append("%c")) break;
            ++i;
            continue;
        }
        std::size_t n = utf8_char_length(edit_text, i);
        if (!out.append(edit_text.substr(i, n))) break;
        i += n;
    }
    return out.take();
}

// Picks the first step not below entries, capped at 10: 0x30000 passes 0x10000 and 0x20000 and
// gives index 2.
int mate_memory_index(int entries) {
    int index = 0;
    for (long long bound = 0x10000; index < 10 && entries > bound; bound <<= 1) ++index;
    return index;
}

namespace {
constexpr int mate_memory_by_index[11] = {0x10000,   0x20000,   0x40000,  0x80000,
                                          0x100000,  0x200000,  0x400000, 0x800000,
                                          0x1000000, 0x2000000, 0x4000000};
// Indexes 9 and 10 share one size, so the size alone does not tell which was chosen.
constexpr int kai_memory_by_index[11] = {0x80000,  0xA0000,  0xC0000,  0x100000, 0x180000, 0x200000,
                                         0x300000, 0x400000, 0x500000, 0x5A0000, 0x5A0000};
bool valid_memory_index(int index) {
    return index >= 0 && index <= 10;
}
}  // namespace

int short_mate_memory_for_index(int index) {
    return valid_memory_index(index) ? mate_memory_by_index[index] : 0x80000;
}
int long_mate_memory_for_index(int index) {
    return valid_memory_index(index) ? mate_memory_by_index[index] : 0x80000;
}
int kai_memory_for_index(int index) {
    return valid_memory_index(index) ? kai_memory_by_index[index] : 0x100000;
}

// Rounds up to the next step: 15 minutes gives index 2, which reads back as 20. Negative values
// take index 5, which main_time_for_index turns into -1.
int main_time_index(int minutes) {
    if (minutes < 0) return 5;
    if (minutes == 0) return 0;
    if (minutes <= 10) return 1;
    if (minutes <= 20) return 2;
    if (minutes <= 30) return 3;
    return 4;
}

int main_time_for_index(int index) {
    constexpr int minutes[5] = {0, 10, 20, 30, 60};
    return index >= 0 && index < 5 ? minutes[index] : -1;
}

int byoyomi_index(int seconds) {
    if (seconds <= 0) return 0;
    if (seconds <= 5) return 1;
    if (seconds <= 10) return 2;
    if (seconds <= 20) return 3;
    if (seconds <= 30) return 4;
    return 5;
}

// Index 5 and any index outside the table give 60.
int byoyomi_for_index(int index) {
    constexpr int seconds[5] = {0, 5, 10, 20, 30};
    return index >= 0 && index < 5 ? seconds[index] : 60;
}

int replay_interval_to_ms(int tenths) {
    return tenths * 100;
}
// Drops the part below 100 ms: 250 gives 2, which reads back as 200.
int replay_ms_to_interval(int milliseconds) {
    return milliseconds / 100;
}

int ki2_marks_choice(int stored) {
    return stored == 2 ? 0 : 1;
}
// A stored value other than 2 shows as choice 1 and is saved as 3.
int ki2_marks_for_choice(int choice) {
    return choice == 1 ? 3 : 2;
}

// Bit 0 is the book box, bit 1 the think box; only the lowest bit of each argument counts.
int randomness_from_boxes(int book_box, int think_box) {
    return ((think_box & 1) << 1) | (book_box & 1);
}

int variation_check_moves_for_entry(int entered) {
    // Makes an even entry the next odd number: 4 becomes 5, 5 stays.
    return entered | 1;
}

int serial_protocol_for_choice(int choice) {
    return choice == 1 ? 0 : 2;
}

unsigned book_max_positions_for_entry(unsigned entered, int installed_memory_mb, bool* lowered) {
    unsigned mb = installed_memory_mb > 0 ? static_cast<unsigned>(installed_memory_mb) : 0;
    // The division drops the remainder: with 4 MB, 49999 is kept but 50000 becomes 40000.
    bool over = entered / 10000 > mb;
    if (lowered) *lowered = over;
    if (!over) return entered;
    unsigned long long bound = static_cast<unsigned long long>(mb) * 10000;
    return bound > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<unsigned>(bound);
}

}  // namespace quendo::settings
