#include "toolbox/base/MacErrors.h"
#include "toolbox/base/PosixError.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(PosixErrorTest, EveryErrnoBecomesAFileManagerError)
{
    const struct {
        int error;
        OSErr expected;
    } cases[] = {
        { 0, noErr },
        { EPERM, afpAccessDenied }, // errno 1 must never pass for a code the caller would take for something else
        { EACCES, afpAccessDenied },
        { ENOENT, fnfErr },
        { ENOTEMPTY, fBsyErr },
        { EROFS, wPrErr },
        { ENOSPC, dskFulErr },
        { EISDIR, notAFileErr },
        { 9999, ioErr },
    };
    for (const auto& c : cases) {
        OSErr err = toolbox::OSErrFromErrno(c.error);
        EXPECT_EQ(err, c.expected) << "errno " << c.error;
        EXPECT_LE(err, 0) << "errno " << c.error;
    }
}

} // namespace
