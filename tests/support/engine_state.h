// The engine's process-wide state (the position stack, the search's and the planners' tables,
// their hooks, the settings) put back before every test, so that a test run after another in
// the same process starts where it would start alone. ctest runs each test in a process of its
// own; the whole-program shuffled runs would otherwise hand one test's leftovers to the next.
#pragma once

namespace quendo::test {

// Builds the board tables, keeps the state as it then stands and registers a listener that
// puts it back before each test. Called once, from the program's main before its tests run.
void install_engine_state_reset();

// Puts the kept state back now (also done before each test once installed).
void reset_engine_state();

}  // namespace quendo::test
