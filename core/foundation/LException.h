#pragma once

#include "toolbox/base/MacTypes.h"

// The application kit's exception: a platform error code, raised where the file-spec layer and the
// timer mix-in meet an OS error. It is no `CException`: handlers that catch only those let it pass.
class LException {
public:
    explicit LException(SInt32 errorCode) noexcept
        : mErrorCode(errorCode)
    {
    }

    SInt32 GetErrorCode() const noexcept { return mErrorCode; }

private:
    SInt32 mErrorCode;
};
