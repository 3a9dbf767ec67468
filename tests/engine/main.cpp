// The engine tests' main: every test starts from the engine state the program had before its
// first test, whatever order the tests run in.
#include <gtest/gtest.h>

#include "support/engine_state.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    quendo::test::install_engine_state_reset();
    return RUN_ALL_TESTS();
}
