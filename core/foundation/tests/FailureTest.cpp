/*
 * These tests cover how an error is recorded, raised and turned into text. Failure and the FailIf
 * forms throw a CException and leave the error in gLastError and the message reference in
 * gLastMessage, while SetFailInfo records without throwing. A reference is a 32-bit number that
 * names either a string in a list or a text registered through SpecifyOwnText.
 */
#include "foundation/Failure.h"
#include "foundation/AlertFunctions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Both globals outlive a test, and SetFailInfo keeps a message that is already set, so a leftover
// reference would change later results.
class FailureTest : public testing::Test {
protected:
    void SetUp() override
    {
        gLastError = 0;
        gLastMessage = 0;
    }
};

TEST_F(FailureTest, FailureRecordsTheGlobalsAndThrowsTheSameValues)
{
    const SInt32 message = SpecifyMsg(134, 3);
    try {
        Failure(-108, message);
        FAIL() << "Failure returned";
    } catch (const CException& exception) {
        EXPECT_EQ(exception.error, -108);
        EXPECT_EQ(exception.message, message);
    }
    EXPECT_EQ(gLastError, -108);
    EXPECT_EQ(gLastMessage, message);
}

TEST_F(FailureTest, MessageReferencesEncodeAsDocumented)
{
    // The high half is the list number less 1024 and the low half is the index: 134 - 1024 = -890
    // and 1030 - 1024 = 6. List 0 is stored as 0, the same as list 1024.
    struct Case {
        short list, index;
        SInt16 high, low;
    } cases[] = {
        { 134, 3, -890, 3 },
        { 1030, 2, 6, 2 },
        { 0, 5, 0, 5 },
        { 1024, 4, 0, 4 },
    };
    for (const Case& c : cases) {
        SInt32 reference = SpecifyMsg(c.list, c.index);
        // The shift is done unsigned, and the cast to 16 bits then brings the sign back: 0xFC86
        // becomes -890.
        EXPECT_EQ(SInt16(UInt32(reference) >> 16), c.high) << c.list;
        EXPECT_EQ(SInt16(reference & 0xFFFF), c.low) << c.list;
    }
}

TEST_F(FailureTest, DecodingIsTheInverseOfEncoding)
{
    // A high half of 0 decodes to the default list 131, so list 0 does not come back as 0. For the
    // others 1024 is added again: -890 gives 134.
    struct Case {
        short list, index, decodedList;
    } cases[] = {
        { 134, 3, 134 },
        { 0, 4, 131 },
        { 1024, 4, 131 }, // list 1024 cannot be expressed: it names the default list
        { 1030, 2, 1030 },
        { 131, 7, 131 },
        { 30000, 1, 30000 },
    };
    for (const Case& c : cases) {
        MessageLocation location = DecodeMessageReference(SpecifyMsg(c.list, c.index));
        EXPECT_EQ(location.listId, c.decodedList) << c.list;
        EXPECT_EQ(location.index, c.index) << c.list;
    }
    // Reference 0 means no message; callers can tell by an index that is not positive.
    EXPECT_LE(DecodeMessageReference(0).index, 0);
}

TEST_F(FailureTest, SetFailInfoKeepsAnEarlierMessage)
{
    // The message set first wins: the call returns the old reference and replaces only the error.
    // With no message set, the new one is taken, as 7 is below, and a later 0 does not clear it.
    gLastMessage = SpecifyMsg(134, 2);
    EXPECT_EQ(SetFailInfo(-43, SpecifyMsg(134, 5)), SpecifyMsg(134, 2));
    EXPECT_EQ(gLastError, -43);
    EXPECT_EQ(gLastMessage, SpecifyMsg(134, 2));

    gLastMessage = 0;
    EXPECT_EQ(SetFailInfo(-50, 7), 7);
    EXPECT_EQ(gLastMessage, 7);
    EXPECT_EQ(SetFailInfo(short(-1), 0), 7);
    EXPECT_EQ(gLastError, -1); // sign-extended
}

TEST_F(FailureTest, CheckingForms)
{
    int object = 0;
    EXPECT_NO_THROW(FailIfNull(&object));
    EXPECT_THROW(FailIfNull(nullptr), CException);
    EXPECT_EQ(gLastError, -108);
    EXPECT_EQ(gLastMessage, 0);

    EXPECT_NO_THROW(FailIfOSErr(0));
    EXPECT_NO_THROW(FailIfOSErr(0x10000)); // only the low 16 bits count
    try {
        // 0xFFCE is 65486, and less 65536 that is -50.
        FailIfOSErr(0xFFCE); // -50 in the low half
        FAIL();
    } catch (const CException& exception) {
        EXPECT_EQ(exception.error, -50);
    }
}

TEST_F(FailureTest, DebugTextIsCutTo255Characters)
{
    Str255 text;
    // A Str255 has a length byte and room for 255 characters, so index 254 is the last one kept
    // and lands in text[255].
    std::string longText(300, 'x');
    longText[254] = 'y';
    DebugCStrToPascal(longText.c_str(), text);
    EXPECT_EQ(text[0], 255);
    EXPECT_EQ(text[255], 'y');

    DebugCStrToPascal("abc", text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "abc");
    // The buffer still holds "abc", so a length of 0 shows that empty input is written too.
    DebugCStrToPascal("", text);
    EXPECT_EQ(text[0], 0);
}

} // namespace

// A failure's own text is found by its reference, by the error texts' lookup too, until eight newer ones have taken
// the places kept; a stale or listed reference names none.
TEST_F(FailureTest, OwnTextsAreFoundByTheirReferenceUntilReplaced)
{
    // GetOwnText's result decides between the text and "none", so an unknown reference cannot pass
    // for an empty text.
    const auto textOf = [](SInt32 message) {
        Str255 text = { 0 };
        return GetOwnText(message, text) ? std::string(reinterpret_cast<const char*>(text + 1), text[0])
                                         : std::string("none");
    };
    const SInt32 first = SpecifyOwnText("The serial port /dev/ttyUSB0 could not be opened: No such file or directory.");
    EXPECT_EQ(textOf(first), "The serial port /dev/ttyUSB0 could not be opened: No such file or directory.");
    Str255 shown;
    // The reference decides the text shown, ahead of error number 2.
    GetErrorMsgText(2, first, shown);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown + 1), shown[0]), textOf(first));
    const SInt32 second = SpecifyOwnText(std::string(300, 'x').c_str());
    EXPECT_EQ(textOf(second), std::string(255, 'x'));
    // With second, these seven make eight newer texts, which pushes first out. Second has only
    // seven after it and keeps its place.
    for (int n = 0; n < 7; ++n)
        SpecifyOwnText("later");
    EXPECT_EQ(textOf(first), "none");
    EXPECT_EQ(textOf(second), std::string(255, 'x'));
    EXPECT_EQ(textOf(SpecifyMsg(131, 2)), "none");
    EXPECT_EQ(textOf(0), "none");
}
