// Font names as the settings store them ("ＭＳ 明朝", "ＭＳ ゴシック", "FixedSys", ...) stay
// as written values; drawing maps them to a family installed on this desktop through one
// substitution table.
#pragma once

#include <string>
#include <vector>

namespace quendo::platform {

struct FontSubstitution {
    const char* stored;                  // the stored face name
    std::vector<const char*> installed;  // families to try, best first
};

// The table, in lookup order.
extern const std::vector<FontSubstitution> font_substitution_table;

// The family to draw a stored face with: the first installed family of its row; a face
// that is itself installed stays as it is; anything else falls back to the first
// installed family of the Gothic row, and finally to the stored name.
std::string substitute_font(const std::string& stored, const std::vector<std::string>& installed);

// The same through the backend's list of installed families (read once and kept).
std::string font_family_for(const std::string& stored);

}  // namespace quendo::platform
