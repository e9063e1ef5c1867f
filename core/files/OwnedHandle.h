#pragma once

// A Memory Manager handle disposed of when its owner goes out of scope.

#include "toolbox/storage/MacMemory.h"

#include <memory>
#include <type_traits>

struct HandleDisposer {
    void operator()(Handle h) const { DisposeHandle(h); }
};

using OwnedHandle = std::unique_ptr<std::remove_pointer_t<Handle>, HandleDisposer>;
