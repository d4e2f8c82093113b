/*
 * Passes the command line and standard streams to Main.
 */
#include <iostream>

#include "tools/admin/admin.hpp"

int main(int argc, char** argv) { return golf::admin::Main(argc, argv, std::cout, std::cerr); }
