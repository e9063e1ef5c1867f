// The line ends of the text files the program writes: whatever the text held, each line ends in one LF.

#include "foundation/TextFileLines.h"

#include <gtest/gtest.h>

TEST(TextFileLinesTest, EveryLineEndBecomesOneLineFeed)
{
    struct Case {
        const char* held;
        const char* written;
    };
    for (const Case& c :
        { Case { "a\tb\rc\td\r", "a\tb\nc\td\n" }, Case { "a\r\nb\r\n", "a\nb\n" }, Case { "a\nb\n", "a\nb\n" },
            Case { "\r\r\n\n\r", "\n\n\n\n" }, Case { "no end", "no end" }, Case { "", "" } })
        EXPECT_EQ(WithFileLineEnds(c.held), c.written) << c.held;
}
