// The UI tests' own main: one QApplication for the whole run, on the stack, so that it is
// torn down in order before the process ends (the widgets need it, and a leaked one would
// show up in the leak checker).
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The tests are listed by the build without the test environment: never ask for a
    // display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
