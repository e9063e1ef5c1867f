// Reads arbitrary bytes as a flattened descriptor. Whatever the data, reading must end with a descriptor or an
// error, without touching memory it does not own; a descriptor read back must flatten again to the same bytes
// and survive being resolved as an object specifier with no accessors installed.

#include "toolbox/appleevents/AEFlattener.h"
#include "toolbox/appleevents/AEObjects.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AEDesc desc;
    if (toolbox::AEFlattener::Unflatten(data, Size(size), &desc) != noErr)
        return 0;
    std::vector<char> again(size_t(AESizeOfFlattenedDesc(&desc)));
    Size written = 0;
    if (AEFlattenDesc(&desc, again.data(), Size(again.size()), &written) != noErr || size_t(written) != size
        || std::memcmp(again.data(), data, size) != 0)
        std::abort();
    AEDesc token;
    if (AEResolve(&desc, kAEIDoMinimum, &token) == noErr)
        AEDisposeToken(&token);
    AEDisposeDesc(&desc);
    return 0;
}
