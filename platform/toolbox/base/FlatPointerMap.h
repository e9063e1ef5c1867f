#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace toolbox {

// The value of a set's entries: nothing.
struct NoValue {};

// A hash table keyed by pointer values (null included), kept in one block with open addressing: a look-up
// touches a cache line or two however many entries there are and wherever the pointed-to objects lie, and the
// table allocates only when it grows. For the sets and position tables that every handle or every item of a
// long array passes through.
template <class Value> class FlatPointerMap {
public:
    explicit FlatPointerMap(size_t expected = 0)
    {
        size_t size = kSmallest;
        // At most half full once the expected entries are in.
        while (size < 2 * expected)
            size *= 2;
        slots.resize(size);
    }

    size_t Size() const { return used + (hasFreeKey ? 1 : 0); }
    bool Contains(const void* key) const
    {
        return key == FreeKey() ? hasFreeKey : Slots()[Probe(key)].key != FreeKey();
    }

    // The value of key, or null.
    Value* Find(const void* key)
    {
        if (key == FreeKey())
            return hasFreeKey ? &freeKeyValue : nullptr;
        Slot& slot = slots[Probe(key)];
        return slot.key != FreeKey() ? &slot.value : nullptr;
    }

    // The value of key; a new one, set to value, when the table had none (added is then true).
    Value& Emplace(const void* key, const Value& value, bool& added)
    {
        if (key == FreeKey()) {
            added = !hasFreeKey;
            if (added)
                freeKeyValue = value;
            hasFreeKey = true;
            return freeKeyValue;
        }
        size_t at = Probe(key);
        added = slots[at].key == FreeKey();
        if (!added)
            return slots[at].value;
        // At most three quarters full.
        if (4 * (used + 1) > 3 * slots.size()) {
            Grow();
            at = Probe(key);
        }
        slots[at] = Slot { key, value };
        ++used;
        return slots[at].value;
    }

    bool Insert(const void* key)
    {
        bool added = false;
        Emplace(key, Value(), added);
        return added;
    }

    void Erase(const void* key)
    {
        if (key == FreeKey()) {
            hasFreeKey = false;
            return;
        }
        size_t hole = Probe(key);
        if (slots[hole].key == FreeKey())
            return;
        // Linear probing without markers: the entries after the freed slot move back into it where their probe
        // sequence allows, so that every entry stays reachable from its home slot.
        const size_t mask = slots.size() - 1;
        for (size_t at = (hole + 1) & mask; slots[at].key != FreeKey(); at = (at + 1) & mask) {
            size_t home = Home(slots[at].key);
            bool movable = hole <= at ? (home <= hole || home > at) : (home <= hole && home > at);
            if (movable) {
                slots[hole] = slots[at];
                hole = at;
            }
        }
        slots[hole].key = FreeKey();
        --used;
    }

    // Calls visit (key, value) for every entry, in no particular order; visit must not change the table.
    template <class Visit> void ForEach(Visit visit)
    {
        for (Slot& slot : slots) {
            if (slot.key != FreeKey())
                visit(slot.key, slot.value);
        }
        if (hasFreeKey)
            visit(FreeKey(), freeKeyValue);
    }

private:
    static constexpr size_t kSmallest = 16;

    // The key that marks a free slot; an entry of that key, should there be one, is kept beside the slots.
    static const void* FreeKey() { return reinterpret_cast<const void*>(~std::uintptr_t(0)); }

    struct Slot {
        const void* key = FreeKey();
        [[no_unique_address]] Value value {};
    };

    const std::vector<Slot>& Slots() const { return slots; }

    size_t Home(const void* key) const
    {
        auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        return size_t((bits * 0x9E3779B97F4A7C15ULL) >> 32) & (slots.size() - 1);
    }

    // The slot of key, or the free slot where it would go.
    size_t Probe(const void* key) const
    {
        const size_t mask = slots.size() - 1;
        size_t at = Home(key);
        while (slots[at].key != FreeKey() && slots[at].key != key)
            at = (at + 1) & mask;
        return at;
    }

    void Grow()
    {
        std::vector<Slot> old(2 * slots.size());
        old.swap(slots);
        for (const Slot& slot : old) {
            if (slot.key != FreeKey())
                slots[Probe(slot.key)] = slot;
        }
    }

    std::vector<Slot> slots;
    size_t used = 0;
    bool hasFreeKey = false;
    Value freeKeyValue {};
};

} // namespace toolbox
