/*
 * Turns menu resources into menu records and lists of menu ids. ReadMenu takes the fixed header
 * and the title, then hands the position it reached and the enable flags to ReadItems, which goes
 * on through the item list to its zero byte. Each step checks for data that ends too soon, and a
 * menu read in part is never handed out.
 */
#include "toolbox/ui/MenuResource.h"

#include "toolbox/base/BigEndianReader.h"
#include "toolbox/storage/MacMemory.h"

#include <memory>
#include <new>

namespace toolbox {

namespace {

// id, width, height, definition procedure id, filler, enable flags
constexpr size_t kMenuHeaderSize = 14;
constexpr size_t kFlaggedItems = 31;

std::string TakeText(BigEndianReader& in)
{
    // An empty string stands both for an empty title and for a failed read; ReadMenu tells them
    // apart with in.Ok().
    const UInt8* length = in.Take(1);
    const UInt8* text = length ? in.Take(*length) : nullptr;
    return text ? std::string(reinterpret_cast<const char*>(text), *length) : std::string();
}

} // namespace

MenuRef MenuResource::ReadMenu(Handle resource)
{
    if (!resource || !*resource)
        return nullptr;
    BigEndianReader in(*resource, size_t(GetHandleSize(resource)));
    // Held here until release, so each early return below frees the menu and the items read so
    // far.
    std::unique_ptr<OpaqueMenuRef> menu(new (std::nothrow) OpaqueMenuRef);
    if (!menu)
        return nullptr;
    menu->id = MenuID(in.Word());
    // Of the 14 header bytes, the id took 2 and the flags take the last 4, so 8 are passed over.
    in.Skip(kMenuHeaderSize - 6);
    UInt32 enableFlags = in.Long();
    menu->enabled = enableFlags & 1;
    menu->title = TakeText(in);
    if (!in.Ok())
        return nullptr;
    size_t at = in.Position();
    if (!ReadItems(reinterpret_cast<const UInt8*>(*resource), size_t(GetHandleSize(resource)), at, *menu, enableFlags))
        return nullptr;
    return menu.release();
}

bool MenuResource::ReadItems(const UInt8* bytes, size_t length, size_t at, OpaqueMenuRef& menu, UInt32 enableFlags)
{
    BigEndianReader in(bytes + at, length - at);
    while (in.Ok()) {
        const UInt8* end = in.Take(1);
        if (!end)
            return false;
        if (*end == 0)
            return true;
        MenuItemRecord item;
        const UInt8* text = in.Take(*end);
        const UInt8* attributes = in.Take(4);
        if (!text || !attributes)
            return false;
        item.text.assign(reinterpret_cast<const char*>(text), *end);
        item.icon = attributes[0];
        item.command = attributes[1];
        item.mark = attributes[2];
        item.style = attributes[3];
        size_t number = menu.items.size() + 1;
        // Bit 0 is the menu itself and bit n is item n: flags of 0xFFFFFFFB disable item 2 alone.
        // Items from 32 on have no bit and start enabled; testing the number first also keeps the
        // shift below 32.
        item.enabled = number > kFlaggedItems || (enableFlags >> number) & 1;
        // An item with a submenu carries the submenu's id in its mark byte.
        if (item.HasSubmenu())
            item.submenu = item.mark;
        // The text has at least one byte here, since a zero length ended the list above.
        if (item.text[0] == '-') {
            item.separator = true;
            item.enabled = false;
        }
        menu.items.push_back(std::move(item));
    }
    // The bytes ran out before the zero that ends the list.
    return false;
}

// On false, ids may already hold some entries, so the caller has to drop them.
bool MenuResource::ReadBar(Handle resource, std::vector<MenuID>& ids)
{
    if (!resource || !*resource)
        return false;
    BigEndianReader in(*resource, size_t(GetHandleSize(resource)));
    UInt16 count = in.Word();
    for (UInt16 i = 0; i < count && in.Ok(); ++i)
        ids.push_back(MenuID(in.Word()));
    return in.Ok();
}

} // namespace toolbox
