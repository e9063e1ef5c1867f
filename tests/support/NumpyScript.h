#pragma once

// Small numpy scripts as references: raw arrays of values (in the processor's order) are bound to names and the
// script prints what the test compares. The script also has red, green and blue, which take 0x00RRGGBB words
// apart.

#include "support/ExternalTools.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace quorvex_test {

struct NumpyArray {
    std::string name;
    std::string dtype; // numpy's name: "uint8", "uint16", "uint32"
    std::string bytes;
};

template <typename Value>
NumpyArray ArrayOf(const std::string& name, const std::string& dtype, const std::vector<Value>& values)
{
    return { name, dtype, std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(Value)) };
}

inline bool HaveNumpy()
{
    return std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") == 0;
}

inline std::string NumpyOutput(const std::string& script, const std::vector<NumpyArray>& arrays)
{
    static int serial = 0;
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("quorvex-numpy-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(folder);
    std::string prelude = "import numpy as np\n"
                          "def red(w): return (w.astype(np.int64) >> 16) & 0xFF\n"
                          "def green(w): return (w.astype(np.int64) >> 8) & 0xFF\n"
                          "def blue(w): return w.astype(np.int64) & 0xFF\n";
    for (const NumpyArray& array : arrays) {
        const std::string path = (folder / array.name).string();
        std::ofstream(path, std::ios::binary) << array.bytes;
        prelude += array.name + " = np.fromfile('" + path + "', dtype=np." + array.dtype + ")\n";
    }
    std::ofstream(folder / "script.py") << prelude << script;
    std::string output = CommandOutput("/usr/bin/python3 '" + (folder / "script.py").string() + "'");
    std::filesystem::remove_all(folder);
    return output;
}

} // namespace quorvex_test
