#pragma once

#include "toolbox/base/MacTypes.h"

#include <string>
#include <string_view>

namespace rezc {

// Appends big-endian fields to a growing block of resource data.
class ByteWriter {
public:
    void Byte(long value) { mBytes.push_back(char(UInt8(value))); }
    void Word(long value);
    void Long(long value);
    void Rect(const ::Rect& r);
    void Point(const ::Point& p);
    void Bytes(std::string_view bytes) { mBytes.append(bytes); }
    void Zeros(size_t count) { mBytes.append(count, '\0'); }
    // A Pascal string; the text must already be Mac Roman and at most 255 bytes.
    void PString(std::string_view text);
    // Pads with zero bytes up to a multiple of alignment.
    void Align(size_t alignment);
    // Overwrites the word at offset.
    void PatchWord(size_t offset, long value);

    size_t Size() const { return mBytes.size(); }
    const std::string& Data() const { return mBytes; }
    std::string Take() { return std::move(mBytes); }

private:
    std::string mBytes;
};

} // namespace rezc
