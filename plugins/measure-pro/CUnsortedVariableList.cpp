/*
 * Puts each added variable behind the last one, at an index counted from 1.
 */
#include "CUnsortedVariableList.h"

#include "foundation/Failure.h"

void CUnsortedVariableList::Add(CVariable* variable)
{
    FailIfNull(variable);
    InsertAtIndex(variable, GetNumItems() + 1);
    variable->SetList(this);
    DependUpon(variable);
}
