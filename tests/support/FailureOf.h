#pragma once

#include "foundation/CException.h"

#include <functional>

namespace quorvex_test {

// The error of the framework failure an action raises, or 0 when it raises none.
inline long FailureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CException& failure) {
        return failure.error;
    }
    return 0;
}

} // namespace quorvex_test
