/*
 * Passes the process's arguments to RunMain and returns its exit code.
 */
#include "app/launcher.hpp"

int main(int argc, char** argv) { return golf::RunMain(argc, argv); }
