/*
 * Holds one empty test, so the test target builds and runs.
 */
#include <gtest/gtest.h>
TEST(VandrelFoundation, Placeholder) {}
