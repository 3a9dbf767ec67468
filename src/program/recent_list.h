// The list of recently used files of the file menu, most recent first, kept in the
// profile's section "MRU".
#pragma once

#include <array>
#include <string>

namespace quendo {

class CRecentList {
  public:
    static constexpr int kCapacity = 10;
    // A path longer than this (CP932 bytes) is not listed: cut, it would name another file.
    static constexpr std::size_t kMaxPathBytes = 511;
    // Display names are shorter than this many CP932 bytes where the path allows it.
    static constexpr std::size_t kDisplayBytes = 40;

    CRecentList();

    // Puts the path at the top; an entry already listed moves up instead.
    void Add(const std::string& path);
    int GetCount() const { return count_; }
    std::string GetAt(int i) const;
    // The path as the menu shows it: a long path keeps its first folders and its file
    // name around "...".
    std::string GetDisplayName(int i) const;
    // The menu item's text: "&1 name" .. "&9 name", "&0 name" for the tenth, with every
    // '&' of the name doubled so that it shows as itself.
    std::string GetMenuText(int i) const;
    void Load();
    void Save() const;

    // Set when the file menu must be rebuilt; the menu clears it.
    bool changed = true;

  private:
    std::array<std::string, kCapacity> paths_;
    int count_ = 0;
};

// The display name of one path (the rule behind GetDisplayName).
std::string recent_display_name(const std::string& path);

// The one list of the program.
extern CRecentList recent_list;

}  // namespace quendo
