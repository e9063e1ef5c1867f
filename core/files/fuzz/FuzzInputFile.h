#pragma once

// The file a file-reader fuzz target reads: the fuzzer's bytes written into a folder of the process's own, named
// so that the reader takes it for one of its files.

#include "foundation/CException.h"
#include "foundation/LException.h"
#include "foundation/MFileSpec.h"
#include "toolbox/storage/MoreFilesExtras.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzz_support {

// The input's file, written anew; an empty file spec when it could not be written.
inline MFileSpec WriteInputFile(const char* prefix, const char* name, const uint8_t* data, size_t size)
{
    static const std::string folder = [prefix] {
        std::string path = std::string("/tmp/") + prefix + "-" + std::to_string(getpid());
        mkdir(path.c_str(), 0700);
        return path;
    }();
    FILE* out = std::fopen((folder + "/" + name).c_str(), "wb");
    if (!out)
        return MFileSpec();
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    FSRef ref;
    toolbox::FSRefOfPath(folder, &ref);
    return MFileSpec(MFileSpec(ref), CBetterString(name));
}

// Opens the data file on the input and reads its header; a valid file is handed to read. The framework's failures
// end the reading, as they end an open, and the file is closed.
template <class DataFile, class Read> void ReadInputFile(DataFile& file, const MFileSpec& spec, Read read)
{
    try {
        file.OpenDataLoad(spec);
        file.ReadFileHeader();
        if (file.ValidFile())
            read();
    } catch (const CException&) {
    } catch (const LException&) {
    }
    try {
        file.Close();
    } catch (const CException&) {
    }
}

} // namespace fuzz_support
