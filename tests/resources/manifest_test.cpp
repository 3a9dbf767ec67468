// The manifest describes every generated file exactly, and the files are the ones committed.
#include <dirent.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "bitmap_file.h"
#include "catalogue.h"
#include "sha256.h"

namespace quendo::test {
namespace {

// Parses manifest.txt into a map from path to recorded fields and holds it against the disk. The
// listed paths must equal the directory listing, and each row's digest, plus its header fields for
// a bitmap, must match the file. The fields stay as text and are compared through std::to_string,
// so a width written 0360 would not match 360. Artwork and manifest changed together still agree
// with each other, which is why some digests are also written into the code.
struct Entry {
    std::string width, height, bits, colours, digest;
};

std::map<std::string, Entry> read_manifest() {
    std::ifstream in(resource_dir() + "manifest.txt");
    if (!in) throw std::runtime_error("manifest.txt is missing");
    std::map<std::string, Entry> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string path;
        Entry e;
        std::getline(fields, path, '\t');
        std::getline(fields, e.width, '\t');
        std::getline(fields, e.height, '\t');
        std::getline(fields, e.bits, '\t');
        std::getline(fields, e.colours, '\t');
        std::getline(fields, e.digest, '\t');
        // A row with too few columns leaves the digest empty, so this length test catches missing
        // fields too. A trailing carriage return makes it 65 characters and also throws.
        if (e.digest.size() != 64) throw std::runtime_error("bad manifest line: " + line);
        // emplace keeps the first row, so without this test a second one would vanish silently.
        if (!out.emplace(path, e).second) throw std::runtime_error("listed twice: " + path);
    }
    return out;
}

// A folder that cannot be opened gives an empty set, which the caller sees as missing files. Names
// get the folder in front to match the manifest's keys, as in bitmaps/SSS.bmp.
std::set<std::string> files_in(const std::string& folder) {
    std::set<std::string> out;
    DIR* dir = opendir((resource_dir() + folder).c_str());
    if (!dir) return out;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") out.insert(folder + "/" + name);
    }
    closedir(dir);
    return out;
}

TEST(ResourceManifest, ListsEveryGeneratedFileAndNothingElse) {
    auto manifest = read_manifest();
    std::set<std::string> listed, present;
    for (const auto& [path, e] : manifest) listed.insert(path);
    for (const char* folder : {"bitmaps", "icons"})
        for (const std::string& f : files_in(folder)) present.insert(f);
    EXPECT_EQ(listed, present);
}

TEST(ResourceManifest, HeadersAndDigestsMatchTheFiles) {
    std::map<std::string, std::string> seen_digest;
    for (const auto& [path, e] : read_manifest()) {
        SCOPED_TRACE(path);
        auto bytes = read_bytes(resource_dir() + path);
        EXPECT_EQ(sha256_hex(bytes), e.digest);
        // A piece set reused under another name would show up as two equal digests.
        auto [it, fresh] = seen_digest.emplace(e.digest, path);
        // When emplace finds the digest already there, it points at the earlier file, so the
        // message names both.
        EXPECT_TRUE(fresh) << "same bytes as " << it->second;
        if (path.ends_with(".bmp")) {
            Bitmap bm = load_bitmap(resource_dir() + path);
            EXPECT_EQ(e.width, std::to_string(bm.width));
            EXPECT_EQ(e.height, std::to_string(bm.height));
            EXPECT_EQ(e.bits, std::to_string(bm.bits));
            // A 4-bit bitmap with a full table needs 16 here, and one without a table needs 0.
            EXPECT_EQ(e.colours, std::to_string(bm.table.size()));
        }
    }
}

// A few files pinned by digest, so that a change to the artwork is made on purpose: the
// generator is deterministic, and regenerating must give these bytes again.
TEST(ResourceManifest, PinnedFilesKeepTheirDigests) {
    const std::map<std::string, std::string> pinned = {
        {"bitmaps/SSS.bmp", "3d4180d9db7b1358e26ebec2b0d18c159a56a435d8655b0d93ab6196f20b875b"},
        {"bitmaps/M_RUVA24.bmp",
         "2d722006566e67fe5c013fdeb4f625e41c0c670719f7487a85c05e5cc11859b4"},
        {"bitmaps/Mokume01.bmp",
         "8d2e20cebb9e8382fc983d915089c700b202530b847bcd5ef2faff101708ab6e"},
        {"bitmaps/toolbar128.bmp",
         "dbf22f0ad9e7481b85ada62aea4df6bef56394a0e663e8b4577546135fc92be5"},
    };
    for (const auto& [path, digest] : pinned)
        EXPECT_EQ(sha256_hex(read_bytes(resource_dir() + path)), digest) << path;
}

}  // namespace
}  // namespace quendo::test
