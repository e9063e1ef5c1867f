/*
 * Holds a sampled curve that is read by linear interpolation and can be filled from memory or from
 * a brace-delimited text list. Both ways end in SetSampleData, which replaces the samples but
 * leaves start and spacing as they were.
 */
#include "CInterpolatedArray.h"

#include "foundation/CStream.h"
#include "foundation/Failure.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace {

bool AtEnd(const CStream& stream)
{
    return stream.Position() >= stream.Size();
}

// "%lf" of the text: leading white space skipped, text after the number ignored; a text that holds no number is
// damaged.
double ValueOf(const std::string& token)
{
    double value = 0;
    if (std::sscanf(token.c_str(), "%lf", &value) != 1)
        Failure(paramErr, 0);
    return value;
}

} // namespace

void CInterpolatedArray::SetSampleData(const double* values, long n)
{
    samples.clear();
    if (n > 0)
        samples.assign(values, values + n);
}

double CInterpolatedArray::GetSamplePoint(double x) const
{
    double p = start;
    // A position on a sample shared by two segments is answered by the first, with the same value.
    // With start 0 and spacing 0.25, x = 0.3 lies a fifth of the way from the second sample to the
    // third.
    for (size_t i = 0; i + 1 < samples.size(); ++i, p += spacing)
        if (p <= x && x <= p + spacing)
            return samples[i] + (samples[i + 1] - samples[i]) * (x - p) / spacing;
    Failure(paramErr, 0);
}

void CInterpolatedArray::ReadFromText(CStream& stream)
{
    bool skippedText = false;
    for (;;) {
        if (AtEnd(stream))
            Failure(skippedText ? paramErr : eofErr, 0);
        const char c = stream.GetChar();
        if (c == '{')
            break;
        skippedText = skippedText || !std::isspace(static_cast<unsigned char>(c));
    }
    std::vector<double> values;
    std::string token;
    for (;;) {
        if (AtEnd(stream))
            Failure(paramErr, 0);
        const char c = stream.GetChar();
        if (c != ',' && c != '}') {
            if (long(token.size()) >= kMaxTokenLength)
                Failure(paramErr, 0);
            token += c;
            continue;
        }
        if (long(values.size()) >= kMaxProfileValues)
            Failure(paramErr, 0);
        values.push_back(ValueOf(token));
        token.clear();
        if (c == '}')
            break;
    }
    // "{1,2,3}" keeps 1 and 2, and a list of one number leaves no samples. Storing comes last, so
    // a failure above changes nothing.
    SetSampleData(values.data(), long(values.size()) - 1);
}
