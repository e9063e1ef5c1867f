/*
 * Checks how ResourceMap turns resources into the bytes of a resource file and back, against a
 * golden file kept as a hex fixture. The tests build maps from handles or read them from bytes,
 * then compare what Flatten writes, what the lookups find and which error comes back. The
 * corruption test patches fields of the golden bytes through offsets worked out from the layout,
 * so a new fixture needs new constants.
 */
#include "HexFixture.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/ResourceMap.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using toolbox::ResourceMap;

namespace {

// The string list "ab", "c".
const std::string kNamesList("\x00\x02\x02\x61\x62\x01\x63", 7);

// Where the parts of the golden file lie.
constexpr size_t kMap = 0x117;
// The data before the map is three blocks, each a 4-byte length and its contents: 11 + 6 + 6 =
// 0x17 bytes from 0x100 on, hence a map at 0x117. The map's own header takes 28 bytes, and the
// type list follows it.
constexpr size_t kTypeList = kMap + 0x1C;
constexpr size_t kTypeEntry0 = kTypeList + 2;
constexpr size_t kTypeEntry1 = kTypeEntry0 + 8;
constexpr size_t kReference0 = kTypeList + 0x12;
// A 2-byte count and two 8-byte entries put the first reference list at 0x12. Its two 'STR#'
// references take 12 bytes each, which puts the 'TEXT' reference at 0x2A.
constexpr size_t kReference2 = kTypeList + 0x2A;
constexpr size_t kNames = kMap + 0x52;

std::vector<UInt8> Golden()
{
    return quorvex_test::ReadHexFixture("fixtures/ResourceFile.hex");
}

std::string Text(std::span<const UInt8> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

Handle HandleWith(const std::string& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

ResourceMap::Resource Changed(ResType type, ResID id, const char* name, UInt8 attributes, const std::string& bytes)
{
    ResourceMap::Resource resource;
    resource.type = type;
    resource.id = id;
    resource.hasName = name != nullptr;
    resource.name = name ? name : "";
    // The changed bit makes Flatten take the contents from the handle; a new resource has no bytes
    // on disk to copy.
    resource.attributes = UInt8(attributes | resChanged);
    resource.handle = HandleWith(bytes);
    return resource;
}

// Frees the handles that Changed made. The map still holds the stale pointers, so this has to be
// the last use of it.
void DisposeHandles(ResourceMap& map)
{
    for (auto& type : map.Types()) {
        for (auto& resource : type.resources)
            DisposeHandle(resource.handle);
    }
}

TEST(ResourceMapTest, WritesTheGoldenFileByteForByte)
{
    ResourceMap map;
    // A 'TEXT' is added between the two 'STR#' resources, yet the file has one 'STR#' type holding
    // both, and types stand in the order they were first added.
    map.Add(Changed('STR#', 128, "Names", resPurgeable, kNamesList));
    map.Add(Changed('TEXT', 200, "t", resLocked, "hi"));
    map.Add(Changed('STR#', 129, nullptr, 0, std::string("\x00\x00", 2)));
    std::vector<UInt8> bytes;
    ASSERT_EQ(map.Flatten(&bytes), noErr);
    EXPECT_EQ(bytes, Golden());

    // Written gives the map the bytes that are now its file: the changed bits go, and DiskData
    // finds "hi" in those bytes.
    map.Written(bytes);
    for (const auto& type : map.Types()) {
        for (const auto& resource : type.resources)
            EXPECT_FALSE(resource.attributes & resChanged);
    }
    EXPECT_EQ(Text(map.DiskData(*map.Find('TEXT', 200))), "hi");
    DisposeHandles(map);
}

TEST(ResourceMapTest, ReadsTheGoldenFile)
{
    ResourceMap map;
    ASSERT_EQ(map.Read(Golden()), noErr);
    ASSERT_EQ(map.Types().size(), 2u);
    EXPECT_EQ(map.Types()[0].type, ResType('STR#'));
    EXPECT_EQ(map.Types()[1].type, ResType('TEXT'));
    EXPECT_EQ(map.Count('STR#'), 2);
    EXPECT_EQ(map.Count('PICT'), 0);

    const ResourceMap::Resource* names = map.AtIndex('STR#', 1);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->id, 128);
    EXPECT_TRUE(names->hasName);
    EXPECT_EQ(names->name, "Names");
    EXPECT_EQ(names->attributes, resPurgeable);
    EXPECT_EQ(Text(map.DiskData(*names)), kNamesList);

    const ResourceMap::Resource* empty = map.Find('STR#', 129);
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->hasName);
    EXPECT_EQ(map.DiskData(*empty).size(), 2u);

    const UInt8 t[] = { 't' };
    const ResourceMap::Resource* text = map.FindNamed('TEXT', t);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->id, 200);
    EXPECT_EQ(text->attributes, resLocked);
    EXPECT_EQ(Text(map.DiskData(*text)), "hi");

    // Indices run from 1 to the count, here 2, so 0 and 3 fall just outside.
    EXPECT_EQ(map.AtIndex('STR#', 0), nullptr);
    EXPECT_EQ(map.AtIndex('STR#', 3), nullptr);

    // Unchanged resources are written from their bytes on disk: the file comes back as it was.
    std::vector<UInt8> again;
    ASSERT_EQ(map.Flatten(&again), noErr);
    EXPECT_EQ(again, Golden());
}

