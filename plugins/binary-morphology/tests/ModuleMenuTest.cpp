/*
 * Checks that the module adds a separator and then its two commands, numbered upwards from the
 * resource base 17700, to one menu.
 */
#include "MorphologyFixture.h"

#include "support/MenuRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ModuleMenuTest = morphology_test::MorphologyFixture;

TEST_F(ModuleMenuTest, TheBooleanAndErosionCommandsGoInTheProcessMenu)
{
    EXPECT_EQ(quorvex_test::MenusOf(module, record.get()),
        (std::vector<std::string> {
            "400 -1 - 0", "400 -1 Boolean Operations\xC9 17701", "400 -1 Erosion and Dilation\xC9 17702" }));
}

} // namespace
