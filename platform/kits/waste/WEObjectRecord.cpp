/*
 * Makes, copies and destroys the objects embedded in a text, and keeps one table of handlers,
 * keyed by object type and selector, that these steps and the painter look up. The table holds a
 * single generic pointer type, so a caller casts an entry back to the signature its selector
 * stands for. Data passes to the record when WEMakeObject succeeds and stays with the caller when
 * it fails.
 */
#include "kits/waste/WEObjectRecord.h"

#include "toolbox/storage/MacMemory.h"

#include <cstring>
#include <map>
#include <utility>

namespace {

// A local static is built at its first use, so handlers can be installed while other globals are
// still being constructed.
std::map<std::pair<FourCharCode, WESelector>, WEObjectHandlerProcPtr>& HandlerTable()
{
    static std::map<std::pair<FourCharCode, WESelector>, WEObjectHandlerProcPtr> table;
    return table;
}

} // namespace

WEObjectRecord::~WEObjectRecord()
{
    if (!data)
        return;
    // A 'free' handler takes over the disposal entirely; DisposeHandle is not called after it.
    if (auto freeProc = reinterpret_cast<WEDisposeObjectProcPtr>(WEFindObjectHandler(type, 'free')))
        freeProc(this);
    else
        DisposeHandle(data);
}

WEObjectHandlerProcPtr WEFindObjectHandler(FourCharCode type, WESelector selector)
{
    auto it = HandlerTable().find({ type, selector });
    return it == HandlerTable().end() ? nullptr : it->second;
}

// The engine reference is ignored, so a handler serves all engines. A second install for the same
// type and selector replaces the first, and a null handler reads back as none installed.
OSErr WEInstallObjectHandler(
    FourCharCode objectType, WESelector handlerSelector, WEObjectHandlerProcPtr handler, WEReference)
{
    if (handlerSelector != 'new ' && handlerSelector != 'free' && handlerSelector != 'draw'
        && handlerSelector != 'clik')
        return weUndefinedSelectorErr;
    HandlerTable()[{ objectType, handlerSelector }] = handler;
    return noErr;
}

std::shared_ptr<WEObjectRecord> WEMakeObject(FourCharCode type, Handle data, Point size, OSErr* err)
{
    auto object = std::make_shared<WEObjectRecord>();
    object->type = type;
    object->data = data;
    object->size = size;
    *err = noErr;
    // Both sides must be 0 to ask the handler. The 32 by 32 default is set first and stands when
    // there is no 'new ' handler or it leaves the size alone.
    if (size.h == 0 && size.v == 0) {
        object->size = Point { 32, 32 };
        if (auto newProc = reinterpret_cast<WENewObjectProcPtr>(WEFindObjectHandler(type, 'new ')))
            *err = newProc(&object->size, object.get());
    }
    if (*err != noErr) {
        object->data = nullptr; // the caller keeps its data when the object is refused
        return nullptr;
    }
    return object;
}

// Null data is copied as an empty handle. The size is passed on, so 'new ' runs again only for an
// object of size (0, 0).
std::shared_ptr<WEObjectRecord> WECopyObject(const WEObjectRecord& object, OSErr* err)
{
    const Size size = object.data ? GetHandleSize(object.data) : 0;
    Handle copy = NewHandle(size);
    if (!copy) {
        *err = memFullErr;
        return nullptr;
    }
    if (size > 0)
        std::memcpy(*copy, *object.data, size_t(size));
    auto made = WEMakeObject(object.type, copy, object.size, err);
    if (!made)
        DisposeHandle(copy);
    return made;
}

Handle WEGetObjectDataHandle(WEObjectReference obj)
{
    return obj ? obj->data : nullptr;
}
FourCharCode WEGetObjectType(WEObjectReference obj)
{
    return obj ? obj->type : 0;
}
Point WEGetObjectSize(WEObjectReference obj)
{
    return obj ? obj->size : Point { 0, 0 };
}