TEST(ResourceMapTest, EmptyMapIsTheSmallestResourceFile)
{
    std::vector<UInt8> bytes;
    ASSERT_EQ(ResourceMap().Flatten(&bytes), noErr);
    ASSERT_EQ(bytes.size(), 286u); // header, reserved bytes and a map without types
    EXPECT_EQ(bytes[256 + 28], 0xFF); // type count - 1 is -1
    EXPECT_EQ(bytes[256 + 29], 0xFF);
    // The stored 0xFFFF must read back as no types, not as 65536.
    ResourceMap map;
    ASSERT_EQ(map.Read(bytes), noErr);
    EXPECT_TRUE(map.Types().empty());
}

TEST(ResourceMapTest, RemovingTheLastResourceOfATypeRemovesTheType)
{
    ResourceMap map;
    ASSERT_EQ(map.Read(Golden()), noErr);
    map.Remove(map.Find('TEXT', 200));
    map.Remove(map.Find('STR#', 128));
    ASSERT_EQ(map.Types().size(), 1u);
    std::vector<UInt8> bytes;
    ASSERT_EQ(map.Flatten(&bytes), noErr);
    ResourceMap reread;
    ASSERT_EQ(reread.Read(bytes), noErr);
    EXPECT_EQ(reread.Count('STR#'), 1);
    EXPECT_NE(reread.Find('STR#', 129), nullptr);
}

TEST(ResourceMapTest, EveryTruncationIsRefused)
{
    std::vector<UInt8> golden = Golden();
    // Even the longest prefix, one byte short of the whole file, has to fail.
    for (size_t size = 0; size < golden.size(); ++size) {
        ResourceMap map;
        std::vector<UInt8> cut(golden.begin(), golden.begin() + size);
        EXPECT_EQ(map.Read(cut), mapReadErr) << "cut to " << size << " bytes";
    }
}

struct Mutation {
    const char* what;
    size_t offset;
    std::vector<UInt8> bytes;
};

TEST(ResourceMapTest, CorruptFilesAreRefused)
{
    // Several values sit close to a limit. A data length of 0x18 is one more than the 0x17 there
    // are. A map length of 0x1C covers the header but not the type count behind it. A count field
    // of 2 means three references, 36 bytes from 0x12 to 0x36, across the 'TEXT' list at 0x2A. A
    // data offset of 0x14 leaves 3 bytes for a 4-byte length.
    const Mutation mutations[] = {
        { "data offset inside the header", 0, { 0, 0, 0, 0 } },
        { "map offset past the end", 4, { 0, 0, 0x02, 0 } },
        { "map length past the end", 12, { 0xFF, 0xFF, 0xFF, 0xFF } },
        { "data length reaching into the map", 8, { 0, 0, 0, 0x18 } },
        { "map too short for its header", 12, { 0, 0, 0, 0x1C } },
        { "type list past the map", kMap + 24, { 0xFF, 0xFF } },
        { "type list inside the map header", kMap + 24, { 0, 0 } },
        { "name list past the map", kMap + 26, { 0x01, 0 } },
        { "name list over the reference lists", kMap + 26, { 0, 0x1C } },
        { "more types than the map holds", kTypeList, { 0x7F, 0xFF } },
        { "reference list outside the map", kTypeEntry1 + 6, { 0xFF, 0xF0 } },
        { "reference lists sharing bytes", kTypeEntry1 + 6, { 0, 0x12 } },
        { "reference list over the type list", kTypeEntry0 + 6, { 0, 0 } },
        { "reference count running into the next list", kTypeEntry0 + 4, { 0, 2 } },
        { "the same type twice", kTypeEntry1, { 'S', 'T', 'R', '#' } },
        { "name offset past the map", kReference0 + 2, { 0x01, 0 } },
        { "name running past the map", kNames, { 0xFF } },
        { "data offset past the data", kReference0 + 5, { 0, 0x01, 0 } },
        { "data offset leaving no room for the length", kReference2 + 5, { 0, 0, 0x14 } },
        { "data length past the data", 0x100, { 0, 0, 0x01, 0 } },
        { "data length of 4 GB", 0x100, { 0xFF, 0xFF, 0xFF, 0xFF } },
    };
    for (const Mutation& mutation : mutations) {
        std::vector<UInt8> bytes = Golden();
        ASSERT_LE(mutation.offset + mutation.bytes.size(), bytes.size()) << mutation.what;
        std::copy(mutation.bytes.begin(), mutation.bytes.end(), bytes.begin() + mutation.offset);
        ResourceMap map;
        // A good read comes first, so the count afterwards shows that a failed Read keeps the
        // earlier contents.
        ASSERT_EQ(map.Read(Golden()), noErr);
        EXPECT_EQ(map.Read(bytes), mapReadErr) << mutation.what;
        EXPECT_EQ(map.Count('STR#'), 2) << mutation.what << ": the map read before must stay";
    }
}

TEST(ResourceMapTest, MapsTooBigForTheLayoutAreRefused)
{
    ResourceMap names;
    std::string longName(255, 'n');
    // Each name takes 256 bytes with its length byte, so the 257th would start at 256 * 256 =
    // 65536, one more than 16 bits hold.
    for (int id = 0; id < 300; ++id)
        names.Add(Changed('NAME', ResID(id), longName.c_str(), 0, ""));
    std::vector<UInt8> bytes;
    EXPECT_EQ(names.Flatten(&bytes), memFullErr); // name offsets are 16 bits
    DisposeHandles(names);

    ResourceMap data;
    std::string megabyte(1 << 20, 'd');
    // Each block is 4 + 1048576 bytes, so the 17th starts at 16 * 1048580 = 16777280, above the
    // 24-bit limit of 16777215.
    for (int id = 0; id < 17; ++id)
        data.Add(Changed('DATA', ResID(id), nullptr, 0, megabyte));
    EXPECT_EQ(data.Flatten(&bytes), fsDataTooBigErr); // data offsets are 24 bits
    DisposeHandles(data);
}

} // namespace
