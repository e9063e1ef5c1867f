#pragma once

// A tmpfs of a few kilobytes mounted on a folder, to fill a disk in a test; unmounted again at the end. Mounting
// needs the superuser: a test skips itself when Mounted() is false.

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>

namespace quorvex_test {

class SmallVolume {
public:
    SmallVolume(const std::string& folder, size_t kilobytes)
        : mFolder(folder)
    {
        std::string options = "size=" + std::to_string(kilobytes) + "k";
        mMounted = mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        mError = mMounted ? "" : std::strerror(errno);
    }
    ~SmallVolume()
    {
        if (mMounted)
            umount2(mFolder.c_str(), MNT_DETACH);
    }
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;

    bool Mounted() const { return mMounted; }
    const std::string& Error() const { return mError; }

private:
    std::string mFolder;
    bool mMounted = false;
    std::string mError;
};

} // namespace quorvex_test
