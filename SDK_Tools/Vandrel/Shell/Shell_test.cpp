/*
 * A test with no assertions, so the shell's test target builds and runs.
 */
#include <gtest/gtest.h>
TEST(VandrelShell, Placeholder) {}
