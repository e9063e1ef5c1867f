#include "foundation/CStringTable.h"

#include "foundation/Failure.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The first word of a 'STR#' resource: the number of strings; false when the resource is too short to hold it.
bool GetStringListCount(Handle list, short* count)
{
    if (GetHandleSize(list) < 2)
        return false;
    *count = toolbox::LoadSignedBE16(*list);
    return true;
}

} // namespace

CStringTable::CStringTable()
{
}

CStringTable::CStringTable(short listId)
{
    try {
        LoadStrings(listId);
    } catch (...) {
        DisposeItems(); // the destructor does not run for a table that was never made
        throw;
    }
}

CStringTable::~CStringTable()
{
    DisposeItems();
}

void CStringTable::AppendCopy(const CBetterString& s)
{
    std::unique_ptr<CBetterString> copy(new (std::nothrow) CBetterString(s));
    FailIfNull(copy.get());
    Add(copy.get());
    copy.release();
}

void CStringTable::LoadStrings(short listId)
{
    Handle list = GetResource(FOUR_CHAR_CODE("STR#"), listId);
    FailIfNoResource(list);
    short count = 0;
    bool counted = GetStringListCount(list, &count);
    ReleaseResource(list);
    if (!counted)
        Failure(paramErr, 0);
    for (short index = 1; index <= count; ++index) {
        Str255 text;
        GetIndString(text, listId, index);
        FailIfOSErr(ResError());
        AppendCopy(CBetterString(text));
    }
}

long CStringTable::AppendToMenu(MenuRef menu)
{
    // Appended as a placeholder and then renamed, so that characters menus read as commands show as
    // they are. Mac OS X menus take any number of items.
    static const UInt8 kPlaceholder[] = { 5, 'D', 'u', 'm', 'm', 'y' };
    long count = GetNumItems();
    for (long index = 1; index <= count && menu; ++index) {
        std::string_view text = NthItem(index)->View();
        Str255 itemText;
        itemText[0] = UInt8(std::min<size_t>(text.size(), 255));
        std::memcpy(itemText + 1, text.data(), itemText[0]);
        AppendMenu(menu, kPlaceholder);
        SetMenuItemText(menu, short(CountMenuItems(menu)), itemText);
    }
    return 0;
}

void CStringTable::AppendTable(CStringTable* other, Boolean unique)
{
    long count = other->GetNumItems();
    for (long index = 1; index <= count; ++index) {
        CBetterString* s = other->NthItem(index);
        if (!unique || !FindString(s))
            AppendCopy(*s);
    }
}

long CStringTable::FindString(CBetterString* s)
{
    long count = GetNumItems();
    for (long index = 1; index <= count; ++index) {
        if (*NthItem(index) == *s)
            return index;
    }
    return 0;
}
