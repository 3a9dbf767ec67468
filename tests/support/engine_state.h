// The engine's process-wide state (the position stack, the search's and the planners' tables,
// their hooks, the settings) put back before every test, so that a test run after another in
// the same process starts where it would start alone. ctest runs each test in a process of its
// own; the whole-program shuffled runs would otherwise hand one test's leftovers to the next.
#pragma once

namespace quendo::test {

// Builds the board tables and registers a listener that keeps the state as it stands before
// the first test and puts it back before each test. A process that runs a single test keeps
// nothing: that test starts in the state the program started in. Called once, from the
// program's main before its tests run.
void install_engine_state_reset();

// The suite of the tests that call reset_engine_state() themselves: the state is kept for
// them even when the process runs only one of them.
inline constexpr const char* self_reset_suite = "EngineStateReset";

// Puts the kept state back now (also done before each test once installed). A test that
// calls it belongs to the suite self_reset_suite; called with nothing kept, it fails the
// test.
void reset_engine_state();

// Whether the process kept the state to put back (it runs more than one test, or a test of the
// suite self_reset_suite).
bool engine_state_kept();

}  // namespace quendo::test
