/*
 * Runs the program's GoogleTest tests, isolating the environment before anything else.
 */
#include <gtest/gtest.h>

#include "testsupport/TempDir.h"

int main(int argc, char** argv) {
    tavo::test::IsolateEnvironment();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
