/*
 * Turns a count of milliseconds into text whose form depends on its size. GetDisplayString parses
 * the value and leaves it in lastExposure, from which BuildString makes the text; from a minute
 * on, MillSecondsToString splits it and AddZeros pads the parts. The prefix and suffix are added
 * last.
 */
#include "plugin-host/CUserDataFormatExposureStrategy.h"

#include <cmath>
#include <cstdio>

CBetterString CUserDataFormatExposureStrategy::GetDisplayString(const CBetterString& value)
{
    const double ms = double(value);
    if (std::isnan(ms))
        return Framed(value);
    // BuildString has no parameter for the number, so it must be stored before the call.
    lastExposure = ms;
    CBetterString text;
    BuildString(text);
    return Framed(text);
}

void CUserDataFormatExposureStrategy::BuildString(CBetterString& text)
{
    const double ms = lastExposure;
    // Held to the range of a long, so that huge numbers still give a time.
    const long t = long(std::trunc(std::fmax(std::fmin(ms, 2147483647.0), -2147483648.0)));
    char buffer[64];
    // Below a second the fraction is cut off, so 250.7 gives "250 ms"; negative numbers take this
    // branch too.
    if (ms < 1000) {
        std::snprintf(buffer, sizeof buffer, "%ld ms", t);
        text = buffer;
    } else if (ms < 60000) {
        std::snprintf(buffer, sizeof buffer, "%.3f s", ms / 1000.0);
        text = buffer;
    } else {
        char hours[16], minutes[16], seconds[16], milliseconds[16];
        MillSecondsToString(t, hours, minutes, seconds, milliseconds);
        std::snprintf(buffer, sizeof buffer, "%s:%s:%s.%s", hours, minutes, seconds, milliseconds);
        text = buffer;
    }
}

void CUserDataFormatExposureStrategy::MillSecondsToString(
    long ms, char* hours, char* minutes, char* seconds, char* milliseconds)
{
    struct Part {
        long value;
        short width;
        char* out;
    };
    // Each remainder feeds the next division: 90061 gives 0 hours, 1 minute, 30 seconds and 61
    // milliseconds, shown as 000:01:30.061.
    long rest = ms;
    const long h = rest / 3600000;
    rest %= 3600000;
    const long m = rest / 60000;
    rest %= 60000;
    const long s = rest / 1000;
    rest %= 1000;
    for (const Part& part :
        { Part { h, 3, hours }, Part { m, 2, minutes }, Part { s, 2, seconds }, Part { rest, 3, milliseconds } }) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", int(part.value));
        // The out pointers carry no size; 16 is the length of the buffers BuildString passes, and
        // other callers must provide as much.
        std::snprintf(part.out, 16, "%s", static_cast<const char*>(AddZeros(CBetterString(number), part.width)));
    }
}

CBetterString CUserDataFormatExposureStrategy::AddZeros(const CBetterString& text, short width)
{
    CBetterString padded;
    for (long n = text.length(); n < width; ++n)
        padded += "0";
    padded += text;
    return padded;
}
