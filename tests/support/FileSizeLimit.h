#pragma once

// Writes that would take a file past a size fail (EFBIG) while this holds, as on a disk about to fill.

#include <csignal>
#include <sys/resource.h>

namespace quorvex_test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
        : mHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &mOld);
        rlimit limit = { bytes, mOld.rlim_max };
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &mOld);
        std::signal(SIGXFSZ, mHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    void (*mHandler)(int);
    rlimit mOld {};
};

} // namespace quorvex_test
