// Shared set-up of the print tests: the record world of the record tests, the print settings
// at their defaults, and a recording print surface with fixed metrics (a font of height H is
// H high, H / 16 leading, H / 2 average width).
#pragma once

#include <string>
#include <vector>

#include "platform/headless/recording_print_surface.h"
#include "print/print_layout.h"
#include "record/file_commands.h"
#include "record/record_fixture.h"
#include "settings/env_file.h"

namespace quendo::test {

class PrintTest : public RecordTest {
  protected:
    void SetUp() override {
        settings::restore_default_settings();
        RecordTest::SetUp();
        print_page_choice = 0;
        record_file_name = "test.kif";
        record_file_path = "/records/test.kif";
        // The layout of the default print font on the recording surface.
        print_layout = compute_print_layout({160, 10, 80}, false);
    }

    // Plays CSA moves in order; stops the test at the first that fails.
    void play_all(const std::vector<std::string>& moves) {
        for (const std::string& m : moves) ASSERT_EQ(play(m), 0) << m;
    }

    platform::RecordingPrintSurface surface;
};

// Fourteen moves of an even game, gote making the last.
inline const std::vector<std::string> fourteen_moves = {
    "+7776FU", "-3334FU", "+2726FU", "-8384FU", "+2625FU", "-8485FU", "+6978KI",
    "-4132KI", "+2524FU", "-2324FU", "+2824HI", "-0023FU", "+2426HI", "-8586FU"};

}  // namespace quendo::test
