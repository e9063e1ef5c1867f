/*
 * Deletes its samples, counting from index 1, when the list is destroyed.
 */
#include "documents/CImageSampleList.h"

CImageSampleList::CImageSampleList(short blockSize)
    : CPtrArray<CImageSample>(blockSize)
{
}

CImageSampleList::~CImageSampleList()
{
    for (long index = 1; index <= GetNumItems(); ++index)
        delete NthItem(index);
}
