/*
 * Reads the calibration unit, display range and frame interval out of an ImageJ description. The
 * text is walked line by line, each split at its first equals sign, and keys not known here are
 * passed over. The range is judged only after the last line, since min and max may come in either
 * order.
 */
#include "ImageJDescription.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

constexpr std::string_view kSignature = "ImageJ=";

struct UnitName {
    std::string_view name;
    short code;
};

// ImageJ writes the micron sign escaped as Java does; other writers put it in UTF-8.
constexpr UnitName kUnitNames[] = {
    { "um", 1 },
    { "micron", 1 },
    { "microns", 1 },
    { "\xC2\xB5m", 1 },
    { "\\u00B5m", 1 },
    { "nm", 3 },
    { "mm", 4 },
    { "cm", 5 },
};

// The match is exact, case included; any other name gives 0.
short UnitCodeOf(std::string_view unit)
{
    for (const UnitName& known : kUnitNames)
        if (unit == known.name)
            return known.code;
    return 0;
}

std::optional<double> NumberOf(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "12" is taken, "12 px" is not.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

ImageJDescription ReadImageJDescription(std::string_view description)
{
    ImageJDescription read;
    // substr stops at the end of a short description, so an empty one simply fails the comparison.
    if (description.substr(0, kSignature.size()) != kSignature)
        return read;
    std::optional<double> minimum, maximum;
    for (size_t start = 0; start < description.size();) {
        size_t end = description.find('\n', start);
        if (end == std::string_view::npos)
            end = description.size();
        std::string_view line = description.substr(start, end - start);
        // After a last line without a newline this is one past the size, which ends the loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "unit")
            read.unitCode = UnitCodeOf(value);
        else if (key == "min")
            minimum = NumberOf(value);
        else if (key == "max")
            maximum = NumberOf(value);
        else if (key == "finterval")
            read.frameInterval = std::max(NumberOf(value).value_or(0.0), 0.0);
    }
    // Both ends must have parsed, and equal or reversed ones give no range. When a key is
    // repeated, its last line counts.
    if (minimum && maximum && *minimum < *maximum) {
        read.hasRange = true;
        read.minimum = *minimum;
        read.maximum = *maximum;
    }
    return read;
}
