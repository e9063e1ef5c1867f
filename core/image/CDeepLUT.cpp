#include "image/CDeepLUT.h"

#include "foundation/Failure.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

// The tables that equal ones may share, by the hash of their entries. A table leaves when its last holder lets
// it go (or when its holder changes it), so the pool holds no reference of its own.
struct Pool {
    std::mutex lock;
    std::unordered_multimap<UInt64, CDeepLUT*> tables;
};

Pool& ThePool()
{
    // Never destroyed: images (and the standard tables) may outlive the other statics.
    static Pool* pool = new Pool;
    return *pool;
}

// One word from every 64 bytes (and the last bytes): cheap for a 64 KB table, and equal tables are compared
// whole anyway; the tables images use (windows, ramps) differ nearly everywhere, so rarely meet in the hash.
UInt64 HashOf(const UInt8* entries, long count)
{
    constexpr long kStride = 64;
    UInt64 hash = 0x9E3779B97F4A7C15ULL ^ UInt64(count);
    auto mix = [&hash](UInt64 word) {
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDULL;
        hash ^= hash >> 32;
    };
    for (long n = 0; n + 8 <= count; n += kStride) {
        UInt64 word;
        std::memcpy(&word, entries + n, sizeof word);
        mix(word);
    }
    for (long n = std::max(0L, count - 8); n < count; ++n)
        mix(entries[n]);
    return hash;
}

// Takes table out of the pool; the caller holds the pool's lock.
void ErasePooled(Pool& pool, UInt64 hash, const CDeepLUT* table)
{
    auto [first, last] = pool.tables.equal_range(hash);
    for (auto place = first; place != last; ++place) {
        if (place->second == table) {
            pool.tables.erase(place);
            return;
        }
    }
}

} // namespace

CDeepLUT::CDeepLUT(long entries)
    : bytes(new (std::nothrow) UInt8[size_t(std::max(entries, 1L) + kSpareBytes)]())
    , count(entries)
{
}

CDeepLUT::~CDeepLUT()
{
    LeavePool();
}

CDeepLUT::Ref CDeepLUT::New(long count)
{
    if (count < 0)
        Failure(paramErr, 0);
    Ref table(new (std::nothrow) CDeepLUT(count));
    if (!table || !table->bytes)
        Failure(memFullErr, 0);
    return table;
}

CDeepLUT::Ref CDeepLUT::Share(const UInt8* entries, long count)
{
    FailIfNull(entries);
    const UInt64 hash = HashOf(entries, count);
    Pool& pool = ThePool();
    {
        std::lock_guard guard(pool.lock);
        auto [first, last] = pool.tables.equal_range(hash);
        for (auto place = first; place != last; ++place) {
            CDeepLUT* table = place->second;
            if (table->count != count || std::memcmp(table->bytes.get(), entries, size_t(count)) != 0)
                continue;
            // A table whose last holder is letting it go cannot be had any more.
            if (Ref held = table->weak_from_this().lock())
                return held;
        }
    }
    Ref table = New(count);
    std::memcpy(table->bytes.get(), entries, size_t(count));
    table->hash = hash;
    std::lock_guard guard(pool.lock);
    pool.tables.emplace(hash, table.get());
    table->pooled = true;
    return table;
}

UInt8* CDeepLUT::MakeWritable(Ref& table)
{
    FailIfNull(table.get());
    {
        // Checked under the pool's lock, so that no other holder can take the table from the pool between the
        // check and its leaving.
        Pool& pool = ThePool();
        std::lock_guard guard(pool.lock);
        if (table.use_count() == 1) {
            if (table->pooled)
                ErasePooled(pool, table->hash, table.get());
            table->pooled = false;
            return table->bytes.get();
        }
    }
    Ref own = New(table->count);
    std::memcpy(own->bytes.get(), table->bytes.get(), size_t(table->count));
    table = own;
    return own->bytes.get();
}

void CDeepLUT::LeavePool()
{
    if (!pooled)
        return;
    Pool& pool = ThePool();
    std::lock_guard guard(pool.lock);
    ErasePooled(pool, hash, this);
    pooled = false;
}
