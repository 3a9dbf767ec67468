// The committed resources are exactly what their generators make: the bitmaps and icons from
// resources/tools/generate (Python with Pillow and some Debian fonts), the voice clips and the
// opening tune from resources/tools/make_sounds (espeak-ng and sox). The build needs none of
// these tools; scripts/deps.sh installs them, and a test whose tools are missing is skipped.
// Each test runs its generator into a temporary folder and compares the files byte for byte.
#include <dirent.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <set>
#include <string>
#include <vector>

#include "resources/bitmap_file.h"
#include "resources/catalogue.h"

extern char** environ;

namespace quendo::test {
namespace {

int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The files of the given folders below root, as "folder/name", with the extra names.
std::set<std::string> listing(const std::string& root, const std::vector<std::string>& folders,
                              std::set<std::string> out = {}) {
    for (const std::string& folder : folders) {
        DIR* dir = opendir((root + folder).c_str());
        if (!dir) continue;
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") out.insert(folder + "/" + name);
        }
        closedir(dir);
    }
    return out;
}

// Runs the tool into a fresh folder and compares what it made with the committed files.
void expect_regenerated(const std::string& tool_name, const std::vector<std::string>& folders,
                        const std::set<std::string>& extra) {
    const std::string tool = resource_dir() + "tools/" + tool_name;
    if (run({tool, "--check"}) != 0) GTEST_SKIP() << tool_name << ": its tools are not installed";
    const std::string out = make_temp_dir();
    ASSERT_EQ(run({tool, "--out", out}), 0);
    const auto committed = listing(resource_dir(), folders, extra);
    const auto made = listing(out, folders, extra);
    EXPECT_EQ(committed, made);
    for (const std::string& f : committed) {
        if (made.count(f)) {
            EXPECT_TRUE(read_bytes(resource_dir() + f) == read_bytes(out + f)) << f;
        }
    }
}

TEST(ResourceGenerator, RegeneratesTheCommittedBitmapsByteForByte) {
    expect_regenerated("generate", {"bitmaps", "icons"}, {"manifest.txt"});
}

TEST(ResourceGenerator, RegeneratesTheCommittedSoundsByteForByte) {
    expect_regenerated("make_sounds", {"voice", "音楽"}, {});
}

}  // namespace
}  // namespace quendo::test
