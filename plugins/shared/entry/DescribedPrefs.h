#pragma once

// A module's own preference record, stored under the type and id its preference descriptor names.

#include "toolbox/storage/MacMemory.h"

#include <functional>
#include <initializer_list>

class CModule;

// The stored record when its size is one of those given; else (none stored, or one of another size, which is not
// the module's to read) a new cleared record of the first size, which fill sets to the defaults. Null when memory
// runs out.
Handle DescribedPrefOfSize(
    CModule* module, short descriptorID, std::initializer_list<Size> sizes, const std::function<void(Handle)>& fill);
