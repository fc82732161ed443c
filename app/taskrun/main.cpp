/*
 * Passes the arguments and std::cerr to TaskRunner::Main, returning its status.
 */
#include <iostream>

#include "win/TaskRunner.h"

int main(int argc, char** argv) {
    return tavo::win::TaskRunner::Main(argc, argv, std::cerr);
}
