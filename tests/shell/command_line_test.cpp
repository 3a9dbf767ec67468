/*
 * Feeds argument lists to parse_command_line and compares the outcome, flattened to one line by
 * describe, with an expected string. Whether a path exists is answered from a fixed set of names,
 * so the cases do not depend on the disk. The table covers the argument forms in combination,
 * while the last test reads the result's fields directly to check the defaults.
 */
#include "shell/command_line.h"

#include <set>

#include <gtest/gtest.h>

namespace quendo {
namespace {

// The files and folders that "exist" for these cases.
const std::set<std::string> kExisting = {
    "/home/pat/a.kif", "/home/pat",  "x.bod",   "x.kif",
    "my game.kif",     "/tmp/b.qj2", "/Px.bod", "-weird.kif",
};

// The lookup is an exact string match, so a new case whose argument must count as existing needs
// that very spelling in kExisting.
std::string parse(std::vector<std::string> args) {
    return describe(
        parse_command_line(args, [](const std::string& p) { return kExisting.count(p) != 0; }));
}

struct Case {
    std::vector<std::string> args;
    // The whole text must match, word order included. That order does not follow the arguments:
    // "x.kif +25" and "+25 x.kif" give the same line.
    std::string expected;
};

TEST(CommandLine, ReadsEachFormOfTheTable) {
    // Existence can decide the reading: "/Px.bod" is in the set and stays a file, while "/Pz.kif"
    // is not and becomes print with the file z.kif. Letter case matters for /cd: "/cd" and "/CD"
    // give cd, but "/Cd" and "/cD" paste. A move number too large for 32 bits is dropped and the
    // file still opens.
    const Case cases[] = {
        {{}, "-"},
        // A path with /p or /c inside is a file, never print or paste.
        {{"/home/pat/a.kif"}, "file=/home/pat/a.kif do=open action"},
        {{"/home/pat"}, "file=/home/pat do=open action"},
        // An absolute path that does not exist is still a path, reported by the reader.
        {{"/home/cd/missing.kif"}, "file=/home/cd/missing.kif do=open action"},
        {{"-P", "x.bod"}, "file=x.bod do=open,print action print_on_start"},
        {{"/p", "x.bod"}, "file=x.bod do=open,print action print_on_start"},
        {{"/Px.bod"}, "file=/Px.bod do=open action"},  // an existing file named so
        {{"/Pz.kif"}, "file=z.kif do=open,print action print_on_start"},
        {{"x.kif", "+25"}, "file=x.kif goto=25 do=open,goto action"},
        {{"+25", "x.kif"}, "file=x.kif goto=25 do=open,goto action"},
        {{"my game.kif"}, "file=my game.kif do=open action"},
        {{"/Cd"}, "do=paste action"},
        {{"/c"}, "do=paste action"},
        {{"/cD"}, "do=paste action"},
        {{"/cd"}, "cd"},
        {{"/CD"}, "cd"},
        {{"-cd", "x.kif"}, "file=x.kif do=open action cd"},
        {{"/C", "+12"}, "goto=12 do=paste,goto action"},
        {{"/Z"}, "unknown=/Z"},
        {{"--frobnicate"}, "unknown=--frobnicate"},
        {{"+"}, "-"},
        {{"+", "x.kif"}, "file=x.kif do=open action"},
        {{"+2x"}, "file=+2x do=open action"},
        {{"/Efoo"}, "env=foo"},
        {{"/efoo"}, "env=foo"},
        {{"/E", "foo"}, "env=foo"},
        {{"/E"}, "unknown=/E"},
        {{"/X100", "/y-20", "/KX30", "/ky", "40"}, "x=100 y=-20 kx=30 ky=40"},
        {{"/Xabc"}, "unknown=/Xabc"},
        {{"/G", "x.kif"}, "file=x.kif do=open,resume action"},
        {{"/r", "x.kif", "/g"}, "file=x.kif do=open,replay action"},
        {{"/B"}, "do=edit action"},
        {{"x.kif", "/B", "/P"}, "file=x.kif do=open,edit action print_on_start"},
        {{"/G"}, "action"},  // no file: nothing to resume
        {{"-weird.kif"}, "file=-weird.kif do=open action"},
        {{"/b/c.kif"}, "file=/b/c.kif do=open action"},
        {{"--help"}, "help"},
        {{"x.kif", "+99999999999"}, "file=x.kif do=open action"},
    };
    for (const Case& c : cases) {
        std::string joined;
        // Brackets keep the argument boundaries visible in a failure: [/E][foo] differs from
        // [/Efoo].
        for (const auto& a : c.args) joined += "[" + a + "]";
        EXPECT_EQ(parse(c.args), c.expected) << "arguments " << joined;
    }
}

TEST(CommandLine, EnvironmentDefaultsToTheStandardName) {
    // With no arguments there is no path to look up, so the existence check is left empty.
    CommandLine line = parse_command_line({}, {});
    EXPECT_EQ(line.env_name, "QUENDO7D");
    // The name is filled in even by default, so this flag tells a default from a chosen name.
    EXPECT_FALSE(line.env_named);
    EXPECT_FALSE(line.action);
}

}  // namespace
}  // namespace quendo
