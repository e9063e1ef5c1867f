/*
 * Spreads the key table into four arrays indexed by key code, one for each combination of shift
 * and option, and answers lookups in both directions from them. Character picks an array from the
 * modifiers and indexes it; KeyForCharacter searches the arrays in turn and gives the modifiers of
 * the one that holds the character. The arrays are built on first use and stay unchanged
 * afterwards.
 */
#include "toolbox/events/USKeyboardLayout.h"

#include "toolbox/events/Events.h"

#include <array>

namespace {

// Each key in kKeys must stay below this, since Layers uses it as an index without a check.
constexpr int kKeyCount = 128;
typedef std::array<UInt8, kKeyCount> Layer;

struct KeyChars {
    UInt8 key;
    UInt8 plain;
    UInt8 shifted;
    UInt8 option;
    UInt8 shiftOption;
};

// One row per key: the character plain, with shift, with option, with shift and option (0: as option).
constexpr KeyChars kKeys[] = {
    { 0, 'a', 'A', 0x8C, 0x81 },
    { 1, 's', 'S', 0xA7, 0 },
    { 2, 'd', 'D', 0xB6, 0 },
    { 3, 'f', 'F', 0xC4, 0 },
    { 4, 'h', 'H', 0xFA, 0 },
    { 5, 'g', 'G', 0xA9, 0 },
    { 6, 'z', 'Z', 0xBD, 0 },
    { 7, 'x', 'X', 0xC5, 0 },
    { 8, 'c', 'C', 0x8D, 0x82 },
    { 9, 'v', 'V', 0xC3, 0 },
    { 11, 'b', 'B', 0xBA, 0 },
    { 12, 'q', 'Q', 0xCF, 0xCE },
    { 13, 'w', 'W', 0xB7, 0 },
    { 14, 'e', 'E', 0xAB, 0 },
    { 15, 'r', 'R', 0xA8, 0 },
    { 16, 'y', 'Y', 0xB4, 0 },
    { 17, 't', 'T', 0xA0, 0 },
    { 18, '1', '!', 0xC1, 0 },
    { 19, '2', '@', 0xAA, 0 },
    { 20, '3', '#', 0xA3, 0 },
    { 21, '4', '$', 0xA2, 0 },
    { 22, '6', '^', 0xA4, 0 },
    { 23, '5', '%', 0xB0, 0 },
    { 24, '=', '+', 0xAD, 0 },
    { 25, '9', '(', 0xBB, 0 },
    { 26, '7', '&', 0xA6, 0 },
    { 27, '-', '_', 0xD0, 0xD1 },
    { 28, '8', '*', 0xA5, 0 },
    { 29, '0', ')', 0xBC, 0 },
    { 30, ']', '}', 0xD4, 0xD5 },
    { 31, 'o', 'O', 0xBF, 0xAF },
    { 32, 'u', 'U', 0xAC, 0 },
    { 33, '[', '{', 0xD2, 0xD3 },
    { 34, 'i', 'I', 0xF6, 0 },
    { 35, 'p', 'P', 0xB9, 0xB8 },
    { 36, 0x0D, 0x0D, 0x0D, 0x0D },
    { 37, 'l', 'L', 0xC2, 0 },
    { 38, 'j', 'J', 0xC6, 0 },
    { 39, '\'', '"', 0xBE, 0xAE },
    { 40, 'k', 'K', 0xFB, 0 },
    { 41, ';', ':', 0xC9, 0 },
    { 42, '\\', '|', 0xC7, 0xC8 },
    { 43, ',', '<', 0xB2, 0 },
    { 44, '/', '?', 0xD6, 0xC0 },
    { 45, 'n', 'N', 0xF7, 0 },
    { 46, 'm', 'M', 0xB5, 0 },
    { 47, '.', '>', 0xB3, 0 },
    { 48, 0x09, 0x09, 0x09, 0x09 },
    { 49, ' ', ' ', 0xCA, 0xCA },
    { 50, '`', '~', '`', 0 },
    { 51, 0x08, 0x08, 0x08, 0x08 },
    { 53, 0x1B, 0x1B, 0x1B, 0x1B },
    { 65, '.', '.', '.', '.' },
    { 67, '*', '*', '*', '*' },
    { 69, '+', '+', '+', '+' },
    { 71, 0x1B, 0x1B, 0x1B, 0x1B },
    { 75, '/', '/', '/', '/' },
    { 76, 0x03, 0x03, 0x03, 0x03 },
    { 78, '-', '-', '-', '-' },
    { 81, '=', '=', '=', '=' },
    { 82, '0', '0', '0', '0' },
    { 83, '1', '1', '1', '1' },
    { 84, '2', '2', '2', '2' },
    { 85, '3', '3', '3', '3' },
    { 86, '4', '4', '4', '4' },
    { 87, '5', '5', '5', '5' },
    { 88, '6', '6', '6', '6' },
    { 89, '7', '7', '7', '7' },
    { 91, '8', '8', '8', '8' },
    { 92, '9', '9', '9', '9' },
    { 96, 0x10, 0x10, 0x10, 0x10 },
    { 97, 0x10, 0x10, 0x10, 0x10 },
    { 98, 0x10, 0x10, 0x10, 0x10 },
    { 99, 0x10, 0x10, 0x10, 0x10 },
    { 100, 0x10, 0x10, 0x10, 0x10 },
    { 101, 0x10, 0x10, 0x10, 0x10 },
    { 103, 0x10, 0x10, 0x10, 0x10 },
    { 105, 0x10, 0x10, 0x10, 0x10 },
    { 107, 0x10, 0x10, 0x10, 0x10 },
    { 109, 0x10, 0x10, 0x10, 0x10 },
    { 111, 0x10, 0x10, 0x10, 0x10 },
    { 113, 0x10, 0x10, 0x10, 0x10 },
    { 114, 0x05, 0x05, 0x05, 0x05 },
    { 115, 0x01, 0x01, 0x01, 0x01 },
    { 116, 0x0B, 0x0B, 0x0B, 0x0B },
    { 117, 0x7F, 0x7F, 0x7F, 0x7F },
    { 118, 0x10, 0x10, 0x10, 0x10 },
    { 119, 0x04, 0x04, 0x04, 0x04 },
    { 120, 0x10, 0x10, 0x10, 0x10 },
    { 121, 0x0C, 0x0C, 0x0C, 0x0C },
    { 122, 0x10, 0x10, 0x10, 0x10 },
    { 123, 0x1C, 0x1C, 0x1C, 0x1C },
    { 124, 0x1D, 0x1D, 0x1D, 0x1D },
    { 125, 0x1F, 0x1F, 0x1F, 0x1F },
    { 126, 0x1E, 0x1E, 0x1E, 0x1E },
};

// KeyForCharacter searches in this order and kLayerModifiers lists its modifiers in the same
// order, so the two must change together.
enum LayerIndex { kPlain, kShift, kOption, kShiftOption, kLayerCount };

// The static is initialized once, on the first call, even when threads race to it; later calls
// only read.
const std::array<Layer, kLayerCount>& Layers()
{
    static const std::array<Layer, kLayerCount> layers = [] {
        // Starts all zero, so a key code without a row, such as 10, gives 0 in every layer.
        std::array<Layer, kLayerCount> made {};
        for (const KeyChars& key : kKeys) {
            made[kPlain][key.key] = key.plain;
            made[kShift][key.key] = key.shifted;
            made[kOption][key.key] = key.option;
            // Key 1 has 0 in its last column, so shift and option give 0xA7, as option alone does;
            // key 0 has its own 0x81.
            made[kShiftOption][key.key] = key.shiftOption ? key.shiftOption : key.option;
        }
        return made;
    }();
    return layers;
}

bool IsLetter(UInt8 ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

} // namespace

namespace toolbox {

UInt8 USKeyboardLayout::Character(UInt16 keyCode, UInt16 modifiers)
{
    // Key codes from 128 up would index past the end of a layer.
    if (keyCode >= kKeyCount)
        return 0;
    bool shift = modifiers & shiftKey;
    bool option = modifiers & optionKey;
    UInt8 plain = Layers()[kPlain][keyCode];
    // Control wins over shift, option and caps lock. It turns a letter into its control code, so
    // 'c' (0x63) gives 0x03, and leaves other keys at their plain character.
    if (modifiers & controlKey)
        return IsLetter(plain) ? UInt8(plain & 0x1F) : plain;
    // Tested before caps lock, which therefore has no effect while option is down.
    if (option)
        return Layers()[shift ? kShiftOption : kOption][keyCode];
    // Shift applies to every key, caps lock to letters only: key 18 gives '!' with shift but still
    // '1' with caps lock. Both together give a capital, not a small letter.
    if (shift || ((modifiers & alphaLock) && IsLetter(plain)))
        return Layers()[kShift][keyCode];
    return plain;
}

bool USKeyboardLayout::KeyForCharacter(UInt8 ch, UInt16* keyCode, UInt16* modifiers)
{
    constexpr UInt16 kLayerModifiers[kLayerCount] = { 0, shiftKey, optionKey, shiftKey | optionKey };
    // 0 stands for no character, so no key can type it. Here, as after a failed search, the
    // outputs are left as they were.
    if (!ch)
        return false;
    for (int layer = 0; layer < kLayerCount; ++layer) {
        // The main keys come before the keypad and the function keys in the table, so the first match
        // is the key a person would press.
        for (const KeyChars& key : kKeys) {
            // Compares with the built layer, not the row, so that the option character standing in
            // for a missing last column counts too. '1' is found at key 18 before the keypad's 83,
            // and a space without shift although the shift layer has it as well.
            if (Layers()[layer][key.key] == ch) {
                *keyCode = key.key;
                *modifiers = kLayerModifiers[layer];
                return true;
            }
        }
    }
    return false;
}

} // namespace toolbox
