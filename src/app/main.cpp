/*
 * Passes the command line to run_application and returns its result as the exit status.
 */
#include "app/app.h"

int main(int argc, char** argv) {
    return quendo::app::run_application(argc, argv);
}
