/*
 * Turns a stored font name into the name of a family to draw with. font_family_for fetches the
 * backend's family list once, then hands it to substitute_font, which walks the table and its
 * fallbacks. The candidate lists stand before the table because it copies them while statics are
 * initialized in order.
 */
#include "platform/font_substitution.h"

#include <algorithm>
#include <mutex>

#include "platform/platform.h"

namespace quendo::platform {

namespace {
const std::vector<const char*> kMincho = {"IPAMincho", "IPAexMincho", "Noto Serif CJK JP",
                                          "IPAPMincho"};
const std::vector<const char*> kPMincho = {"IPAPMincho", "IPAexMincho", "Noto Serif CJK JP",
                                           "IPAMincho"};
const std::vector<const char*> kGothic = {"IPAGothic", "IPAexGothic", "Noto Sans Mono CJK JP",
                                          "Noto Sans CJK JP", "IPAPGothic"};
const std::vector<const char*> kPGothic = {"IPAPGothic", "IPAexGothic", "Noto Sans CJK JP",
                                           "IPAGothic"};
const std::vector<const char*> kUiGothic = {"Noto Sans CJK JP", "IPAPGothic", "IPAexGothic",
                                            "IPAGothic"};
const std::vector<const char*> kFixed = {"Noto Sans Mono CJK JP", "IPAGothic", "DejaVu Sans Mono",
                                         "Monospace"};
}  // namespace

// Proportional faces map to proportional families and fixed-pitch faces to fixed-pitch
// ones, because the record window and the diagrams line up columns by character width.
const std::vector<FontSubstitution> font_substitution_table = {
    {"ＭＳ 明朝", kMincho},         {"MS Mincho", kMincho},
    {"ＭＳ Ｐ明朝", kPMincho},      {"MS PMincho", kPMincho},
    {"ＭＳ ゴシック", kGothic},     {"MS Gothic", kGothic},
    {"ＭＳ Ｐゴシック", kPGothic},  {"MS PGothic", kPGothic},
    {"MS UI Gothic", kUiGothic},    {"ＭＳ ＵＩ ゴシック", kUiGothic},
    {"FixedSys", kFixed},           {"Fixedsys", kFixed},
    {"Terminal", kFixed},           {"System", kUiGothic},
    {"ＭＳ Ｐ ゴシック", kPGothic},
};

std::string substitute_font(const std::string& stored, const std::vector<std::string>& installed) {
    auto is_installed = [&](const std::string& family) {
        return std::find(installed.begin(), installed.end(), family) != installed.end();
    };
    for (const FontSubstitution& row : font_substitution_table) {
        // Names match byte for byte, so each spelling of a face needs its own row, as "FixedSys"
        // and "Fixedsys" have.
        if (stored != row.stored) continue;
        // With only "Noto Sans CJK JP" installed, "MS Gothic" passes over three families and
        // returns the fourth.
        for (const char* family : row.installed)
            if (is_installed(family)) return family;
        break;
    }
    if (!stored.empty() && is_installed(stored)) return stored;
    for (const char* family : kGothic)
        if (is_installed(family)) return family;
    return stored;
}

std::string font_family_for(const std::string& stored) {
    static std::mutex mutex;
    static std::vector<std::string> installed;
    static bool read = false;
    // Held during the backend call too, so installed_font_families must not call back into here.
    std::lock_guard lock(mutex);
    if (!read) {
        installed = backend().installed_font_families();
        // Set after the list has arrived. Even an empty list is kept, and fonts installed later
        // are not seen.
        read = true;
    }
    return substitute_font(stored, installed);
}

}  // namespace quendo::platform
