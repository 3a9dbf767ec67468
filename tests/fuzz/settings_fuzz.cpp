// Fuzzes the settings file reader from memory. After any input every number lies in its
// setting's range, the window places and font sizes in their sane ranges, and what is written reads
// back to the same text and fits the reader's size limit: a value that could not survive the
// round trip (a quote that cuts a text, a number that overflows) is a finding, as is any crash or
// sanitizer report.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/codec.h"
#include "platform/headless/recording_backend.h"
#include "settings/env_file.h"
#include "settings/settings.h"
#include "settings/settings_table.h"

namespace {

quendo::platform::RecordingBackend& backend() {
    static quendo::platform::RecordingBackend b;
    return b;
}

void check_place(const quendo::WindowRect& r) {
    using quendo::settings::max_window_coordinate;
    if (r.x < -max_window_coordinate || r.x > max_window_coordinate ||
        r.y < -max_window_coordinate || r.y > max_window_coordinate || r.width < 1 ||
        r.width > max_window_coordinate || r.height < 1 || r.height > max_window_coordinate)
        std::abort();
}

void check_font(const quendo::font_setting& f) {
    using quendo::settings::max_font_height;
    using quendo::settings::max_font_weight;
    if (f.height < -max_font_height || f.height > max_font_height || f.weight < 0 ||
        f.weight > max_font_weight)
        std::abort();
}

// Every number of the table within its row's range.
void check_ranges() {
    for (const quendo::settings::SettingRow& row : quendo::settings::settings_table()) {
        for (const quendo::settings::NumberRef& n : row.numbers) {
            if (!n.in_range(n.get())) {
                std::fprintf(stderr, "%s: %lld out of range\n", row.key, n.get());
                std::abort();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quendo;
    static const bool ready = [] {
        platform::set_backend(&backend());
        return true;
    }();
    (void)ready;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    settings::restore_default_settings();
    settings::read_env_bytes(bytes);
    for (const WindowRect* r : {&main_window_rect, &record_window_rect, &branch_window_rect,
                                &comment_window_rect, &book_window_rect})
        check_place(*r);
    for (const font_setting* f :
         {&coord_font, &info_font, &comment_font, &status_font, &record_font})
        check_font(*f);
    check_ranges();

    const std::string written = settings::env_file_text();
    // The reader takes whatever the writer makes: no written file passes the size limit.
    if (codec::lf_to_crlf(codec::to_cp932(written)).size() > settings::env_file_size_limit())
        std::abort();
    settings::restore_default_settings();
    settings::read_env_bytes(codec::to_cp932(written));
    const std::string again = settings::env_file_text();
    // Bytes that are no CP932 text come back as a replacement character, which the writer
    // cannot give back; the comparison holds for files of valid text.
    const bool valid_text = written.find("\xEF\xBF\xBD") == std::string::npos;
    if (valid_text && again != written) {
        std::fprintf(stderr, "WRITTEN:\n%s\nAGAIN:\n%s\n", written.c_str(), again.c_str());
        std::abort();
    }
    backend().clear();
    return 0;
}
