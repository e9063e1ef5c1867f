#pragma once

// The entries of a deep look-up table (one display index per deep value), shared between the deep images whose
// tables are equal: a document of thousands of 16-bit layers holds one 64 KB table, not one per layer. A table
// is never changed while another image may see it: an image that changes its table first makes it its own
// (MakeWritable), copying it when it is shared.

#include "toolbox/base/MacTypes.h"

#include <memory>
#include <span>

class CDeepLUT : public std::enable_shared_from_this<CDeepLUT> {
public:
    typedef std::shared_ptr<CDeepLUT> Ref;
    // Zero bytes after the last entry, so that reading a 32-bit word at any entry (a vector gather) stays in the
    // table's memory.
    static constexpr long kSpareBytes = 3;

    // A table of count entries equal to entries: one already in use with the same entries, or a new one that
    // later equal tables will share. No memory: failure -108.
    static Ref Share(const UInt8* entries, long count);
    // The entries of table for writing: table becomes its holder's own (a copy when others hold it too).
    static UInt8* MakeWritable(Ref& table);

    ~CDeepLUT();
    CDeepLUT(const CDeepLUT&) = delete;
    CDeepLUT& operator=(const CDeepLUT&) = delete;

    std::span<const UInt8> Entries() const { return { bytes.get(), size_t(count) }; }
    long Count() const { return count; }

private:
    explicit CDeepLUT(long count);
    static Ref New(long count);
    // Takes the table out of the pool of shared tables as it goes.
    void LeavePool();

    std::unique_ptr<UInt8[]> bytes;
    long count;
    UInt64 hash = 0;
    bool pooled = false;
};
