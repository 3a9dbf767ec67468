// Access-control lists as the kernel keeps them in the "system.posix_acl_access" and
// "system.posix_acl_default" attributes, so tests can set and compare them without the acl
// tools: a version word, then (tag, permissions, id) entries, little-endian, in tag order.
#pragma once

#include <sys/xattr.h>

#include <initializer_list>
#include <string>

namespace quendo::test {

struct AclEntry {
    unsigned tag;  // acl_user_obj ... acl_other
    unsigned perm;
    unsigned id = ~0u;  // a user or group for acl_named_user and acl_named_group
};
constexpr unsigned acl_user_obj = 0x01, acl_named_user = 0x02, acl_group_obj = 0x04,
                   acl_named_group = 0x08, acl_mask_entry = 0x10, acl_other_entry = 0x20;

inline std::string acl_bytes(std::initializer_list<AclEntry> entries) {
    std::string out = {2, 0, 0, 0};
    for (const AclEntry& e : entries) {
        for (unsigned v : {e.tag, e.perm}) out += {char(v & 0xFF), char(v >> 8)};
        for (int k = 0; k < 4; ++k) out += char((e.id >> (8 * k)) & 0xFF);
    }
    return out;
}

// The attribute's bytes, empty when the file has none.
inline std::string acl_of(const std::string& path, const char* attribute) {
    char buf[1024];
    const ssize_t n = ::getxattr(path.c_str(), attribute, buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

inline bool set_acl(const std::string& path, const char* attribute, const std::string& bytes) {
    return ::setxattr(path.c_str(), attribute, bytes.data(), bytes.size(), 0) == 0;
}

constexpr const char* acl_access = "system.posix_acl_access";
constexpr const char* acl_default = "system.posix_acl_default";

}  // namespace quendo::test
