/*
 * Manages the store behind a descriptor: frees its entries, copies it in depth and finds entries
 * by key. Entries own their descriptors, so destruction and copying recurse through AEDisposeDesc
 * and AEDuplicateDesc.
 */
#include "toolbox/appleevents/AEDescData.h"

#include <new>

namespace toolbox {

AEDescData::AEDescData(Kind theKind)
    : kind(theKind)
{
}

AEDescData::~AEDescData()
{
    for (auto& item : items)
        AEDisposeDesc(&item.desc);
    for (auto& item : attributes)
        AEDisposeDesc(&item.desc);
}

static bool CopyEntries(const std::vector<AEDescItem>& from, std::vector<AEDescItem>& to)
{
    // Reserving first means push_back below cannot run out of memory, so a descriptor just
    // duplicated is not lost between the copy and the vector that will own it.
    to.reserve(from.size());
    for (const auto& item : from) {
        AEDescItem copy { item.key, { typeNull, nullptr }, item.read };
        if (AEDuplicateDesc(&item.desc, &copy.desc) != noErr)
            return false;
        to.push_back(copy);
    }
    return true;
}

AEDescData* AEDescData::Clone() const
{
    auto* copy = new (std::nothrow) AEDescData(kind);
    if (!copy)
        return nullptr;
    try {
        copy->bytes = bytes;
        if (CopyEntries(items, copy->items) && CopyEntries(attributes, copy->attributes))
            return copy;
    } catch (const std::bad_alloc&) {
    }
    // Reached after a failed or half-finished copy; the destructor disposes of the entries copied
    // so far.
    delete copy;
    return nullptr;
}

AEDescItem* AEDescData::Find(std::vector<AEDescItem>& entries, AEKeyword key)
{
    // The first match wins if a key occurs twice; the search is linear.
    for (auto& item : entries) {
        if (item.key == key)
            return &item;
    }
    return nullptr;
}

const AEDescItem* AEDescData::Find(const std::vector<AEDescItem>& entries, AEKeyword key)
{
    for (const auto& item : entries) {
        if (item.key == key)
            return &item;
    }
    return nullptr;
}

bool IsRecordType(DescType type)
{
    switch (type) {
    case typeAERecord:
    case typeObjectSpecifier:
    case typeCompDescriptor:
    case typeLogicalDescriptor:
    case typeRangeDescriptor:
    case typeInsertionLoc:
        return true;
    default:
        return false;
    }
}

} // namespace toolbox
