#pragma once

#include "documents/CImageSample.h"
#include "foundation/CPtrArray.h"

// The samples of one sampling, owned by the list: they are deleted with it.
class CImageSampleList : public CPtrArray<CImageSample> {
public:
    explicit CImageSampleList(short blockSize = kDefaultBlockSize);
    ~CImageSampleList() override;
    CImageSampleList(const CImageSampleList&) = delete;
    CImageSampleList& operator=(const CImageSampleList&) = delete;
};
