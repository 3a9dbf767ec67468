// The committed resources are exactly what the generator makes. The generator needs Python with
// Pillow and some Debian fonts, which the build does not; without them this test is skipped.
#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>

#include <set>

#include "bitmap_file.h"
#include "catalogue.h"

// Runs the generator as a child process, first with --check to learn whether it can work here,
// then with --out into a temporary directory, and compares the resulting names and bytes with the
// committed tree.
extern char** environ;

namespace quendo::test {
namespace {

int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    // posix_spawn does not search PATH, so args[0] must be a path. A result of -1 means no normal
    // exit, which no exit status can be mistaken for.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::set<std::string> listing(const std::string& root) {
    // The manifest lies outside both scanned folders, so it is put in by hand to have its bytes
    // compared too.
    std::set<std::string> out{"manifest.txt"};
    for (const char* folder : {"bitmaps", "icons"}) {
        DIR* dir = opendir((root + folder).c_str());
        if (!dir) continue;
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") out.insert(std::string(folder) + "/" + name);
        }
        closedir(dir);
    }
    return out;
}

TEST(ResourceGenerator, RegeneratesTheCommittedFilesByteForByte) {
    const std::string tool = resource_dir() + "tools/generate";
    if (run({tool, "--check"}) != 0)
        GTEST_SKIP() << "the generator's Python, Pillow or fonts are not installed";
    const std::string out = make_temp_dir();
    ASSERT_EQ(run({tool, "--out", out}), 0);
    auto committed = listing(resource_dir()), made = listing(out);
    EXPECT_EQ(committed, made);
    for (const std::string& f : committed) {
        // A file that was not made has already failed the set comparison.
        if (made.count(f)) {
            EXPECT_TRUE(read_bytes(resource_dir() + f) == read_bytes(out + f)) << f;
        }
    }
}

}  // namespace
}  // namespace quendo::test
