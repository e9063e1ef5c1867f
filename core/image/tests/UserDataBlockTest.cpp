/*
 * Checks how a layer's list of user variables is stored as a block of bytes and read back. A
 * hand-built reference block, kExposureBlock, anchors the tests: the writer must produce exactly
 * those bytes, and the reader is fed that block whole, altered and cut short. The small byte
 * helpers move data between vectors and Memory Manager handles, which each test disposes of
 * itself. The remaining tests cover attaching and detaching by name, the notice that reaches the
 * layer manager, and the largest count a block can hold.
 */
#include "LayerTestSupport.h"

#include "foundation/CException.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "foundation/CVariableList.h"
#include "foundation/Failure.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace layer_test;

namespace {

using Bytes = std::vector<unsigned char>;

// The terminating zero is part of the stored form of class names and of the variable's name, so
// offsets must count it: "CVariableList" takes 14 bytes, not 13.
Bytes Text(const char* text)
{
    return Bytes(text, text + std::strlen(text) + 1); // with its zero
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Copies the bytes out, so the result stays usable after the handle is disposed of. The handle
// still belongs to the caller.
Bytes BytesOf(Handle h)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*h);
    return Bytes(p, p + GetHandleSize(h));
}

// The caller must dispose of the handle. An empty vector gives a handle of size 0 and skips the
// copy, which the truncation test relies on for its first length.
Handle HandleOf(const Bytes& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// The block of a list with one number variable "Exposure" = 0.5 in group 3, as the current writer stores it.
const Bytes kExposureBlock = Join({ Text("CVariableList"), { 0x01, 0x00, 0x01 }, Text("CFloatVariable"), { 0x01 },
    { 0x3F, 0xE0, 0, 0, 0, 0, 0, 0 }, { 0x02 }, { 0, 0, 0, 8 }, Text("Exposure"), { 0x00, 0x03 }, { 0x00, 0x01 } });

class UserDataBlock : public ::testing::Test {
protected:
    // Each call adds a separate layer to the same document, so a test can write with one layer and
    // read with another that has no user data yet.
    CLayer* NewLayer() { return doc.Add(new CLayer(doc.Manager(), kImageLayer, 8)); }
    Document doc;
};

TEST_F(UserDataBlock, WritesTheListAsItsObjectStreamForm)
{
    // A layer that has had nothing attached gives no block at all, unlike one whose list has
    // become empty, checked at the end of this test.
    CLayer* layer = NewLayer();
    EXPECT_EQ(layer->GetUserDataTagBlockHandle(), nullptr);

    layer->AttachUserData(new CFloatVariable(CBetterString("Exposure"), 3, 0.5));
    Handle block = layer->GetUserDataTagBlockHandle();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(BytesOf(block), kExposureBlock);
    DisposeHandle(block);

    // The earlier program version's writer stores version-1 variables, without the second attribute.
    CVariable::SetObjectFileVersion(1);
    // The version is a static setting shared by all variables, so it is put back to 2 before any
    // check can end the test and leave later tests writing the old form.
    block = layer->GetUserDataTagBlockHandle();
    CVariable::SetObjectFileVersion(2);
    Bytes old(kExposureBlock.begin(), kExposureBlock.end() - 2);
    // Finds the variable's version byte by counting back from the end: 2 bytes of group, 4 of name
    // length, 9 of "Exposure" with its zero, and the byte itself. The shortened block has 57
    // bytes, so this is index 41.
    old[old.size() - 2 - 4 - 9 - 1] = 0x01;
    EXPECT_EQ(BytesOf(block), old);
    DisposeHandle(block);

    // From the detach call on, the test owns the variable, and the unique_ptr deletes it at the
    // end.
    std::unique_ptr<CVariable> detached(layer->GetUserDataByName(CBetterString("Exposure")));
    layer->DetachUserData(detached.get()); // taken out, not deleted
    EXPECT_EQ(detached->GetList(), nullptr);
    // Detaching the last variable leaves the list in place: the block is now a list with count 0,
    // not a null handle.
    block = layer->GetUserDataTagBlockHandle();
    EXPECT_EQ(BytesOf(block), Join({ Text("CVariableList"), { 0x01, 0x00, 0x00 } }));
    DisposeHandle(block);
}

TEST_F(UserDataBlock, ReadsBackWhatItWrote)
{
    CLayer* writer = NewLayer();
    writer->AttachUserData(new CFloatVariable(CBetterString("Exposure"), 3, 0.5));
    writer->AttachUserData(new CStringVariable(CBetterString("Objective"), 0, CBetterString("40x oil")));
    Handle block = writer->GetUserDataTagBlockHandle();

    CLayer* reader = NewLayer();
    reader->SetUserDataTagBlockHandle(block);
    EXPECT_NE(GetHandleSize(block), 0); // the caller keeps its block
    DisposeHandle(block);
    ASSERT_NE(reader->GetUserData(), nullptr);
    EXPECT_EQ(reader->GetUserData()->GetNumItems(), 2);
    CVariable* exposure = reader->GetUserDataByName(CBetterString("Exposure"));
    ASSERT_NE(exposure, nullptr);
    EXPECT_EQ(exposure->GetAsDouble(), 0.5);
    EXPECT_EQ(exposure->GetOwner(), 3);
    // The reader must also link each variable to its new list, since the link is not among the
    // stored bytes.
    EXPECT_EQ(exposure->GetList(), reader->GetUserData());
    auto* objective = dynamic_cast<CStringVariable*>(reader->GetUserDataByName(CBetterString("Objective")));
    ASSERT_NE(objective, nullptr);
    EXPECT_EQ(objective->GetAsCString(), "40x oil");

    // A version-1 variable reads back with the second attribute 1.
    Bytes old(kExposureBlock.begin(), kExposureBlock.end() - 2);
    // The same index 41 as in the writing test. The version byte has to change along with the cut,
    // or the reader would look for two bytes that are no longer there.
    old[old.size() - 2 - 4 - 9 - 1] = 0x01;
    Handle oldBlock = HandleOf(old);
    CLayer* third = NewLayer();
    third->SetUserDataTagBlockHandle(oldBlock);
    DisposeHandle(oldBlock);
    ASSERT_NE(third->GetUserDataByName(CBetterString("Exposure")), nullptr);
    EXPECT_EQ(third->GetUserDataByName(CBetterString("Exposure"))->GetAttribute(), 1);
}

// The second "Gain" takes the place of the first, while "gain" differs in case and counts as
// another name, so three attachments leave two variables.
TEST_F(UserDataBlock, AttachingReplacesByExactName)
{
    CLayer* layer = NewLayer();
    layer->AttachUserData(new CFloatVariable(CBetterString("Gain"), 0, 1));
    layer->AttachUserData(new CFloatVariable(CBetterString("Gain"), 0, 2));
    layer->AttachUserData(new CFloatVariable(CBetterString("gain"), 0, 3));
    EXPECT_EQ(layer->GetUserData()->GetNumItems(), 2);
    EXPECT_EQ(layer->GetUserDataByName(CBetterString("Gain"))->GetAsDouble(), 2);
    EXPECT_EQ(layer->GetUserDataByName(CBetterString("gain"))->GetAsDouble(), 3);
    EXPECT_EQ(layer->GetUserDataByName(CBetterString("GAIN")), nullptr);
    EXPECT_EQ(ErrorOf([&] { layer->AttachUserData(nullptr); }), -50);
    EXPECT_EQ(ErrorOf([&] { layer->DetachUserData(nullptr); }), -50);
    CLayer* bare = NewLayer();
    CFloatVariable loose(CBetterString("x"), 0, 0);
    // This layer has no list at all, which gives -108, while a null variable gives -50. The
    // variable lives on the stack, so the refused call must not delete it.
    EXPECT_EQ(ErrorOf([&] { bare->DetachUserData(&loose); }), -108);
    EXPECT_EQ(bare->GetUserDataByName(CBetterString("x")), nullptr);
}

TEST_F(UserDataBlock, RefusesBadBlocksAndLosesNothing)
{
    auto withByte = [](size_t at, unsigned char value) {
        Bytes bytes = kExposureBlock;
        bytes[at] = value;
        return bytes;
    };
    // Offsets into kExposureBlock: the list's version follows its 14-byte class name; 3 bytes of
    // version and count and a 15-byte class name lead to 32; the version byte and the 8-byte
    // number lead to 41.
    const size_t listVersion = 14, floatVersion = 14 + 3 + 15, variableVersion = floatVersion + 1 + 8;
    Bytes nameTooLong = kExposureBlock;
    nameTooLong[variableVersion + 4] = 0x7F; // name length far past the block's end
    Bytes twice = kExposureBlock; // a second variable that is a back-reference to the first
    // Index 16 is the low byte of the 16-bit count, raised to 2 so that the reader goes on to the
    // appended back-reference.
    twice[16] = 0x02;
    twice.insert(twice.end(), { 0x00, 0xFF, 0x00, 0x00, 0x00, 0x02 });
    struct Case {
        const char* what;
        Bytes bytes;
        long error;
    } cases[] = {
        { "list version 2", withByte(listVersion, 2), kObjectStreamFailure },
        { "number variable version 2", withByte(floatVersion, 2), kObjectStreamFailure },
        { "variable version 3", withByte(variableVersion, 3), kObjectStreamFailure },
        { "unknown class", Join({ Text("CNoSuchList"), { 0x01, 0x00, 0x00 } }), -50 },
        { "a registered class that is not a list", Join({ Text("CBetterString"), { 0, 0, 0, 0, 0 } }), -50 },
        { "a list as a variable",
            Join({ Text("CVariableList"), { 0x01, 0x00, 0x01 }, Text("CVariableList"), { 0x01, 0x00, 0x00 } }), -50 },
        { "null list", { 0x00, 0x00 }, -108 },
        { "null variable", Join({ Text("CVariableList"), { 0x01, 0x00, 0x01 }, { 0x00, 0x00 } }), -108 },
        { "one variable listed twice", twice, -50 },
        { "count beyond the block", withByte(16, 9), 0 },
        { "name length beyond the block", nameTooLong, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLayer* layer = NewLayer();
        Handle block = HandleOf(c.bytes);
        long error = ErrorOf([&] { layer->SetUserDataTagBlockHandle(block); });
        DisposeHandle(block);
        // An error of 0 in the table means that the block must fail, but with no particular code.
        if (c.error)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_NE(error, 0);
        // A failure halfway must not leave a partly read list on the layer.
        EXPECT_EQ(layer->GetUserData(), nullptr);
    }
}

// Tries the 59 lengths from 0 to 58. At 57 only the second attribute is missing; that length is
// valid for a version-1 variable, but the version byte here still says 2, so it must fail.
TEST_F(UserDataBlock, EveryTruncationFailsCleanly)
{
    for (size_t length = 0; length < kExposureBlock.size(); ++length) {
        SCOPED_TRACE(length);
        CLayer* layer = NewLayer();
        Handle block = HandleOf(Bytes(kExposureBlock.begin(), kExposureBlock.begin() + long(length)));
        EXPECT_NE(ErrorOf([&] { layer->SetUserDataTagBlockHandle(block); }), 0);
        DisposeHandle(block);
        EXPECT_EQ(layer->GetUserData(), nullptr);
    }
}

TEST_F(UserDataBlock, ALayerWithUserDataKeepsIt)
{
    CLayer* layer = NewLayer();
    layer->AttachUserData(new CFloatVariable(CBetterString("Kept"), 0, 1));
    CVariableList* list = layer->GetUserData();
    // The block itself is valid, so the refusal can only come from the list the layer already has.
    Handle block = HandleOf(kExposureBlock);
    EXPECT_EQ(ErrorOf([&] { layer->SetUserDataTagBlockHandle(block); }), -50);
    DisposeHandle(block);
    EXPECT_EQ(ErrorOf([&] { layer->SetUserDataTagBlockHandle(nullptr); }), -108);
    EXPECT_EQ(layer->GetUserData(), list);
    EXPECT_EQ(list->GetNumItems(), 1);
    EXPECT_NE(layer->GetUserDataByName(CBetterString("Kept")), nullptr);
}

TEST_F(UserDataBlock, ListChangesReachTheManager)
{
    CLayer* layer = NewLayer();
    CodeRecorder recorder;
    // The recorder listens to the manager, not to the layer or its list, so a code gets here only
    // if it is passed on.
    recorder.DependUpon(doc.Manager());
    layer->AttachUserData(new CFloatVariable(CBetterString("a"), 0, 1));
    layer->AttachUserData(new CFloatVariable(CBetterString("b"), 0, 1));
    EXPECT_FALSE(recorder.codes.empty()); // the list's own array codes, forwarded
}

// The stored count has 16 bits: a list of 65,535 variables reads back whole; a longer one is refused with the
// object data's failure, and the layer keeps its variables.
TEST_F(UserDataBlock, ListsLongerThanTheirCountCanHoldAreRefused)
{
    CLayer* layer = NewLayer();
    layer->AttachUserData(new CFloatVariable(CBetterString("v"), 0, 0));
    CVariableList* list = layer->GetUserData();
    // Adds 65,534 variables to the one attached, numbered so that item n holds n - 1. They go
    // straight to the list because AttachUserData would replace the earlier "v" each time.
    for (long n = 1; n < 0xFFFF; ++n)
        list->Add(new CFloatVariable(CBetterString("v"), 0, double(n)));
    Handle block = layer->GetUserDataTagBlockHandle();
    CLayer* reader = NewLayer();
    reader->SetUserDataTagBlockHandle(block);
    DisposeHandle(block);
    ASSERT_NE(reader->GetUserData(), nullptr);
    EXPECT_EQ(reader->GetUserData()->GetNumItems(), 0xFFFF);
    EXPECT_EQ(reader->GetUserData()->NthItem(0xFFFF)->GetAsDouble(), double(0xFFFE));

    // The 65,536th variable: the low 16 bits of this count are all zero, so a cut-off count would
    // read back as an empty list.
    list->Add(new CFloatVariable(CBetterString("v"), 0, 0));
    long error = 0;
    try {
        DisposeHandle(layer->GetUserDataTagBlockHandle());
    } catch (const CException& failure) {
        error = failure.error;
    }
    EXPECT_EQ(error, kObjectStreamFailure);
    EXPECT_EQ(list->GetNumItems(), 0x10000);
}

} // namespace
