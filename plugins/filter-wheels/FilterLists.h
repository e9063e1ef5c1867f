#pragma once

// Lists of filters (one per wheel, and the manager's filter set): a menu naming them and a deep copy.

#include "COpticalFilter.h"
#include "foundation/CPtrArray.h"
#include "toolbox/ui/Menus.h"

// Empties the menu, then gives it one item per filter in list order, named literally. Null raises -108.
void BuildFilterMenu(CPtrArray<COpticalFilter>* filters, MenuRef menu);
// A new list of new copies of the filters; the caller owns both. Null raises -108.
CPtrArray<COpticalFilter>* NewClonedFilterList(CPtrArray<COpticalFilter>* filters);
