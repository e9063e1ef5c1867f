/*
 * Feeds made-up os-release files to the host description and compares it with what uname reports.
 * PRETTY_NAME wins over NAME with VERSION, quotes and escapes are resolved, and the kernel name
 * stands alone when the file gives no name or does not exist.
 */
#include "toolbox/base/HostSystem.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/utsname.h>

namespace {

TEST(HostSystem, NamesTheDistributionKernelAndMachine)
{
    utsname names {};
    ASSERT_EQ(uname(&names), 0);
    const std::string kernel = std::string(names.sysname) + " " + names.release;
    struct Case {
        const char* osRelease; // null: no such file
        std::string expected;
    } cases[] = {
        { "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION=\"12\"\n",
            "Debian GNU/Linux 12 (bookworm), " + kernel },
        { "# a comment\nNAME='Arch Linux'\nVERSION=\"rolling \\\"edge\\\"\"\n",
            "Arch Linux rolling \"edge\", " + kernel },
        { "PRETTY_NAME=Plain\n", "Plain, " + kernel },
        { "garbage without an equals sign\n\n", kernel },
        { nullptr, kernel },
    };
    const std::string folder = quorvex_test::TestHome().MakeFolder("host-system");
    int n = 0;
    for (const Case& c : cases) {
        std::string path = folder + "/os-release-" + std::to_string(++n);
        // The temporary stream closes at the end of its statement, so the text is on disk before
        // HostSystemName reads it. For the null case the path is never created.
        if (c.osRelease)
            std::ofstream(path) << c.osRelease;
        EXPECT_EQ(toolbox::HostSystemName(path.c_str()), c.expected) << (c.osRelease ? c.osRelease : "(none)");
    }
    EXPECT_EQ(toolbox::HostMachineName(), names.machine);
    EXPECT_NE(toolbox::HostSystemName().find(kernel), std::string::npos);
}

} // namespace
