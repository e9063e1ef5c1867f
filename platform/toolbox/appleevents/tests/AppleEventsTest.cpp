/*
 * Tests the Apple Event Manager at two levels: descriptors on their own, and events that reach
 * handlers in this process. The descriptor tests build values, coerce them, nest them in lists and
 * records, flatten them and compare the raw bytes. The dispatch tests install a handler, send or
 * post an event and then look at what the handler stored in gSeen, what was posted and what the
 * reply holds. A posted event waits until AEProcessAppleEvent is given a record with its class and
 * ID, so posting has to come before processing. Handlers and globals are shared by the whole
 * process, which is why the dispatch fixture resets them around each test.
 */
#include "toolbox/appleevents/AEDataModel.h"
#include "toolbox/appleevents/AEFlattener.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/Files.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Gives the value's bytes as they lie in memory, so numbers are in the machine's own byte order,
// as descriptor data holds them.
template <typename T> std::string Bytes(T value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// The size is asked for first because AEGetDescData fills no more than the buffer it gets.
std::string DataOf(const AEDesc& desc)
{
    std::string data(size_t(AEGetDescDataSize(&desc)), '\0');
    EXPECT_EQ(AEGetDescData(&desc, data.data(), Size(data.size())), noErr);
    return data;
}

// The caller owns the result and disposes it, directly or by handing its address to a Descs.
AEDesc Make(DescType type, const std::string& data)
{
    AEDesc desc;
    EXPECT_EQ(AECreateDesc(type, data.data(), Size(data.size()), &desc), noErr);
    return desc;
}

// Disposes the descriptors it is given when the test ends.
class Descs {
public:
    ~Descs()
    {
        for (AEDesc* desc : mDescs)
            AEDisposeDesc(desc);
    }
    // Returns the pointer it registers, so it can wrap the output argument of the call that fills
    // the descriptor. The address is kept, not the contents: what gets disposed is whatever the
    // variable holds at the end, so it can be registered once and filled again later. This needs a
    // failed call to leave a null descriptor behind.
    AEDesc* operator()(AEDesc* desc)
    {
        mDescs.push_back(desc);
        return desc;
    }

private:
    std::vector<AEDesc*> mDescs;
};

TEST(AEDescriptorTest, CreateDuplicateReplaceAndDispose)
{
    AEDesc desc = Make(typeSInt32, Bytes<SInt32>(-7));
    AEDesc copy;
    ASSERT_EQ(AEDuplicateDesc(&desc, &copy), noErr);
    // Changes the type and the data of the original after it was duplicated; the copy must still
    // read as the long -7.
    ASSERT_EQ(AEReplaceDescData(typeChar, "abc", 3, &desc), noErr);
    EXPECT_EQ(desc.descriptorType, typeChar);
    EXPECT_EQ(DataOf(desc), "abc");
    EXPECT_EQ(copy.descriptorType, typeSInt32);
    EXPECT_EQ(DataOf(copy), Bytes<SInt32>(-7));

    char small[2] = {};
    EXPECT_EQ(AEGetDescData(&desc, small, sizeof small),
        noErr); // truncated to the buffer
    EXPECT_EQ(std::string(small, 2), "ab");
    EXPECT_EQ(AEGetDescData(&desc, small, -1), paramErr);
    // Left uninitialised, so the null type checked below must come from the failed call itself.
    AEDesc bad;
    EXPECT_EQ(AECreateDesc(typeChar, "x", -1, &bad), paramErr);
    EXPECT_EQ(bad.descriptorType, typeNull);
    EXPECT_EQ(AECreateDesc(typeChar, nullptr, 4, &bad), paramErr);

    AEDisposeDesc(&desc);
    EXPECT_EQ(desc.descriptorType, typeNull);
    EXPECT_EQ(desc.dataHandle, nullptr);
    // Disposing turned the descriptor into a null one, and disposing that again is harmless.
    EXPECT_EQ(AEDisposeDesc(&desc), noErr);
    AEDisposeDesc(&copy);
}

// Covers the index rules for lists: 0 and count + 1 append, 1 to count replace, and other indexes
// are refused.
TEST(AEDescriptorTest, ListPutGetReplaceDeleteAndIndexErrors)
{
    Descs descs;
    AEDescList list;
    ASSERT_EQ(AECreateList(nullptr, 0, false, descs(&list)), noErr);
    EXPECT_EQ(list.descriptorType, typeAEList);
    SInt32 one = 1, two = 2, three = 3;
    ASSERT_EQ(AEPutPtr(&list, 0, typeSInt32, &one, 4), noErr);
    ASSERT_EQ(AEPutPtr(&list, 2, typeSInt32, &two, 4),
        noErr); // count + 1 appends
    ASSERT_EQ(AEPutPtr(&list, 1, typeSInt32, &three, 4), noErr); // replaces
    // The list now holds 3 and 2, so index 3 would still append while 4 would leave a gap.
    EXPECT_EQ(AEPutPtr(&list, 4, typeSInt32, &one, 4), errAEIllegalIndex);
    EXPECT_EQ(AEPutPtr(&list, -1, typeSInt32, &one, 4), errAEIllegalIndex);
    long count = 0;
    ASSERT_EQ(AECountItems(&list, &count), noErr);
    EXPECT_EQ(count, 2);

    SInt16 value = 0;
    DescType type = 0;
    Size size = 0;
    // Starts at 1 so that the 0 expected below proves the call wrote it; list items have no
    // keyword.
    AEKeyword key = 1;
    // The item is stored as a long and asked for as a short, so the type and size reported are
    // those after the coercion: 2 bytes, not 4.
    ASSERT_EQ(AEGetNthPtr(&list, 1, typeSInt16, &key, &type, &value, sizeof value, &size), noErr);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(type, typeSInt16);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(key, 0u);
    for (long bad : { 0L, 3L, -1L })
        EXPECT_EQ(AEGetNthPtr(&list, bad, typeWildCard, nullptr, nullptr, &value, 2, nullptr), errAEIllegalIndex);
    EXPECT_EQ(AESizeOfNthItem(&list, 2, &type, &size), noErr);
    EXPECT_EQ(size, 4);

    // Deleting closes the gap: the 2 moves from index 2 to index 1, and index 2 is then out of
    // range.
    ASSERT_EQ(AEDeleteItem(&list, 1), noErr);
    ASSERT_EQ(AEGetNthPtr(&list, 1, typeSInt32, nullptr, nullptr, &two, 4, nullptr), noErr);
    EXPECT_EQ(two, 2);
    EXPECT_EQ(AEDeleteItem(&list, 2), errAEIllegalIndex);
    // Keywords belong to records; a plain list refuses them, just as a record refuses an item
    // without one.
    EXPECT_EQ(AEPutKeyPtr(&list, 'kkkk', typeSInt32, &one, 4), errAEWrongDataType);

    AEDesc plain = Make(typeSInt32, Bytes<SInt32>(1));
    descs(&plain);
    EXPECT_EQ(AECountItems(&plain, &count), errAEWrongDataType);
    EXPECT_EQ(AEPutPtr(&plain, 0, typeSInt32, &one, 4), errAEWrongDataType);
}

TEST(AEDescriptorTest, RecordKeysAndNestedDeepCopies)
{
    Descs descs;
    AERecord record;
    ASSERT_EQ(AECreateList(nullptr, 0, true, descs(&record)), noErr);
    EXPECT_TRUE(AECheckIsRecord(&record));
    ASSERT_EQ(AEPutKeyPtr(&record, 'name', typeChar, "Beta", 4), noErr);
    ASSERT_EQ(AEPutKeyPtr(&record, 'name', typeChar, "Gamma", 5),
        noErr); // same key replaces
    AEDescList inner;
    ASSERT_EQ(AECreateList(nullptr, 0, false, descs(&inner)), noErr);
    ASSERT_EQ(AEPutPtr(&inner, 0, typeChar, "x", 1), noErr);
    ASSERT_EQ(AEPutKeyDesc(&record, 'list', &inner), noErr);
    ASSERT_EQ(AEPutPtr(&inner, 0, typeChar, "y", 1),
        noErr); // the record holds its own copy

    long count = 0;
    ASSERT_EQ(AECountItems(&record, &count), noErr);
    // The second 'name' took the place of the first, so two items remain: 'name' and 'list'.
    EXPECT_EQ(count, 2);
    char name[16] = {};
    Size size = 0;
    ASSERT_EQ(AEGetKeyPtr(&record, 'name', typeChar, nullptr, name, sizeof name, &size), noErr);
    EXPECT_EQ(std::string(name, size_t(size)), "Gamma");
    AEDesc nested;
    ASSERT_EQ(AEGetKeyDesc(&record, 'list', typeWildCard, descs(&nested)), noErr);
    ASSERT_EQ(AECountItems(&nested, &count), noErr);
    // Still 1, because the "y" went into inner after the record had copied it.
    EXPECT_EQ(count, 1);

    AEKeyword key = 0;
    AEDesc second;
    // The items of a record can also be read by index, and the keyword output then tells which one
    // was found.
    ASSERT_EQ(AEGetNthDesc(&record, 2, typeWildCard, &key, descs(&second)), noErr);
    EXPECT_EQ(key, AEKeyword('list'));

    EXPECT_EQ(AEGetKeyPtr(&record, 'none', typeChar, nullptr, name, sizeof name, &size), errAEDescNotFound);
    EXPECT_EQ(AEDeleteKeyDesc(&record, 'name'), noErr);
    EXPECT_EQ(AEDeleteKeyDesc(&record, 'name'), errAEDescNotFound);
    EXPECT_EQ(AEPutDesc(&record, 0, &inner), errAEWrongDataType);
}

// One row of the coercion table. Both strings hold raw bytes, not printable values, and expected
// is looked at only when err is noErr.
struct CoercionCase {
    const char* name;
    DescType from;
    std::string data;
    DescType to;
    OSErr err;
    std::string expected;
};

// A Point stores v before h, so the vertical coordinate comes first in the bytes.
std::string Point16(SInt16 v, SInt16 h)
{
    return Bytes(Point { v, h });
}

// For the text rows: typeIntlText carries four bytes of script and language codes before its
// characters, so "ab" is too short to be one. The byte 0x8E is e with an acute accent in Mac
// Roman, which is U+00E9 in Unicode.
TEST(AEDescriptorTest, CoercionTable)
{
    // An integer is never cut to fit: 32767 is the largest short, so 32768 fails, -1 has no
    // unsigned form, and 1 << 40 is beyond a long. A double is rounded, so 2.6 becomes 3. Text
    // must be a number as a whole: spaces around 17 are skipped, but 12abc is refused. A long
    // becomes a Boolean only when it is 0 or 1.
    const CoercionCase cases[] = {
        { "short to long", typeSInt16, Bytes<SInt16>(-5), typeSInt32, noErr, Bytes<SInt32>(-5) },
        { "long to short", typeSInt32, Bytes<SInt32>(32767), typeSInt16, noErr, Bytes<SInt16>(32767) },
        { "long too big for short", typeSInt32, Bytes<SInt32>(32768), typeSInt16, errAECoercionFail, "" },
        { "negative to magnitude", typeSInt32, Bytes<SInt32>(-1), typeUInt32, errAECoercionFail, "" },
        { "comp beyond long", typeSInt64, Bytes<SInt64>(1LL << 40), typeSInt32, errAECoercionFail, "" },
        { "double rounds to long", typeIEEE64BitFloatingPoint, Bytes(2.6), typeSInt32, noErr, Bytes<SInt32>(3) },
        { "huge double to long", typeIEEE64BitFloatingPoint, Bytes(1e300), typeSInt32, errAECoercionFail, "" },
        { "double to single", typeIEEE64BitFloatingPoint, Bytes(0.5), typeIEEE32BitFloatingPoint, noErr, Bytes(0.5f) },
        { "double beyond single", typeIEEE64BitFloatingPoint, Bytes(1e300), typeIEEE32BitFloatingPoint,
            errAECoercionFail, "" },
        { "long to double", typeSInt32, Bytes<SInt32>(2), typeIEEE64BitFloatingPoint, noErr, Bytes(2.0) },
        { "long to text", typeSInt32, Bytes<SInt32>(-42), typeChar, noErr, "-42" },
        { "double to text", typeIEEE64BitFloatingPoint, Bytes(2.5), typeChar, noErr, "2.5" },
        { "text to long", typeChar, " 17 ", typeSInt32, noErr, Bytes<SInt32>(17) },
        { "text to double", typeChar, "1.25", typeIEEE64BitFloatingPoint, noErr, Bytes(1.25) },
        { "garbage text to long", typeChar, "12abc", typeSInt32, errAECoercionFail, "" },
        { "empty text to long", typeChar, "", typeSInt32, errAECoercionFail, "" },
        { "long of wrong size", typeSInt32, "abc", typeIEEE64BitFloatingPoint, errAECoercionFail, "" },
        { "bool to long", typeBoolean, Bytes<Boolean>(1), typeSInt32, noErr, Bytes<SInt32>(1) },
        { "long 0 to bool", typeSInt32, Bytes<SInt32>(0), typeBoolean, noErr, Bytes<Boolean>(0) },
        { "long 2 to bool", typeSInt32, Bytes<SInt32>(2), typeBoolean, errAECoercionFail, "" },
        { "true to bool", typeTrue, "", typeBoolean, noErr, Bytes<Boolean>(1) },
        { "enum fals to bool", typeEnumerated, Bytes<UInt32>('fals'), typeBoolean, noErr, Bytes<Boolean>(0) },
        { "text to bool", typeChar, "TRUE", typeBoolean, noErr, Bytes<Boolean>(1) },
        { "bool to text", typeBoolean, Bytes<Boolean>(0), typeChar, noErr, "false" },
        { "bad bool byte", typeBoolean, Bytes<Boolean>(7), typeSInt32, errAECoercionFail, "" },
        { "type to enum", typeType, Bytes<UInt32>('cwin'), typeEnumerated, noErr, Bytes<UInt32>('cwin') },
        { "type to text", typeType, Bytes<UInt32>('pnam'), typeChar, noErr, "pnam" },
        { "text to type", typeChar, "docu", typeType, noErr, Bytes<UInt32>('docu') },
        { "long text to type", typeChar, "document", typeType, errAECoercionFail, "" },
        { "itxt to text", typeIntlText, std::string(4, '\0') + "Name", typeChar, noErr, "Name" },
        { "short itxt", typeIntlText, "ab", typeChar, errAECoercionFail, "" },
        { "text to itxt", typeChar, "N", typeIntlText, noErr, std::string(4, '\0') + "N" },
        { "utxt to text", typeUnicodeText, Bytes<UniChar>(0x00E9), typeChar, noErr, "\x8E" },
        { "text to utxt", typeChar, "\x8E", typeUnicodeText, noErr, Bytes<UniChar>(0x00E9) },
        { "cha to text", typeCharacter, "abc", typeChar, noErr, "abc" },
        { "point to text", typeQDPoint, Point16(1, 2), typeChar, errAECoercionFail, "" },
        { "null to long", typeNull, "", typeSInt32, errAECoercionFail, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AEDesc result;
        OSErr err = AECoercePtr(c.from, c.data.data(), Size(c.data.size()), c.to, &result);
        EXPECT_EQ(err, c.err);
        if (err == noErr) {
            EXPECT_EQ(result.descriptorType, c.to);
            EXPECT_EQ(DataOf(result), c.expected);
        } else {
            // The dispose below runs for failures too, so a refused coercion must leave a null
            // descriptor and not the uninitialised contents of result.
            EXPECT_EQ(result.descriptorType, typeNull);
        }
        AEDisposeDesc(&result);
    }
}

TEST(AEDescriptorTest, PointsRectanglesListsAndRecordsCoerce)
{
    Descs descs;
    AEDescList list;
    ASSERT_EQ(AECreateList(nullptr, 0, false, descs(&list)), noErr);
    for (SInt32 value : { 10, 20 })
        ASSERT_EQ(AEPutPtr(&list, 0, typeSInt32, &value, 4), noErr);
    AEDesc point;
    ASSERT_EQ(AECoerceDesc(&list, typeQDPoint, descs(&point)), noErr);
    // The list gives the horizontal coordinate first and Point the vertical, so 10, 20 becomes v
    // 20, h 10.
    EXPECT_EQ(DataOf(point), Point16(20, 10)); // {h, v}
    AEDesc back;
    ASSERT_EQ(AECoerceDesc(&point, typeAEList, descs(&back)), noErr);
    SInt32 h = 0;
    ASSERT_EQ(AEGetNthPtr(&back, 1, typeSInt32, nullptr, nullptr, &h, 4, nullptr), noErr);
    // On the way back the order is swapped again, so the first item is h, not v.
    EXPECT_EQ(h, 10);

    AEDesc rect;
    EXPECT_EQ(AECoerceDesc(&list, typeQDRectangle, descs(&rect)),
        errAECoercionFail); // needs four numbers
    // Appends to the same list, which then holds 10, 20, 30, 40.
    for (SInt32 value : { 30, 40 })
        ASSERT_EQ(AEPutPtr(&list, 0, typeSInt32, &value, 4), noErr);
    // rect was registered with descs above, while the coercion still failed, so it is not
    // registered again here.
    ASSERT_EQ(AECoerceDesc(&list, typeQDRectangle, &rect), noErr);
    // The list reads left, top, right, bottom while Rect stores top, left, bottom, right: 10, 20,
    // 30, 40 becomes 20, 10, 40, 30.
    EXPECT_EQ(DataOf(rect), Bytes(Rect { 20, 10, 40, 30 }));
    // Coordinates are 16 bits wide, so 40000 does not fit. It replaces the fourth item, which
    // keeps the count at four and leaves the range as the only reason to fail.
    SInt32 tooBig = 40000;
    ASSERT_EQ(AEPutPtr(&list, 4, typeSInt32, &tooBig, 4), noErr);
    AEDesc failed;
    EXPECT_EQ(AECoerceDesc(&list, typeQDRectangle, descs(&failed)), errAECoercionFail);

    // A one-item list coerces as its item; a single value becomes a one-item
    // list.
    AEDescList single;
    ASSERT_EQ(AECreateList(nullptr, 0, false, descs(&single)), noErr);
    ASSERT_EQ(AEPutPtr(&single, 0, typeChar, "12", 2), noErr);
    SInt16 number = 0;
    AEDesc coerced;
    // Two steps in one call: the list gives way to its single item, and the text "12" then becomes
    // a short.
    ASSERT_EQ(AECoerceDesc(&single, typeSInt16, descs(&coerced)), noErr);
    ASSERT_EQ(AEGetDescData(&coerced, &number, 2), noErr);
    EXPECT_EQ(number, 12);

    // Records relabel as object specifiers and insertion locations, but never
    // become plain data.
    AERecord record;
    ASSERT_EQ(AECreateList(nullptr, 0, true, descs(&record)), noErr);
    ASSERT_EQ(AEPutKeyPtr(&record, keyAEPosition, typeEnumerated, "bgng", 4), noErr);
    AEDesc location;
    ASSERT_EQ(AECoerceDesc(&record, typeInsertionLoc, descs(&location)), noErr);
    EXPECT_EQ(location.descriptorType, typeInsertionLoc);
    AEDesc again;
    // The relabelling works in both directions, and the keyed item is still found after both.
    ASSERT_EQ(AECoerceDesc(&location, typeAERecord, descs(&again)), noErr);
    EXPECT_EQ(AEGetKeyPtr(&again, keyAEPosition, typeEnumerated, nullptr, &h, 4, nullptr), noErr);
    AEDesc text;
    EXPECT_EQ(AECoerceDesc(&record, typeChar, descs(&text)), errAECoercionFail);
}

// Follows one file from path to FSRef, FSSpec, alias, FSRef and back to the same path, then tries
// inputs that must fail at the first step.
TEST(AEDescriptorTest, FileReferencesCoerceThroughPathsSpecsAndAliases)
{
    Descs descs;
    std::string path = quorvex_test::TestHome().MakeFolder("apple-event-files") + "/Image 1.tif";
    // The stream is a temporary and closes at the end of this statement. The file has to exist by
    // then, since an FSRef can only be made for something on disk.
    std::ofstream(path) << "data";
    AEDesc text = Make(typeChar, path);
    AEDesc ref, spec, alias, back, again;
    ASSERT_EQ(AECoerceDesc(descs(&text), typeFSRef, descs(&ref)), noErr);
    ASSERT_EQ(AECoerceDesc(&ref, typeFSS, descs(&spec)), noErr);
    FSSpec fsSpec;
    ASSERT_EQ(AEGetDescData(&spec, &fsSpec, sizeof fsSpec), noErr);
    // The name is a Pascal string: byte 0 holds the length, here 11, and the characters start at
    // byte 1.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fsSpec.name + 1), fsSpec.name[0]), "Image 1.tif");
    ASSERT_EQ(AECoerceDesc(&spec, typeAlias, descs(&alias)), noErr);
    ASSERT_EQ(AECoerceDesc(&alias, typeFSRef, descs(&back)), noErr);
    FSRef first, second;
    AEGetDescData(&ref, &first, sizeof first);
    AEGetDescData(&back, &second, sizeof second);
    // Compared through the File Manager, since two FSRefs of the same file need not be equal byte
    // for byte.
    EXPECT_EQ(FSCompareFSRefs(&first, &second), noErr);
    ASSERT_EQ(AECoerceDesc(&back, typeChar, descs(&again)), noErr);
    EXPECT_EQ(DataOf(again), path);

    AEDesc missing = Make(typeChar, path + ".missing");
    AEDesc failed;
    EXPECT_EQ(AECoerceDesc(descs(&missing), typeFSRef, descs(&failed)), errAECoercionFail);
    // Three bytes are too few for an FSRef, so this has to be refused by size before the data is
    // read as one.
    AEDesc shortRef = Make(typeFSRef, "abc");
    EXPECT_EQ(AECoerceDesc(descs(&shortRef), typeChar, &failed), errAECoercionFail);
    AEDesc junkAlias = Make(typeAlias, "not an alias record");
    EXPECT_EQ(AECoerceDesc(descs(&junkAlias), typeFSRef, &failed), errAECoercionFail);
}

// Flattens an event with attributes, a nested list and a text parameter, reads it back, and then
// damages the bytes in several ways.
TEST(AEDescriptorTest, FlattenedFormRoundTripsAndRefusesDamage)
{
    Descs descs;
    AppleEvent event;
    ASSERT_EQ(AECreateAppleEvent('core', 'getd', nullptr, 7, 9, descs(&event)), noErr);
    AEDescList list;
    ASSERT_EQ(AECreateList(nullptr, 0, false, descs(&list)), noErr);
    // Four different bytes, so a wrong byte order cannot pass for the right one.
    SInt32 number = 0x01020304;
    double real = 1.5;
    ASSERT_EQ(AEPutPtr(&list, 0, typeSInt32, &number, 4), noErr);
    ASSERT_EQ(AEPutPtr(&list, 0, typeIEEE64BitFloatingPoint, &real, 8), noErr);
    ASSERT_EQ(AEPutParamDesc(&event, keyDirectObject, &list), noErr);
    ASSERT_EQ(AEPutParamPtr(&event, 'text', typeChar, "hi", 2), noErr);

    Size size = AESizeOfFlattenedDesc(&event);
    std::vector<char> flat(static_cast<size_t>(size));
    Size written = 0;
    ASSERT_EQ(AEFlattenDesc(&event, flat.data(), size, &written), noErr);
    EXPECT_EQ(written, size);
    // One byte less than needed is an error and not a shortened result.
    EXPECT_EQ(AEFlattenDesc(&event, flat.data(), size - 1, &written), errAEBufferTooSmall);

    // Numbers are stored big-endian.
    std::string bytes(flat.begin(), flat.end());
    // The pattern is the type code, one more byte, the length 4 and the number with its high byte
    // first, 4 + 1 + 4 + 4 = 13 bytes. The count is passed because the literal contains zero
    // bytes, which would end it early.
    EXPECT_NE(bytes.find(std::string("long\0\0\0\0\4\1\2\3\4", 13)), std::string::npos);

    AEDesc copy;
    ASSERT_EQ(toolbox::AEFlattener::Unflatten(flat.data(), size, descs(&copy)), noErr);
    SInt32 readBack = 0;
    AEDesc items;
    ASSERT_EQ(AEGetParamDesc(&copy, keyDirectObject, typeAEList, descs(&items)), noErr);
    ASSERT_EQ(AEGetNthPtr(&items, 1, typeSInt32, nullptr, nullptr, &readBack, 4, nullptr), noErr);
    EXPECT_EQ(readBack, number);
    AEReturnID returnID = 0;
    // The return ID 7 given to AECreateAppleEvent is kept as an attribute, and attributes are
    // flattened along with the parameters.
    ASSERT_EQ(AEGetAttributePtr(&copy, keyReturnIDAttr, typeSInt16, nullptr, &returnID, 2, nullptr), noErr);
    EXPECT_EQ(returnID, 7);

    // A list's data is its flattened form, so AECreateDesc takes it back.
    std::string listData = DataOf(list);
    AEDesc rebuilt = Make(typeAEList, listData);
    descs(&rebuilt);
    long count = 0;
    ASSERT_EQ(AECountItems(&rebuilt, &count), noErr);
    EXPECT_EQ(count, 2);

    // Every truncation, and bytes after the end, are refused without reading past
    // the buffer.
    for (Size cut = 0; cut < size; ++cut) {
        // Each prefix gets a buffer of exactly its own length, so a read past the end leaves the
        // allocation instead of quietly finding the rest of flat.
        std::vector<char> part(flat.begin(), flat.begin() + cut);
        AEDesc damaged;
        EXPECT_EQ(toolbox::AEFlattener::Unflatten(part.data(), cut, &damaged), errAECorruptData) << cut;
        EXPECT_EQ(damaged.descriptorType, typeNull);
    }
    flat.push_back(0);
    AEDesc extra;
    EXPECT_EQ(toolbox::AEFlattener::Unflatten(flat.data(), size + 1, &extra), errAECorruptData);
    // Has a 0 in the byte after the type code, where the next case has 1; marked this way the
    // bytes are not accepted as a list.
    std::string wrongKind = std::string("list") + char(0) + std::string(4, '\0');
    EXPECT_EQ(AECreateDesc(typeAEList, wrongKind.data(), Size(wrongKind.size()), &extra), errAECorruptData);
    // Claims 0xFFFFFFFF items with no bytes behind the count, so the count has to be checked
    // against what is left before it is relied on.
    std::string hugeCount = std::string("list") + char(1) + "\xff\xff\xff\xff";
    EXPECT_EQ(AECreateDesc(typeAEList, hugeCount.data(), Size(hugeCount.size()), &extra), errAECorruptData);
}

// The handlers below record what they saw.
struct Seen {
    int calls = 0;
    long refcon = 0;
    std::string text;
    // The tests look only at its type; the event it names is disposed by whoever sent it.
    AEDesc current = { typeNull, nullptr };
    // Starts at 1, which none of the tests expects, so a handler that never ran is not taken for
    // noErr.
    OSErr interaction = 1;
};
Seen gSeen;

// Notes the call in gSeen and answers the text of the direct object with "!" added, so "hello"
// comes back as "hello!". The current event and the permission to interact depend on the event
// being handled, so they have to be read in here and not after the send.
OSErr EchoHandler(const AppleEvent* event, AppleEvent* reply, long refcon)
{
    ++gSeen.calls;
    gSeen.refcon = refcon;
    AEGetTheCurrentEvent(&gSeen.current);
    gSeen.interaction = AEInteractWithUser(kAEDefaultTimeout, nullptr, nullptr);
    char text[64];
    Size size = 0;
    OSErr err = AEGetParamPtr(event, keyDirectObject, typeChar, nullptr, text, sizeof text, &size);
    // An event without a text direct object ends here, after the call was counted but before
    // gSeen.text changes.
    if (err != noErr)
        return err;
    // size is the full length of the parameter and can exceed the buffer, so it is limited to the
    // 64 bytes that were really copied.
    gSeen.text.assign(text, size_t(std::min<Size>(size, sizeof text)));
    std::string answer = gSeen.text + "!";
    // When the sender wants no reply the reply is a null descriptor, which can hold no parameters.
    if (reply->descriptorType != typeNull)
        AEPutParamPtr(reply, keyDirectObject, typeChar, answer.data(), Size(answer.size()));
    return noErr;
}

// Always fails with the same error, so a test can follow it both into the result of AESend and
// into the reply.
OSErr FailingHandler(const AppleEvent*, AppleEvent*, long)
{
    ++gSeen.calls;
    return errAENoSuchObject;
}

// The class and ID of each high-level event announced during a test, in order.
std::vector<std::pair<AEEventClass, AEEventID>> gPosted;

// Takes the place of the real poster: nothing enters the system's event queue, so a test hands the
// matching record to AEProcessAppleEvent itself.
void RecordPost(AEEventClass eventClass, AEEventID eventID)
{
    gPosted.emplace_back(eventClass, eventID);
}

class AppleEventDispatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        toolbox::ResetAppleEventManager();
        gSeen = Seen();
        gPosted.clear();
        // The earlier poster is kept and put back in TearDown, so that later tests in the same
        // process do not post into gPosted.
        mPoster = toolbox::SetHighLevelEventPoster(RecordPost);
    }
    void TearDown() override
    {
        toolbox::ResetAppleEventManager();
        toolbox::SetHighLevelEventPoster(mPoster);
    }

    // A null text gives an event without a direct object, which makes EchoHandler return an error.
    // The caller disposes the event.
    AppleEvent MakeEvent(AEEventClass eventClass, AEEventID eventID, const char* text)
    {
        AppleEvent event;
        EXPECT_EQ(
            AECreateAppleEvent(eventClass, eventID, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event), noErr);
        if (text) {
            EXPECT_EQ(AEPutParamPtr(&event, keyDirectObject, typeChar, text, Size(std::strlen(text))), noErr);
        }
        return event;
    }

    std::string ReplyText(const AppleEvent& reply)
    {
        char text[64];
        Size size = 0;
        if (AEGetParamPtr(&reply, keyDirectObject, typeChar, nullptr, text, sizeof text, &size) != noErr)
            return "<none>";
        return std::string(text, size_t(size));
    }

    // Answers 0, the same as noErr, when the reply carries no error number.
    SInt32 ReplyError(const AppleEvent& reply)
    {
        SInt32 number = 0;
        if (AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &number, 4, nullptr) != noErr)
            return 0;
        return number;
    }

    // The high-level event record the event loop hands over for an event of this
    // class and ID.
    static EventRecord Record(AEEventClass eventClass, AEEventID eventID, EventKind what = kHighLevelEvent)
    {
        EventRecord record = {};
        record.what = what;
        record.message = eventClass;
        // A high-level event has no field for the event ID, so it travels in the mouse position:
        // the upper 16 bits in v, the lower in h. For 'echo', 0x6563686F, that is 0x6563 and
        // 0x686F.
        record.where = { SInt16(eventID >> 16), SInt16(eventID & 0xFFFF) };
        return record;
    }

