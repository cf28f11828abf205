// Entry point of every test executable: registers the game's types, then runs the tests.
#include <gtest/gtest.h>

#include "registration/RegisterGameTypes.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    RegisterGameTypes();
    return RUN_ALL_TESTS();
}
