/*
 * Parses the bytes of a resource file into type and resource records, finds and edits those
 * records in memory, and lays them out again as a file. Reading runs LocateParts, then ReadTypes,
 * which calls ReadReference for each entry. Records hold offsets into mFileBytes instead of
 * copies, so the two must be replaced together. Saving takes two steps: Flatten builds new bytes,
 * then Written adopts them, relying on both walking mTypes in the same order. Lookups return
 * pointers into the vectors, which Add or Remove can invalidate.
 */
#include "toolbox/storage/ResourceMap.h"

#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/ByteRanges.h"
#include "toolbox/storage/CoreEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace toolbox {

namespace {

constexpr UInt32 kHeaderSize = 16;
constexpr UInt32 kDataStart = 256; // the header and the bytes reserved for the system and the application
constexpr UInt32 kMapHeaderSize = 28;
constexpr UInt32 kTypeEntrySize = 8;
constexpr UInt32 kReferenceSize = 12;
constexpr UInt32 kMaxDataOffset = 0xFFFFFF; // data offsets in references are 3 bytes
constexpr UInt32 kMaxMapOffset = 0xFFFF;
// As a name offset this means the resource has no name, so no real name may start at 0xFFFF;
// Flatten caps the name list to keep to that.
constexpr UInt16 kNoName = 0xFFFF;

// The parts of a resource file, located and checked against the bytes that are there.
struct Layout {
    const UInt8* file = nullptr;
    UInt32 dataOffset = 0;
    UInt32 dataLength = 0;
    const UInt8* map = nullptr;
    UInt32 mapLength = 0;
    UInt32 typeList = 0; // offsets within the map
    UInt32 nameList = 0;
};

// Fills layout only after the two ranges are known to lie inside bytes and apart from each other.
// The pointers it stores refer to the buffer of bytes, so layout is usable only while that buffer
// lives.
bool LocateParts(const std::vector<UInt8>& bytes, Layout* layout)
{
    if (bytes.size() < kHeaderSize)
        return false;
    const UInt8* p = bytes.data();
    // Widened to 64 bits so that the sums below cannot wrap: 0xFFFFFFF0 + 0x20 stays above any
    // 32-bit size instead of becoming 0x10.
    UInt64 dataOffset = LoadBE32(p), mapOffset = LoadBE32(p + 4), dataLength = LoadBE32(p + 8), mapLength = LoadBE32(p + 12);
    if (dataOffset < kHeaderSize || mapOffset < kHeaderSize)
        return false;
    if (dataOffset + dataLength > bytes.size() || mapOffset + mapLength > bytes.size())
        return false;
    // The extra 2 bytes are the type count, which is present even in a map without types.
    if (mapLength < kMapHeaderSize + 2)
        return false;
    if (dataOffset < mapOffset + mapLength && mapOffset < dataOffset + dataLength)
        return false; // the data and the map overlap
    layout->file = p;
    layout->dataOffset = UInt32(dataOffset);
    layout->dataLength = UInt32(dataLength);
    layout->map = p + mapOffset;
    layout->mapLength = UInt32(mapLength);
    layout->typeList = LoadBE16(layout->map + 24);
    layout->nameList = LoadBE16(layout->map + 26);
    // The name list may start exactly at the end of the map, as it does when no resource has a
    // name; the type list needs room for its count word.
    return layout->typeList >= kMapHeaderSize && layout->typeList + 2 <= mapLength && layout->nameList >= kMapHeaderSize
        && layout->nameList <= mapLength;
}

// Reads one reference (at offset within the map) into resource; false when it points outside the file.
bool ReadReference(const Layout& layout, UInt32 offset, const ByteRanges& structure, ResourceMap::Resource* resource)
{
    const UInt8* entry = layout.map + offset;
    resource->id = ResID(LoadBE16(entry));
    UInt16 nameOffset = LoadBE16(entry + 2);
    // The changed bit describes a handle in memory, so a freshly read resource must not carry it,
    // or CurrentData could prefer the handle over the file.
    resource->attributes = UInt8(entry[4] & ~resChanged);
    UInt64 dataOffset = LoadBE24(entry + 5);
    // The length word has to fit before it can be read; only then can the length itself be
    // checked.
    if (dataOffset + 4 > layout.dataLength)
        return false;
    UInt64 length = LoadBE32(layout.file + layout.dataOffset + dataOffset);
    if (dataOffset + 4 + length > layout.dataLength)
        return false;
    resource->onDisk = true;
    resource->diskOffset = UInt32(layout.dataOffset + dataOffset + 4);
    resource->diskLength = UInt32(length);
    if (nameOffset == kNoName)
        return true;
    UInt64 name = UInt64(layout.nameList) + nameOffset;
    // The first test guards the read of the length byte in the second. With the name list at 60
    // and a name offset of 5, the length byte is at 65; if it is 3, the text takes 66 to 68 and
    // the map must be at least 69 bytes long.
    if (name >= layout.mapLength || name + 1 + layout.map[name] > layout.mapLength)
        return false;
    if (structure.Overlaps(name, name + 1 + layout.map[name]))
        return false;
    resource->hasName = true;
    resource->name.assign(reinterpret_cast<const char*>(layout.map + name + 1), layout.map[name]);
    return true;
}

// Sorts a copy, so equal types become neighbours while the list itself keeps its file order. Types
// must be unique because the lookups stop at the first entry that matches.
bool HasDuplicateType(const std::vector<ResourceMap::Type>& types)
{
    std::vector<ResType> sorted;
    sorted.reserve(types.size());
    for (const auto& type : types)
        sorted.push_back(type.type);
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

// Reads the type list and the reference lists; false when they do not fit the map or overlap.
bool ReadTypes(const Layout& layout, std::vector<ResourceMap::Type>* types)
{
    // The count is stored less one, and the mask lets an empty list be expressed: 0 gives 1 type,
    // while 0xFFFF gives 0x10000, which is masked to 0.
    UInt32 typeCount = (LoadBE16(layout.map + layout.typeList) + 1) & 0xFFFF;
    UInt64 entriesEnd = UInt64(layout.typeList) + 2 + UInt64(typeCount) * kTypeEntrySize;
    if (entriesEnd > layout.mapLength)
        return false;
    ByteRanges structure;
    structure.Add(0, kMapHeaderSize);
    structure.Add(layout.typeList, entriesEnd);
    struct List {
        UInt32 offset;
        UInt32 count;
    };
    std::vector<List> lists;
    for (UInt32 i = 0; i < typeCount; ++i) {
        const UInt8* entry = layout.map + layout.typeList + 2 + i * kTypeEntrySize;
        // Not masked, unlike the type count: a listed type has at least one resource, and 0xFFFF
        // means 65536 of them.
        UInt32 count = UInt32(LoadBE16(entry + 4)) + 1;
        UInt64 begin = UInt64(layout.typeList) + LoadBE16(entry + 6);
        UInt64 end = begin + UInt64(count) * kReferenceSize;
        if (end > layout.mapLength)
            return false;
        structure.Add(begin, end);
        lists.push_back({ UInt32(begin), count });
        types->push_back({ LoadBE32(entry), {} });
    }
    // Checked before any resources are allocated. Reference lists that don't overlap cannot hold
    // more entries than the map has room for, so the resize below is bounded by the file's size.
    if (!structure.Disjoint() || HasDuplicateType(*types))
        return false;
    for (UInt32 i = 0; i < typeCount; ++i) {
        auto& resources = (*types)[i].resources;
        resources.resize(lists[i].count);
        for (UInt32 r = 0; r < lists[i].count; ++r) {
            resources[r].type = (*types)[i].type;
            if (!ReadReference(layout, lists[i].offset + r * kReferenceSize, structure, &resources[r]))
                return false;
        }
    }
    return true;
}

// Where Flatten puts each resource's bytes, in map order.
struct Placement {
    UInt32 offset; // in the file, after the length word
    UInt32 length;
};

template <typename Function> void ForEachResource(const std::vector<ResourceMap::Type>& types, Function function)
{
    for (const auto& type : types) {
        for (const auto& resource : type.resources)
            function(resource);
    }
}

} // namespace

// Works on locals and assigns the members at the end, so running out of memory also leaves the old
// map intact. The new records start with nil handles; handles held by the replaced records are not
// disposed of here.
OSErr ResourceMap::Read(std::vector<UInt8> fileBytes)
{
    Layout layout;
    std::vector<Type> types;
    try {
        if (!LocateParts(fileBytes, &layout) || !ReadTypes(layout, &types))
            return mapReadErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    mAttributes = UInt16(LoadBE16(layout.map + 22) & ~mapChanged);
    mTypes = std::move(types);
    mFileBytes = std::move(fileBytes);
    return noErr;
}

// Measures everything first, then fills one zeroed buffer, so reserved fields need no explicit
// writes. The output vector is assigned only on success.
OSErr ResourceMap::Flatten(std::vector<UInt8>* fileBytes) const
{
    UInt64 dataLength = 0, referenceCount = 0, nameBytes = 0;
    ForEachResource(mTypes, [&](const Resource& resource) {
        dataLength += 4 + CurrentData(resource).size();
        ++referenceCount;
        nameBytes += resource.hasName ? 1 + resource.name.size() : 0;
    });
    UInt64 typeListSize = 2 + mTypes.size() * kTypeEntrySize;
    // One type with one unnamed 10-byte resource gives a type list of 2 + 8 = 10 bytes, a name
    // list at 28 + 10 + 12 = 50 and a map of 50 bytes. The data takes 14 bytes, so the map starts
    // at 270 and the file is 320 bytes long.
    UInt64 nameList = kMapHeaderSize + typeListSize + referenceCount * kReferenceSize;
    UInt64 mapLength = nameList + nameBytes;
    // The map header stores the name list's offset in 16 bits, and this limit also keeps the type
    // and reference counts within their 16-bit fields.
    if (nameList > kMaxMapOffset || nameBytes > kNoName || mTypes.size() > 0x10000)
        return memFullErr;
    UInt64 mapOffset = kDataStart + dataLength;
    if (mapOffset + mapLength > 0xFFFFFFFF)
        return fsDataTooBigErr;

    std::vector<UInt8> bytes;
    try {
        bytes.assign(mapOffset + mapLength, 0);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    UInt8* out = bytes.data();
    StoreBE32(out, kDataStart);
    StoreBE32(out + 4, UInt32(mapOffset));
    StoreBE32(out + 8, UInt32(dataLength));
    StoreBE32(out + 12, UInt32(mapLength));
    UInt8* map = out + mapOffset;
    std::memcpy(map, out, kHeaderSize);
    StoreBE16(map + 22, mAttributes & ~mapChanged);
    StoreBE16(map + 24, kMapHeaderSize);
    StoreBE16(map + 26, UInt32(nameList));
    // With no types this wraps to 0xFFFF, which ReadTypes turns back into 0.
    StoreBE16(map + kMapHeaderSize, UInt32(mTypes.size() - 1));

    // Running offsets, each from its own base: data from the data start, name from the name list,
    // reference from the type list, whose entries come first.
    UInt32 data = 0, name = 0, reference = UInt32(typeListSize);
    for (size_t t = 0; t < mTypes.size(); ++t) {
        UInt8* entry = map + kMapHeaderSize + 2 + t * kTypeEntrySize;
        StoreBE32(entry, mTypes[t].type);
        StoreBE16(entry + 4, UInt32(mTypes[t].resources.size() - 1));
        StoreBE16(entry + 6, reference);
        for (const Resource& resource : mTypes[t].resources) {
            // Only the start of a resource has to fit in 3 bytes; the last one may extend beyond
            // that limit.
            if (data > kMaxDataOffset)
                return fsDataTooBigErr;
            UInt8* ref = map + kMapHeaderSize + reference;
            StoreBE16(ref, UInt16(resource.id));
            StoreBE16(ref + 2, resource.hasName ? name : kNoName);
            ref[4] = UInt8(resource.attributes & ~resChanged);
            StoreBE24(ref + 5, data);
            std::span<const UInt8> bytesOfResource = CurrentData(resource);
            StoreBE32(out + kDataStart + data, UInt32(bytesOfResource.size()));
            UInt8* stored = out + kDataStart + data + 4;
            std::copy(bytesOfResource.begin(), bytesOfResource.end(), stored);
            // Bytes changed in memory are in the processor's order: the file keeps them big-endian.
            if (std::endian::native == std::endian::little && bytesOfResource.data() != DiskData(resource).data())
                CoreEndianFlipData(kCoreEndianResourceManagerDomain, resource.type, resource.id, stored,
                    ByteCount(bytesOfResource.size()), true);
            data += UInt32(4 + bytesOfResource.size());
            if (resource.hasName) {
                map[nameList + name] = UInt8(resource.name.size());
                std::memcpy(map + nameList + name + 1, resource.name.data(), resource.name.size());
                name += UInt32(1 + resource.name.size());
            }
            reference += kReferenceSize;
        }
    }
    *fileBytes = std::move(bytes);
    return noErr;
}

// Recomputes the offsets by walking the length words just written. If the first resource has 10
// bytes, it lies at 260 and the next length word is at 270, putting the second resource's bytes at
// 274. Adding, removing or reordering resources after Flatten would assign them the wrong bytes.
void ResourceMap::Written(std::vector<UInt8> fileBytes)
{
    UInt32 data = kDataStart;
    for (auto& type : mTypes) {
        for (auto& resource : type.resources) {
            resource.onDisk = true;
            resource.diskOffset = data + 4;
            resource.diskLength = LoadBE32(fileBytes.data() + data);
            resource.attributes &= UInt8(~resChanged);
            data += 4 + resource.diskLength;
        }
    }
    mAttributes &= UInt16(~mapChanged);
    mFileBytes = std::move(fileBytes);
}

// The span points into mFileBytes and is valid only until Read or Written replaces that buffer.
std::span<const UInt8> ResourceMap::DiskData(const Resource& resource) const
{
    if (!resource.onDisk)
        return {};
    return { mFileBytes.data() + resource.diskOffset, resource.diskLength };
}

std::span<const UInt8> ResourceMap::CurrentData(const Resource& resource) const
{
    // A purged handle is still valid but has a nil master pointer, so it has no bytes to offer and
    // the disk copy is used. The span over a handle lasts only while its block is neither moved
    // nor resized.
    bool inMemory = resource.handle && IsValidHandle(resource.handle) && *resource.handle;
    if ((resource.attributes & resChanged) && inMemory)
        return { reinterpret_cast<const UInt8*>(*resource.handle), size_t(GetHandleSize(resource.handle)) };
    return DiskData(resource);
}

// When ids repeat within a type, the first in map order wins.
ResourceMap::Resource* ResourceMap::Find(ResType type, ResID id)
{
    for (auto& t : mTypes) {
        if (t.type != type)
            continue;
        auto found = std::find_if(t.resources.begin(), t.resources.end(), [&](const auto& r) { return r.id == id; });
        return found == t.resources.end() ? nullptr : &*found;
    }
    return nullptr;
}

// Compares bytes exactly, so case matters. Requiring hasName keeps an empty search name from
// matching resources that have no name.
ResourceMap::Resource* ResourceMap::FindNamed(ResType type, std::span<const UInt8> name)
{
    std::string wanted(name.begin(), name.end());
    for (auto& t : mTypes) {
        if (t.type != type)
            continue;
        auto found = std::find_if(
            t.resources.begin(), t.resources.end(), [&](const auto& r) { return r.hasName && r.name == wanted; });
        return found == t.resources.end() ? nullptr : &*found;
    }
    return nullptr;
}

ResourceMap::Resource* ResourceMap::FindHandle(Handle handle)
{
    // Resources not yet loaded have a nil handle, so without this test nil would match the first
    // of them.
    if (!handle)
        return nullptr;
    for (auto& t : mTypes) {
        for (auto& r : t.resources) {
            if (r.handle == handle)
                return &r;
        }
    }
    return nullptr;
}

ResourceMap::Resource* ResourceMap::AtIndex(ResType type, int index)
{
    for (auto& t : mTypes) {
        // The lower bound is tested first, as a negative index would become huge when converted to
        // size_t.
        if (t.type == type)
            return index >= 1 && size_t(index) <= t.resources.size() ? &t.resources[index - 1] : nullptr;
    }
    return nullptr;
}

int ResourceMap::Count(ResType type) const
{
    for (const auto& t : mTypes) {
        if (t.type == type)
            return int(t.resources.size());
    }
    return 0;
}

// The reference returned lasts until the next change to the vectors, as a later Add may reallocate
// them.
ResourceMap::Resource& ResourceMap::Add(const Resource& resource)
{
    auto type = std::find_if(mTypes.begin(), mTypes.end(), [&](const auto& t) { return t.type == resource.type; });
    if (type == mTypes.end())
        type = mTypes.insert(mTypes.end(), Type { resource.type, {} });
    type->resources.push_back(resource);
    return type->resources.back();
}

void ResourceMap::Remove(const Resource* resource)
{
    for (auto type = mTypes.begin(); type != mTypes.end(); ++type) {
        auto& resources = type->resources;
        // Matches by address, not by type and id, so a pointer to a copy of the record removes
        // nothing.
        auto found = std::find_if(resources.begin(), resources.end(), [&](const auto& r) { return &r == resource; });
        if (found == resources.end())
            continue;
        resources.erase(found);
        // An empty type cannot be stored: its count less one would be written as 0xFFFF and read
        // back as 65536 resources.
        if (resources.empty())
            mTypes.erase(type);
        return;
    }
}

} // namespace toolbox
