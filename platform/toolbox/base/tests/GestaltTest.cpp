/*
 * Checks the answers of a process-wide table of system selectors, and the calls that add, replace
 * and delete its entries. The first two tests only read the built-in answers. The last one changes
 * them and must end with ResetGestalt, because the table outlives the test and others expect the
 * built-in values.
 */
#include "toolbox/base/Gestalt.h"

#include <gtest/gtest.h>

namespace {

TEST(Gestalt, AnswersAsAnIntelMacOnTenFour)
{
    struct Case {
        OSType selector;
        SInt32 mask;
        SInt32 expected; // the answer masked
    } cases[] = {
        { 'sysv', 0xFFFF, 0x1049 },
        { 'menu', 0x3, 0x3 }, // present, Aqua layout
        { 'evnt', 0x1, 0x1 },
        { 'os  ', 0x3, 0x2 },
        { 'scr#', -1, 1 },
        { 'appr', 0x1, 0x1 },
        { 'drag', 0x5, 0x5 },
        { 'fold', 0x1, 0x1 },
        { 'qd  ', -1, 0x0300 },
        { 'thds', 0x1, 0x1 },
        { 'sysa', -1, 10 },
        { 'qtim', SInt32(0xFF000000), 0x07000000 },
        { 'vm  ', 0x1, 0x1 },
    };
    // The mask limits each check to the bits that matter: 'os  ' must have its second bit set and
    // its lowest clear, 'qtim' is judged by its top byte, and -1 compares the whole answer.
    for (const Case& c : cases) {
        SInt32 response = 0;
        EXPECT_EQ(Gestalt(c.selector, &response), noErr) << std::hex << c.selector;
        EXPECT_EQ(response & c.mask, c.expected) << std::hex << c.selector;
    }
    SInt32 carbon = 0;
    EXPECT_EQ(Gestalt('cbon', &carbon), noErr);
    EXPECT_GT(carbon, 0);
    SInt32 memory = 0;
    EXPECT_EQ(Gestalt('ram ', &memory), noErr);
    EXPECT_GT(memory, 0);
}

TEST(Gestalt, UnknownSelectorsAndBadArguments)
{
    SInt32 response = 1234;
    EXPECT_EQ(Gestalt('zzzz', &response), gestaltUndefSelectorErr);
    // A failed lookup leaves the caller's variable as it was.
    EXPECT_EQ(response, 1234);
    EXPECT_EQ(Gestalt('edtn', &response), gestaltUndefSelectorErr);
    EXPECT_EQ(Gestalt('sysv', nullptr), paramErr);
}

TEST(Gestalt, TestsCanPlayAnOlderSystem)
{
    EXPECT_EQ(SetGestaltValue('sysv', 0x0922), noErr);
    SInt32 response = 0;
    Gestalt('sysv', &response);
    EXPECT_EQ(response, 0x0922);
    EXPECT_EQ(NewGestaltValue('sysv', 1), gestaltDupSelectorErr);
    EXPECT_EQ(ReplaceGestaltValue('zzzz', 1), gestaltUndefSelectorErr);
    EXPECT_EQ(NewGestaltValue('zzzz', 7), noErr);
    EXPECT_EQ(ReplaceGestaltValue('zzzz', 8), noErr);
    Gestalt('zzzz', &response);
    EXPECT_EQ(response, 8);
    EXPECT_EQ(DeleteGestaltValue('appr'), noErr);
    EXPECT_EQ(Gestalt('appr', &response), gestaltUndefSelectorErr);
    EXPECT_EQ(DeleteGestaltValue('appr'), gestaltUndefSelectorErr);

    // Resetting undoes three kinds of change at once: the replaced 'sysv', the deleted 'appr' and
    // the added 'zzzz'.
    toolbox::ResetGestalt();
    Gestalt('sysv', &response);
    EXPECT_EQ(response, 0x1049);
    EXPECT_EQ(Gestalt('appr', &response), noErr);
    EXPECT_EQ(Gestalt('zzzz', &response), gestaltUndefSelectorErr);
}

} // namespace
