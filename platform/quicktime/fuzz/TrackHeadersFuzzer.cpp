// Feeds arbitrary bytes to the reading of the movie atom's track headers as a file: the atom walk down to each
// track's media header and first sample description. Whatever the data, the walk must end and never read outside
// the atoms or the file.

#include "quicktime/TrackHeaders.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        std::string path = "/tmp/track-headers-fuzz-" + std::to_string(getpid());
        mkdir(path.c_str(), 0700);
        return path;
    }();
    const std::string path = folder + "/input.mov";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    FSRef ref;
    toolbox::FSRefOfPath(path, &ref);
    HFSUniStr255 dataFork;
    FSGetDataForkName(&dataFork);
    FSIORefNum fork = 0;
    if (FSOpenFork(&ref, dataFork.length, dataFork.unicode, fsRdPerm, &fork) != noErr)
        return 0;
    const auto headers = quicktime::TrackHeaders(fork);
    FSCloseFork(fork);
    return headers.size() > size ? 1 : 0; // never more tracks than bytes
}
