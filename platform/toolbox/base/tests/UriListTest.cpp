/*
 * Feeds URI list texts to FilePathsOfUriList under the host name "bench" and compares the
 * resulting paths, order included.
 */
#include "toolbox/base/UriList.h"

#include <gtest/gtest.h>

namespace {

// An empty host, localhost and the name passed in count as local. Broken escapes and an encoded
// NUL drop their own entry without spoiling the ones after it.
TEST(UriList, FileUrisBecomeLocalPaths)
{
    struct Case {
        const char* list;
        std::vector<std::string> paths;
    } cases[] = {
        { "file:///tmp/probe.liff\r\n", { "/tmp/probe.liff" } },
        { "file:///tmp/a%20b%25.tif\r\nfile://localhost/tmp/c\r\nfile://bench/tmp/d\r\n",
            { "/tmp/a b%.tif", "/tmp/c", "/tmp/d" } },
        { "# a comment\r\nFILE:///x\nhttp://example.org/y\r\nfile://elsewhere/z\r\n\r\n", { "/x" } },
        { "file:///%C3%A9t%C3%A9", { "/\xC3\xA9t\xC3\xA9" } }, // no line end after the last
        { "file:///bad%2\r\nfile:///nul%00here\r\nfile:///bad%zz\r\nfile://\r\nfile:///ok \r\n", { "/ok" } },
        { "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(toolbox::FilePathsOfUriList(c.list, "bench"), c.paths) << c.list;
}

} // namespace