private:
    toolbox::HighLevelEventPoster mPoster = nullptr;
};

TEST_F(AppleEventDispatchTest, EventAttributesAndMissedKeyword)
{
    Descs descs;
    AppleEvent event = MakeEvent('core', 'setd', "x");
    descs(&event);
    ASSERT_EQ(AEPutParamPtr(&event, 'data', typeSInt32, "\0\0\0\1", 4), noErr);
    OSType code = 0;
    DescType type = 0;
    Size size = 0;
    ASSERT_EQ(AEGetAttributePtr(&event, keyEventIDAttr, typeType, &type, &code, 4, &size), noErr);
    EXPECT_EQ(code, OSType('setd'));
    EXPECT_EQ(size, 4);
    EXPECT_EQ(AEGetAttributePtr(&event, 'none', typeType, &type, &code, 4, &size), errAEDescNotFound);
    AEReturnID first = 0, second = 0;
    AppleEvent other = MakeEvent('core', 'setd', nullptr);
    descs(&other);
    AEGetAttributePtr(&event, keyReturnIDAttr, typeSInt16, nullptr, &first, 2, nullptr);
    AEGetAttributePtr(&other, keyReturnIDAttr, typeSInt16, nullptr, &second, 2, nullptr);
    // kAutoGenerateReturnID has to give each event its own ID, since that is what ties a reply to
    // its event.
    EXPECT_NE(first, second);

    // The missed keyword is the first parameter not yet read, unless the event
    // lists it as optional.
    AEKeyword missed = 0;
    ASSERT_EQ(AEGetAttributePtr(&event, keyMissedKeywordAttr, typeKeyword, nullptr, &missed, 4, nullptr), noErr);
    EXPECT_EQ(missed, keyDirectObject);
    char text[4];
    // Reading the parameter marks it as used on the event itself, so the missed keyword moves on
    // to 'data'. Reading attributes, as above, does not count.
    ASSERT_EQ(AEGetParamPtr(&event, keyDirectObject, typeChar, nullptr, text, sizeof text, &size), noErr);
    ASSERT_EQ(AEGetAttributePtr(&event, keyMissedKeywordAttr, typeKeyword, nullptr, &missed, 4, nullptr), noErr);
    EXPECT_EQ(missed, AEKeyword('data'));
    AEDescList optional;
    ASSERT_EQ(AECreateList(nullptr, 0, false, descs(&optional)), noErr);
    AEKeyword dataKey = 'data';
    ASSERT_EQ(AEPutPtr(&optional, 0, typeKeyword, &dataKey, 4), noErr);
    ASSERT_EQ(AEPutAttributeDesc(&event, keyOptionalKeywordAttr, &optional), noErr);
    // With 'data' listed as optional no required parameter is left unread, and the attribute is
    // then reported as not found.
    EXPECT_EQ(
        AEGetAttributePtr(&event, keyMissedKeywordAttr, typeKeyword, nullptr, &missed, 4, nullptr), errAEDescNotFound);

    // The target address is kept as the event's address attribute.
    ProcessSerialNumber self = { 0, 2 };
    AEAddressDesc target = Make(typeProcessSerialNumber, Bytes(self));
    AppleEvent addressed;
    ASSERT_EQ(AECreateAppleEvent('core', 'getd', descs(&target), 1, 0, descs(&addressed)), noErr);
    ProcessSerialNumber read = {};
    // The 8 is the size of a process serial number, two halves of four bytes each.
    ASSERT_EQ(AEGetAttributePtr(&addressed, keyAddressAttr, typeProcessSerialNumber, &type, &read, 8, &size), noErr);
    EXPECT_EQ(read.lowLongOfPSN, 2u);

    AEDesc plain = Make(typeChar, "x");
    descs(&plain);
    // Only an event has attributes, so reading or writing one on plain text is a type error and
    // not a missing item.
    EXPECT_EQ(AEGetAttributePtr(&plain, keyEventIDAttr, typeType, nullptr, &code, 4, nullptr), errAEWrongDataType);
    EXPECT_EQ(AEPutAttributePtr(&plain, keyEventIDAttr, typeType, &code, 4), errAEWrongDataType);
}

