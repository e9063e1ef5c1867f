/*
 * Checks what the module adds to the menus: a separator and a submenu numbered kBase + 1, both in
 * menu 400.
 */
#include "FiltersFixture.h"

#include "support/MenuRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using filters_test::kBase;
using FiltersMenuTest = filters_test::FiltersFixture;

TEST_F(FiltersMenuTest, TheFilterCommandsGoInTheProcessMenu)
{
    const std::string submenu = std::to_string(kBase + 1);
    EXPECT_EQ(quorvex_test::MenusOf(module, record.get()),
        (std::vector<std::string> { "400 -1 - 0", "400 -1 submenu " + submenu + " " + submenu }));
}

} // namespace
