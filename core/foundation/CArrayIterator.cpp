#include "foundation/CArrayIterator.h"

#include "foundation/FailureReporting.h"

CArrayIterator::CArrayIterator(CArray* array, long start)
    : itsArray(array)
    , current(0)
    , next(nullptr)
{
    if (!itsArray)
        return;
    current = SInt32(ValidPosition(start));
    next = itsArray->itsIterators;
    itsArray->itsIterators = this;
}

CArrayIterator::~CArrayIterator()
{
    if (itsArray)
        RemoveFromList(itsArray->itsIterators);
}

long CArrayIterator::ValidPosition(long position) const
{
    if (position == -1)
        return itsArray->GetNumItems();
    long pos = position;
    QX_ASSERT(pos >= 0 && pos <= itsArray->GetNumItems());
    return pos;
}

void CArrayIterator::MoveTo(long position)
{
    current = itsArray ? SInt32(ValidPosition(position)) : 0;
}

void CArrayIterator::ArrayChanged(long reason, void* info)
{
    for (CArrayIterator* iterator = this; iterator;) {
        CArrayIterator* following = iterator->next;
        long index = info ? *static_cast<long*>(info) : 0;
        switch (reason) {
        case kArrayItemInserted:
            if (index <= iterator->current)
                ++iterator->current;
            break;
        case kArrayItemDeleted:
            if (index <= iterator->current)
                --iterator->current;
            break;
        case kArrayDestroyed:
            iterator->itsArray = nullptr;
            iterator->current = 0;
            iterator->next = nullptr;
            break;
        default:
            break;
        }
        iterator = following;
    }
}

void CArrayIterator::RemoveFromList(CArrayIterator*& head)
{
    for (CArrayIterator** link = &head; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            next = nullptr;
            return;
        }
    }
}

Boolean CArrayIterator::NextItem(void* item)
{
    if (!itsArray || current >= itsArray->GetNumItems())
        return false;
    ++current;
    itsArray->GetArrayItem(item, current);
    return true;
}
