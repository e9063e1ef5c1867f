/*
 * Moves column definitions between storage and a list. Built-in ones are parsed from a resource's
 * bytes and marked as base; that mark later keeps them out of the stream, so only custom ones are
 * written.
 */
#include "ColumnResources.h"

#include "CColDefList.h"

#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <memory>
#include <vector>

namespace column_resources {

namespace {
constexpr short kResourceMissing = -192;
}

void ReadColsFromResource(CColDefList* list, short id)
{
    Handle resource = GetResource('mCol', id);
    if (!resource) {
        // GetResource can return null while ResError reports no error, hence the code of its own.
        const short error = ResError();
        Failure(error != noErr ? error : kResourceMissing, 0);
    }
    const long size = GetHandleSize(resource);
    // The bytes are copied because a handle's block may move when memory is allocated, which the
    // loop does.
    std::vector<unsigned char> bytes(reinterpret_cast<unsigned char*>(*resource),
        reinterpret_cast<unsigned char*>(*resource) + size);
    if (size < 2)
        Failure(paramErr, 0);
    // The count is stored high byte first: 0x01 0x02 gives 258.
    const SInt16 count = SInt16(bytes[0] << 8 | bytes[1]);
    const unsigned char* cursor = bytes.data() + 2;
    const unsigned char* end = bytes.data() + bytes.size();
    for (SInt16 n = 0; n < count; ++n) {
        // Reading a definition moves the cursor to the next record; end is its limit.
        auto definition = std::make_unique<CColDef>(cursor, end);
        definition->SetBase(1);
        list->Add(definition.release());
    }
}

void ReadColsFromStream(CColDefList* list, CStream& stream)
{
    const SInt16 count = stream.GetShort();
    for (SInt16 n = 0; n < count; ++n) {
        CColDef* definition = nullptr;
        GetObject(stream, definition);
        if (definition)
            list->Add(definition);
    }
}

void WriteCustomCols(CColDefList* list, CStream& stream)
{
    // The count goes ahead of the objects, so the list is walked twice, and both walks must use
    // the same test.
    SInt16 custom = 0;
    for (long n = 1; n <= list->GetNumItems(); ++n)
        custom += list->NthItem(n)->IsBase() ? 0 : 1;
    stream.PutShort(custom);
    for (long n = 1; n <= list->GetNumItems(); ++n)
        if (!list->NthItem(n)->IsBase())
            PutObject(stream, list->NthItem(n));
}

} // namespace column_resources
