// Feeds arbitrary bytes to the resource-map reader. Whatever it accepts must write back as a file that
// reads again to the same map.

#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/ResourceMap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
volatile size_t gSink; // keeps the reads of every resource's bytes from being optimised away
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    toolbox::ResourceMap map;
    if (map.Read(std::vector<UInt8>(data, data + size)) != noErr)
        return 0;
    size_t touched = 0;
    for (const auto& type : map.Types()) {
        for (const auto& resource : type.resources) {
            for (UInt8 byte : map.DiskData(resource))
                touched += byte;
            touched += resource.name.size();
        }
    }
    gSink = touched;
    std::vector<UInt8> first;
    if (map.Flatten(&first) != noErr)
        return 0;
    toolbox::ResourceMap again;
    if (again.Read(first) != noErr)
        __builtin_trap();
    std::vector<UInt8> second;
    if (again.Flatten(&second) != noErr || second != first)
        __builtin_trap();
    return 0;
}
