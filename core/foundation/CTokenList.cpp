/*
 * Walks and empties a token list by its one-based positions, from the end, so that a removal never
 * shifts a token still to be visited.
 */
#include "foundation/CTokenList.h"

void CTokenList::DisposeTemps()
{
    for (long index = GetNumItems(); index >= 1; --index) {
        CToken* token = NthItem(index);
        if (!token->IsPersistent()) {
            // Taken out before the delete, so the list never holds a dead pointer.
            DeleteItem(index);
            delete token;
        }
    }
}

void CTokenList::Clear()
{
    while (GetNumItems() > 0)
        DeleteItem(GetNumItems());
}

void CTokenList::Push(CToken* token)
{
    Add(token);
}

CToken* CTokenList::Pop()
{
    const long count = GetNumItems();
    if (count == 0)
        return nullptr;
    CToken* token = NthItem(count);
    DeleteItem(count);
    return token;
}

void CTokenList::DeleteAll()
{
    while (CToken* token = Pop())
        delete token;
}
