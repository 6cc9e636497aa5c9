// Every test program runs with HOME and XDG_* pointed at a temporary folder, never the real home.
#include <gtest/gtest.h>

#include "support/temp_home.hpp"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    tovrin::test::isolate_home();
    return RUN_ALL_TESTS();
}
