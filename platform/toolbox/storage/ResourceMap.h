#pragma once

// The map of one resource file: its resources (type, id, name, attributes, where their bytes lie in the
// file, and the handle each has in memory), read from and written back to the classic resource-file
// layout:
//
//   header    data offset, map offset, data length, map length (4 bytes each), then 240 reserved bytes
//   data      for each resource a 4-byte length and its bytes
//   map       a copy of the header, next-map handle (4), file reference (2), file attributes (2),
//             offset of the type list (2) and of the name list (2), both from the start of the map
//   type list number of types - 1 (2); per type: type (4), number of resources - 1 (2), offset of its
//             reference list from the start of the type list (2)
//   references per resource: id (2), name offset from the start of the name list or -1 (2), attributes (1),
//             data offset from the start of the data (3), reserved handle (4)
//   names     Pascal strings
//
// Every value is big-endian. Reading trusts nothing in the bytes: any offset, count or length that points
// outside what is there, or structures that overlap, make the whole file unreadable (mapReadErr).

#include "toolbox/base/MacTypes.h"

#include <span>
#include <string>
#include <vector>

namespace toolbox {

class ResourceMap {
public:
    struct Resource {
        ResType type = 0;
        ResID id = 0;
        bool hasName = false;
        std::string name; // Mac Roman, at most 255 bytes
        UInt8 attributes = 0;
        bool onDisk = false;
        UInt32 diskOffset = 0; // of the resource's bytes in the file (after their length word)
        UInt32 diskLength = 0;
        Handle handle = nullptr; // nil until loaded, and again once released or detached
    };

    struct Type {
        ResType type = 0;
        std::vector<Resource> resources;
    };

    // An empty map, as a new resource file holds.
    ResourceMap() = default;

    // Replaces this map with the one of a whole resource file. On mapReadErr the map is left as it was.
    OSErr Read(std::vector<UInt8> fileBytes);

    // The bytes of a compact resource file holding this map. A changed resource contributes the bytes of
    // its handle, any other one its bytes on disk. Nothing in the map changes; call Written once the bytes
    // are safely stored.
    OSErr Flatten(std::vector<UInt8>* fileBytes) const;

    // Makes bytes (the result of Flatten on this unchanged map) the file's bytes: every resource now lies
    // where Flatten put it, and no resource or the map counts as changed any more.
    void Written(std::vector<UInt8> fileBytes);

    // The bytes of a resource in the file as read or last written (empty for one never written).
    std::span<const UInt8> DiskData(const Resource& resource) const;

    // The bytes a resource would be written with now.
    std::span<const UInt8> CurrentData(const Resource& resource) const;

    Resource* Find(ResType type, ResID id);
    Resource* FindNamed(ResType type, std::span<const UInt8> name);
    Resource* FindHandle(Handle handle);
    // The index-th resource of a type in file order, from 1; nil when there is none.
    Resource* AtIndex(ResType type, int index);
    int Count(ResType type) const;

    const std::vector<Type>& Types() const { return mTypes; }
    std::vector<Type>& Types() { return mTypes; }

    // Adds a resource after the others of its type (a new type goes after the others).
    Resource& Add(const Resource& resource);
    // Removes the resource (a pointer that Find, FindNamed, FindHandle or AtIndex gave).
    void Remove(const Resource* resource);

    UInt16 Attributes() const { return mAttributes; }
    void SetAttributes(UInt16 attributes) { mAttributes = attributes; }

private:
    std::vector<Type> mTypes;
    std::vector<UInt8> mFileBytes;
    UInt16 mAttributes = 0;
};

} // namespace toolbox
