#pragma once

// A variable list that keeps its variables in the order they were added, so that each keeps its position.

#include "foundation/CVariableList.h"

class CUnsortedVariableList : public CVariableList {
public:
    using CVariableList::Add;
    void Add(CVariable* variable) override;
};
