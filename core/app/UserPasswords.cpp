#include "app/UserPasswords.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <numeric>

namespace {

constexpr UInt8 kScrambleMask = 0x1D;
constexpr UInt8 kScrambleSteps = 5;

// One feedback step: a byte with its top bit clear is shifted left; one with it set is combined with the mask,
// shifted left and given a low bit. The low bit tells the two apart, so the step is a permutation of the bytes.
constexpr UInt8 Step(UInt8 b)
{
    return (b & 0x80) ? UInt8(((b ^ kScrambleMask) << 1) | 1) : UInt8(b << 1);
}

// The step's period: the least common multiple of its cycle lengths, so that that many steps give every byte back.
constexpr unsigned StepPeriod()
{
    unsigned period = 1;
    for (unsigned start = 0; start < 256; ++start) {
        unsigned length = 1;
        for (UInt8 b = Step(UInt8(start)); b != start; b = Step(b))
            ++length;
        period = std::lcm(period, length);
    }
    return period;
}

constexpr unsigned kPeriod = StepPeriod();
static_assert(kPeriod > kScrambleSteps && kPeriod < 256, "the unscrambling count must fit a byte");
constexpr UInt8 kUnscrambleSteps = UInt8(kPeriod - kScrambleSteps);

bool SodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

std::string HashPassword(const std::string& password)
{
    static_assert(crypto_pwhash_STRBYTES <= kPasswordHashSize);
    if (!SodiumReady())
        return {};
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return hash;
}

Boolean VerifyHashedPassword(const std::string& hash, const std::string& password)
{
    if (!SodiumReady() || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    char text[crypto_pwhash_STRBYTES] = {};
    std::memcpy(text, hash.data(), hash.size());
    return crypto_pwhash_str_verify(text, password.data(), password.size()) == 0;
}

void EncryptData(const void* source, void* destination, long length, Boolean decrypt)
{
    auto from = static_cast<const UInt8*>(source);
    auto to = static_cast<UInt8*>(destination);
    UInt8 steps = decrypt ? kUnscrambleSteps : kScrambleSteps;
    for (long i = 0; i < length; ++i) {
        UInt8 b = from[i];
        for (UInt8 n = 0; n < steps; ++n)
            b = Step(b);
        to[i] = b;
    }
}
