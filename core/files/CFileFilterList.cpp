/*
 * Disposes of the filters still listed when the list goes.
 */
#include "files/CFileFilterList.h"

#include "files/CFileFilter.h"

CFileFilterList::CFileFilterList(short blockSize)
    : CPtrArray<CFileFilter>(blockSize)
{
}

CFileFilterList::~CFileFilterList()
{
    DisposeItems();
}
