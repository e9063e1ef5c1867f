// Random line bytes into the AxioImager's frame reader: every result is one it knows, and every answer it reports
// holds the length its length byte gives.
#include "CCan29Reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CCan29Reader reader;
    for (size_t n = 0; n < size; ++n) {
        const CCan29Reader::TResult result = reader.Put(data[n]);
        if (result == CCan29Reader::kAnswer || result == CCan29Reader::kEvent) {
            const auto& entry = reader.Entry();
            if (entry.size() != size_t(entry[0]) + 3 || !CCan29Reader::IsKnownClass(entry[1]))
                std::abort();
        }
    }
    return 0;
}
