/*
 * Holds one test that passes as soon as it runs.
 */
#include <gtest/gtest.h>

#include "shell/init.h"

TEST(Init, Placeholder) { SUCCEED(); }
