#include "foundation/CFolderScanner.h"

#include "foundation/Failure.h"
#include "toolbox/base/MacErrors.h"

#include <sys/stat.h>

namespace {

constexpr short kDefaultSearchDepth = 100;
constexpr short kUnlimitedSearchDepth = 1000;

bool IsFolder(MFileSpec& spec)
{
    return spec.UpdateDirectory() == noErr && spec.IsDirectory();
}

// Counts one level of the walk for as long as it lasts, also when it ends in an exception.
class DepthLevel {
public:
    explicit DepthLevel(short& depth)
        : mDepth(depth)
    {
        ++mDepth;
    }
    ~DepthLevel() { --mDepth; }
    DepthLevel(const DepthLevel&) = delete;
    DepthLevel& operator=(const DepthLevel&) = delete;

private:
    short& mDepth;
};

} // namespace

CFolderScanner::CFolderScanner(FSSpec* spec)
    : currentDepth(0)
    , searchDepth(kDefaultSearchDepth)
{
    if (!spec)
        Failure(paramErr, 0);
    folder = MFileSpec(*spec);
    if (!IsFolder(folder))
        Failure(paramErr, 0);
}

CFolderScanner::~CFolderScanner() = default;

void CFolderScanner::SetSearchDepth(short depth)
{
    searchDepth = depth;
}

void CFolderScanner::ScanFolder()
{
    if (!IsFolder(folder))
        Failure(paramErr, 0);
    if (searchDepth == -1)
        searchDepth = kUnlimitedSearchDepth;
    met.clear();
    FirstMeeting(folder);
    try {
        Scan1Folder(folder);
    } catch (...) {
        if (gLastError != userCanceledErr)
            throw;
    }
}

void CFolderScanner::Scan1Folder(MFileSpec const& aFolder)
{
    DepthLevel level(currentDepth);
    MFileSpec walked(aFolder);
    for (MFileSpec& item : walked.GetFolderContents()) {
        MFileSpec resolved(item.GetResolvedFSRef(false));
        if (!FirstMeeting(resolved))
            continue;
        FSSpec spec = resolved.GetResolvedFSSpec(false);
        if (resolved.IsDirectory()) {
            Process1Folder(&spec);
            if (currentDepth < searchDepth)
                Scan1Folder(resolved);
        } else {
            Process1File(&spec, resolved.GetType());
        }
    }
}

bool CFolderScanner::FirstMeeting(MFileSpec& item)
{
    FSRef ref = item.GetResolvedFSRef(false);
    std::string path;
    struct stat status { };
    // An item that can't be looked at is handed on as before; its own hook meets the failure.
    if (!toolbox::PathOfFSRef(&ref, &path) || ::stat(path.c_str(), &status) != 0)
        return true;
    return met.emplace(static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino))
        .second;
}

void CFolderScanner::Process1File(FSSpec* /*file*/, unsigned long /*fileType*/)
{
}

void CFolderScanner::Process1Folder(FSSpec* /*folder*/)
{
}
