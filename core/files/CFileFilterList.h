#pragma once

// The registered file filters, in registration order. The list owns them: destroying it destroys each one.

#include "foundation/CPtrArray.h"

class CFileFilter;

class CFileFilterList : public CPtrArray<CFileFilter> {
public:
    explicit CFileFilterList(short blockSize);
    ~CFileFilterList() override;
    CFileFilterList(const CFileFilterList&) = delete;
    CFileFilterList& operator=(const CFileFilterList&) = delete;
};
