/*
 * Keeps the pieces in the order they were added and turns their sizes into file offsets. With a
 * base of 100 and sizes 6 and 4, index 1 gives 106, and index 2, one past the last, gives the end,
 * 110.
 */
#include "CTiffFileLumpCollection.h"

void CTiffFileLumpCollection::Add(std::unique_ptr<CTiffFileLump> piece)
{
    pieces.push_back(std::move(piece));
}

long CTiffFileLumpCollection::FindIndexOfLumpIdent(CTiffFileLumpID ident) const
{
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i]->Ident() == ident)
            return long(i);
    return -1;
}

CTiffFileLump* CTiffFileLumpCollection::Find(CTiffFileLumpID ident) const
{
    const long index = FindIndexOfLumpIdent(ident);
    return index < 0 ? nullptr : At(index);
}

unsigned long long CTiffFileLumpCollection::SizeToLump(long index) const
{
    unsigned long long offset = base;
    for (long i = 0; i < index && i < Count(); ++i)
        offset += (unsigned long long)(pieces[size_t(i)]->Size());
    return offset;
}

void CTiffFileLumpCollection::Empty()
{
    pieces.clear();
}
