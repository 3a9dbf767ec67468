/*
 * Maintains the recently used paths and turns them into menu texts. The first count_ elements of
 * paths_ are valid, newest first, and Load and Save carry them to and from the profile in that
 * order. Add and Load set changed, which tells the menu to rebuild itself.
 */
#include "program/recent_list.h"

#include <algorithm>

#include "platform/codec.h"
#include "platform/platform.h"

namespace quendo {

CRecentList recent_list;

namespace {
const char* const kSection = "MRU";
}

CRecentList::CRecentList() = default;

void CRecentList::Add(const std::string& path) {
    // Set before the checks, so even a path that is not listed causes a rebuild.
    changed = true;
    if (path.empty() || codec::cp932_width(path) > kMaxPathBytes) return;
    int found = -1;
    for (int i = 0; i < count_; ++i)
        if (paths_[i] == path) found = i;
    if (found >= 0) {
        // Moves the found path to the front and shifts only those above it, leaving count_ alone.
        std::rotate(paths_.begin(), paths_.begin() + found, paths_.begin() + found + 1);
        return;
    }
    std::move_backward(paths_.begin(), paths_.end() - 1, paths_.end());
    paths_[0] = path;
    count_ = std::min(count_ + 1, kCapacity);
}

std::string CRecentList::GetAt(int i) const {
    if (i < 0 || i >= count_) return {};
    return paths_[i];
}

std::string recent_display_name(const std::string& path) {
    const std::size_t limit = CRecentList::kDisplayBytes;
    if (codec::cp932_width(path) < limit) return path;
    // Without a folder part there is nothing to shorten, so the name is returned whole, even over
    // the limit.
    std::size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) return path;
    const std::string file = path.substr(cut + 1);
    std::string head = path.substr(0, cut);
    // Shorten the folder part at its last separator until the whole fits.
    for (;;) {
        std::size_t sep = head.find_last_of('/');
        if (sep == std::string::npos) return file;
        // The last folder goes first. "/home/user/records/title/season/final.kif" has 41 bytes;
        // dropping "season" gives "/home/user/records/title/.../final.kif" with 38, which fits.
        // When no separator is left, the file name stands alone, whatever its length.
        head.resize(sep);
        std::string shown = head + "/.../" + file;
        if (codec::cp932_width(shown) < limit) return shown;
    }
}

std::string CRecentList::GetDisplayName(int i) const {
    return recent_display_name(GetAt(i));
}

std::string CRecentList::GetMenuText(int i) const {
    std::string name;
    for (char c : GetDisplayName(i)) {
        if (c == '&') name += '&';
        name += c;
    }
    // The tenth entry, i = 9, gives 10 % 10 = 0 and so the key 0.
    const int number = (i + 1) % 10;
    return "&" + std::to_string(number) + " " + name;
}

void CRecentList::Load() {
    changed = true;
    count_ = 0;
    // A count out of range (negative, huge or not a number) is clamped; the entries
    // themselves decide how many are kept.
    int listed = std::clamp(platform::profile_int(kSection, "No.", 0), 0, kCapacity);
    // A count of digits too large for an int is still a count: it asks for every entry.
    const std::string text = platform::profile_string(kSection, "No.");
    // For example, "99999999999" read as 0 by profile_int still asks for all ten entries. Shorter
    // texts and those with other characters keep the clamped value.
    if (listed == 0 && text.size() > 9 && text.find_first_not_of("0123456789") == std::string::npos)
        listed = kCapacity;
    for (int i = 0; i < listed && count_ < kCapacity; ++i) {
        std::string path = platform::profile_string(kSection, "file" + std::to_string(i));
        // Unusable entries leave no gap: if file0 is empty, file1 becomes the first path.
        if (path.empty() || codec::cp932_width(path) > kMaxPathBytes) continue;
        paths_[count_++] = path;
    }
}

void CRecentList::Save() const {
    // The count limits what Load reads back, so higher-numbered entries left in the profile are
    // ignored.
    platform::write_profile_int(kSection, "No.", count_);
    for (int i = 0; i < count_; ++i)
        platform::write_profile_string(kSection, "file" + std::to_string(i), paths_[i]);
}

}  // namespace quendo