// A full round trip: the handler runs inside AESend, and its answer is in the reply when the call
// returns.
TEST_F(AppleEventDispatchTest, WaitReplyReachesTheHandlerAndTheReplyComesBack)
{
    ASSERT_EQ(AEInstallEventHandler('test', 'echo', EchoHandler, 77, false), noErr);
    AEEventHandlerUPP handler = nullptr;
    long refcon = 0;
    ASSERT_EQ(AEGetEventHandler('test', 'echo', &handler, &refcon, false), noErr);
    EXPECT_EQ(handler, EchoHandler);
    EXPECT_EQ(refcon, 77);

    AppleEvent event = MakeEvent('test', 'echo', "hello");
    AppleEvent reply;
    // The idle function returns false, which means to go on waiting; true would abandon the wait
    // for the reply.
    ASSERT_EQ(AESend(
                  &event, &reply, kAEWaitReply | kAECanInteract, kAENormalPriority, kAEDefaultTimeout,
                  [](EventRecord*, long*, RgnHandle*) -> Boolean { return false; }, nullptr),
        noErr);
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_EQ(gSeen.refcon, 77);
    EXPECT_EQ(gSeen.text, "hello");
    EXPECT_EQ(gSeen.current.descriptorType, typeAppleEvent);
    EXPECT_EQ(gSeen.interaction, noErr);
    EXPECT_EQ(ReplyText(reply), "hello!");
    OSType id = 0;
    // A reply is an Apple event itself, with kAEAnswer as its ID, so it is read with the same
    // calls.
    ASSERT_EQ(AEGetAttributePtr(&reply, keyEventIDAttr, typeType, nullptr, &id, 4, nullptr), noErr);
    EXPECT_EQ(id, kAEAnswer);
    AEDesc current;
    AEGetTheCurrentEvent(&current);
    EXPECT_EQ(current.descriptorType, typeNull); // only while handling
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);
}

