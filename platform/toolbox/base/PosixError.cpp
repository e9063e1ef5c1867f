/*
 * Turns a POSIX errno value into the File Manager's result code through a single switch, with
 * ioErr for a value that has no case of its own.
 */
#include "toolbox/base/PosixError.h"

#include "toolbox/base/MacErrors.h"

#include <cerrno>

namespace toolbox {

OSErr OSErrFromErrno(int error)
{
    switch (error) {
    case 0:
        return noErr;
    case ENOENT:
        return fnfErr;
    case ENOTDIR:
        return dirNFErr;
    case EEXIST:
        return dupFNErr;
    case ENOTEMPTY:
    case EBUSY:
        return fBsyErr;
    case EACCES:
    case EPERM:
        return afpAccessDenied;
    case EROFS:
        return wPrErr;
    // Quota and file size limits are reported as a full disk too.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return dskFulErr;
    case ENAMETOOLONG:
        return bdNamErr;
    case EMFILE:
    case ENFILE:
        return tmfoErr;
    case EXDEV:
        return diffVolErr;
    case EISDIR:
        return notAFileErr;
    case ENOMEM:
        return memFullErr;
    case EINVAL:
        return paramErr;
    default:
        return ioErr;
    }
}

} // namespace toolbox
