/*
 * Turns a filter list into menu items or into an independent copy. Both walk the list from 1 in
 * order, so item n of the menu names filter n.
 */
#include "FilterLists.h"

#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"

#include <memory>

void BuildFilterMenu(CPtrArray<COpticalFilter>* filters, MenuRef menu)
{
    if (!filters || !menu)
        Failure(memFullErr, 0);
    // Deleting from the end keeps the numbers of the remaining items valid.
    for (short item = short(CountMenuItems(menu)); item >= 1; --item)
        DeleteMenuItem(menu, item);
    const unsigned char placeholder[] = { 1, 'x' };
    for (long n = 1; n <= filters->GetNumItems(); ++n) {
        // AppendMenu treats some characters as commands; SetMenuItemText doesn't, so the real name
        // goes in afterwards.
        AppendMenu(menu, placeholder);
        Str255 name;
        filters->NthItem(n)->GetName(name);
        SetMenuItemText(menu, short(CountMenuItems(menu)), name);
    }
}

CPtrArray<COpticalFilter>* NewClonedFilterList(CPtrArray<COpticalFilter>* filters)
{
    if (!filters)
        Failure(memFullErr, 0);
    auto* copy = new CPtrArray<COpticalFilter>;
    ScopeGuard discard([copy] {
        for (long n = 1; n <= copy->GetNumItems(); ++n)
            delete copy->NthItem(n);
        delete copy;
    });
    for (long n = 1; n <= filters->GetNumItems(); ++n) {
        auto filter = std::make_unique<COpticalFilter>(filters->NthItem(n));
        copy->Add(filter.get());
        // Released only after Add succeeds: until then the unique_ptr frees the filter, afterwards
        // the guard does.
        filter.release();
    }
    discard.Dismiss();
    return copy;
}