// An error has to reach the sender in two ways: as the result of AESend and as the error number in
// the reply.
TEST_F(AppleEventDispatchTest, HandlerErrorsAndMissingHandlersComeBackInTheReply)
{
    ASSERT_EQ(AEInstallEventHandler('test', 'fail', FailingHandler, 0, false), noErr);
    AppleEvent event = MakeEvent('test', 'fail', nullptr);
    AppleEvent reply;
    EXPECT_EQ(AESend(&event, &reply, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
        errAENoSuchObject);
    EXPECT_EQ(ReplyError(reply), errAENoSuchObject);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);

    // No handler is installed for 'none', so the manager itself has to supply the error in both
    // places.
    event = MakeEvent('test', 'none', nullptr);
    EXPECT_EQ(AESend(&event, &reply, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
        errAEEventNotHandled);
    EXPECT_EQ(ReplyError(reply), errAEEventNotHandled);
    AEDisposeDesc(&reply);

    // A wildcard handler catches it; once removed, nothing does.
    ASSERT_EQ(AEInstallEventHandler('test', typeWildCard, EchoHandler, 0, false), noErr);
    // The same event is used again, now with a direct object, because EchoHandler fails without
    // one.
    AEPutParamPtr(&event, keyDirectObject, typeChar, "any", 3);
    EXPECT_EQ(AESend(&event, &reply, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), noErr);
    EXPECT_EQ(ReplyText(reply), "any!");
    AEDisposeDesc(&reply);
    ASSERT_EQ(AERemoveEventHandler('test', typeWildCard, EchoHandler, false), noErr);
    // The first removal took the entry out, so the second finds none and says so.
    EXPECT_EQ(AERemoveEventHandler('test', typeWildCard, EchoHandler, false), errAEHandlerNotFound);
    EXPECT_EQ(AESend(&event, &reply, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
        errAEEventNotHandled);
    AEDisposeDesc(&reply);

    AEDesc notAnEvent = Make(typeChar, "x");
    EXPECT_EQ(AESend(&notAnEvent, &reply, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
        errAENotAppleEvent);
    // A mode of 0 names none of the three reply modes, so AESend cannot tell what to do with the
    // reply.
    EXPECT_EQ(AESend(&event, &reply, 0, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), errAEUnknownSendMode);
    AEDisposeDesc(&notAnEvent);
    AEDisposeDesc(&event);
}

// The queue holds echo "one", othr "other" and echo "two", in that order. A record takes out the
// first event with its class and ID, so events of another kind may be overtaken.
TEST_F(AppleEventDispatchTest, QueuedEventsArriveAsHighLevelEventsInOrder)
{
    ASSERT_EQ(AEInstallEventHandler('test', typeWildCard, EchoHandler, 0, false), noErr);
    ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEAnswer, EchoHandler, 5, false), noErr);
    AppleEvent first = MakeEvent('test', 'echo', "one");
    AppleEvent second = MakeEvent('test', 'echo', "two");
    AppleEvent other = MakeEvent('test', 'othr', "other");
    AppleEvent reply;
    // The queue keeps its own copy: the events are disposed below, before any of them is handled.
    ASSERT_EQ(toolbox::PostAppleEventToSelf(&first), noErr);
    ASSERT_EQ(toolbox::PostAppleEventToSelf(&other), noErr);
    ASSERT_EQ(AESend(&second, &reply, kAEQueueReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), noErr);
    // With kAEQueueReply the send returns at once, so the reply is a null descriptor and the
    // answer comes later as an event.
    EXPECT_EQ(reply.descriptorType, typeNull);
    AEDisposeDesc(&first);
    AEDisposeDesc(&second);
    AEDisposeDesc(&other);
    // Each event was announced when it was queued, but no handler may run before its record is
    // processed.
    ASSERT_EQ(gPosted.size(), 3u);
    EXPECT_EQ(gPosted[0], std::make_pair(AEEventClass('test'), AEEventID('echo')));
    EXPECT_EQ(gPosted[1], std::make_pair(AEEventClass('test'), AEEventID('othr')));
    EXPECT_EQ(gSeen.calls, 0);

    // Records that name no queued event, or are not high-level events, leave the
    // queue alone.
    EventRecord wrongKind = Record('test', 'echo', keyDown);
    EXPECT_EQ(AEProcessAppleEvent(&wrongKind), errAENotAppleEvent);
    EventRecord unknown = Record('test', 'none');
    EXPECT_EQ(AEProcessAppleEvent(&unknown), errAENotAppleEvent);
    EXPECT_EQ(AEProcessAppleEvent(nullptr), errAENotAppleEvent);
    EXPECT_EQ(toolbox::PendingAppleEventCount(), 3u);

    EventRecord echo = Record('test', 'echo');
    // The same record serves twice. It takes "one" and then "two", passing over 'othr', which was
    // queued between them.
    ASSERT_EQ(AEProcessAppleEvent(&echo), noErr);
    EXPECT_EQ(gSeen.text, "one");
    ASSERT_EQ(AEProcessAppleEvent(&echo), noErr);
    EXPECT_EQ(gSeen.text, "two");
    // The queued reply comes back as an answer event.
    ASSERT_EQ(gPosted.size(), 4u);
    // Handling "two" queued its answer as the fourth event. "one" was posted without a request for
    // a reply, so it adds none.
    EXPECT_EQ(gPosted[3], std::make_pair(AEEventClass(kCoreEventClass), AEEventID(kAEAnswer)));
    EventRecord answer = Record(kCoreEventClass, kAEAnswer);
    ASSERT_EQ(AEProcessAppleEvent(&answer), noErr);
    EXPECT_EQ(gSeen.text, "two!");
    // The refcon 5 shows that the handler installed for kAEAnswer got the event, not the wildcard
    // one, which has 0.
    EXPECT_EQ(gSeen.refcon, 5);
    EventRecord otherRecord = Record('test', 'othr');
    ASSERT_EQ(AEProcessAppleEvent(&otherRecord), noErr);
    EXPECT_EQ(gSeen.text, "other");
    EXPECT_EQ(toolbox::PendingAppleEventCount(), 0u);
    // Both echo events have been taken out, so the record that worked twice no longer names
    // anything.
    EXPECT_EQ(AEProcessAppleEvent(&echo), errAENotAppleEvent);
}

// An event sent only to be recorded reaches no handler, in any reply mode.
TEST_F(AppleEventDispatchTest, AnEventNotToBeExecutedIsNeitherHandledNorQueued)
{
    // A handler is installed so that an event wrongly carried out would show up in gSeen.calls.
    ASSERT_EQ(AEInstallEventHandler('test', 'echo', EchoHandler, 0, false), noErr);
    AppleEvent event = MakeEvent('test', 'echo', "hello");
    for (AESendMode mode : { kAEWaitReply, kAEQueueReply, kAENoReply }) {
        AppleEvent reply;
        EXPECT_EQ(AESend(&event, &reply, mode | kAEDontExecute, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
            noErr)
            << mode;
        EXPECT_EQ(reply.descriptorType, typeNull) << mode;
    }
    // Checked once after the three modes: the handler did not run, nothing was announced and
    // nothing is waiting.
    EXPECT_EQ(gSeen.calls, 0);
    EXPECT_TRUE(gPosted.empty());
    EXPECT_EQ(toolbox::PendingAppleEventCount(), 0u);
    AEDisposeDesc(&event);
}

// For an event the program sends itself the send mode decides, so kAEInteractWithSelf is enough,
// but kAENeverInteract refuses even at the widest level. An event that was posted counts as coming
// from a local script, so it needs at least kAEInteractWithLocal.
TEST_F(AppleEventDispatchTest, InteractionFollowsTheSenderAndTheAllowedLevel)
{
    ASSERT_EQ(AEInstallEventHandler('test', 'echo', EchoHandler, 0, false), noErr);
    // Starts at 9 so that the level checked below is known to come from the call; after a reset it
    // is kAEInteractWithLocal.
    AEInteractAllowed level = 9;
    ASSERT_EQ(AEGetInteractionAllowed(&level), noErr);
    EXPECT_EQ(level, kAEInteractWithLocal);
    EXPECT_EQ(AESetInteractionAllowed(3), paramErr);

    // mode is passed to AESend only, so the script rows, which are posted, leave it at 0.
    struct Case {
        const char* name;
        bool fromScript;
        AESendMode mode;
        AEInteractAllowed allowed;
        OSErr expected;
    };
    const Case cases[] = {
        { "own event", false, kAEWaitReply, kAEInteractWithSelf, noErr },
        { "own event, never interact", false, kAEWaitReply | kAENeverInteract, kAEInteractWithAll,
            errAENoUserInteraction },
        { "script, self only", true, 0, kAEInteractWithSelf, errAENoUserInteraction },
        { "script, local allowed", true, 0, kAEInteractWithLocal, noErr },
        { "script, all allowed", true, 0, kAEInteractWithAll, noErr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The level stays in force until it is changed, so each row sets its own instead of
        // inheriting the one before.
        ASSERT_EQ(AESetInteractionAllowed(c.allowed), noErr);
        AppleEvent event = MakeEvent('test', 'echo', "x");
        // Starts as a null descriptor because the script path never fills it, yet both paths
        // dispose it below.
        AppleEvent reply = { typeNull, nullptr };
        if (c.fromScript) {
            ASSERT_EQ(toolbox::PostAppleEventToSelf(&event), noErr);
            // Posting only queues the event; the handler runs when the matching record is
            // processed, and gSeen.interaction is not set for this row before then.
            EventRecord record = Record('test', 'echo');
            ASSERT_EQ(AEProcessAppleEvent(&record), noErr);
        } else {
            ASSERT_EQ(AESend(&event, &reply, c.mode, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), noErr);
        }
        EXPECT_EQ(gSeen.interaction, c.expected);
        AEDisposeDesc(&reply);
        AEDisposeDesc(&event);
    }
    EXPECT_EQ(AEInteractWithUser(kAEDefaultTimeout, nullptr, nullptr),
        noErr); // outside any event
}

} // namespace
