#include "toolbox/base/DecimalConversion.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The NaN code of a string that is not a number.
constexpr unsigned kInvalidTextNaNCode = 17;
// Enough digits for the exact decimal expansion of any double.
constexpr int kExactPrecision = 780;
constexpr int kMaxExponent = 99999;

// A positive value as d0.d1d2... x 10^exponent.
struct Digits {
    std::string text;
    int exponent = 0;
};

// Prints magnitude, which must be finite and not 0, in e-notation and takes out the point: 1500
// gives text "15" and exponent 3. Trailing zeros go, so the text ends in a nonzero digit.
Digits ExactDigits(double magnitude)
{
    std::string buffer(kExactPrecision + 16, '\0');
    int length = std::snprintf(buffer.data(), buffer.size(), "%.*e", kExactPrecision, magnitude);
    buffer.resize(size_t(std::max(length, 0)));
    size_t e = buffer.find('e');
    Digits digits;
    digits.text = buffer.substr(0, 1) + buffer.substr(2, e - 2);
    digits.exponent = std::atoi(buffer.c_str() + e + 1);
    size_t last = digits.text.find_last_not_of('0');
    digits.text.resize(last == std::string::npos ? 1 : last + 1);
    return digits;
}

// Keeps the first keep digits, rounding to nearest with ties to even. A carry out of the first digit
// moves the exponent up. Keeping no digits leaves an empty text (zero) or "1" one place higher.
void RoundDigits(Digits* digits, size_t keep)
{
    std::string& text = digits->text;
    if (keep >= text.size())
        return;
    char next = text[keep];
    bool rest = text.find_first_not_of('0', keep + 1) != std::string::npos;
    // With no digit kept, the place before the cut counts as an even 0, so an exact half rounds
    // down to zero.
    bool oddLast = keep > 0 && (text[keep - 1] - '0') % 2 == 1;
    bool up = next > '5' || (next == '5' && (rest || oddLast));
    text.resize(keep);
    if (!up)
        return;
    // Nines turn to zeros until a digit can take the carry: "996" kept to 2 digits becomes "00",
    // then "100", and loses its last zero to give "10" with the exponent one higher.
    size_t i = keep;
    while (i > 0 && text[i - 1] == '9')
        text[--i] = '0';
    if (i > 0) {
        ++text[i - 1];
        return;
    }
    text.insert(text.begin(), '1');
    if (text.size() > std::max<size_t>(keep, 1))
        text.pop_back();
    ++digits->exponent;
}

void SetSig(decimal* d, const std::string& text)
{
    size_t length = std::min<size_t>(text.size(), SIGDIGLEN);
    std::memcpy(d->sig.text, text.data(), length);
    d->sig.length = UInt8(length);
}

std::string NaNSig(unsigned code)
{
    char text[8];
    std::snprintf(text, sizeof text, "N%02X", code & 0xFF);
    return text;
}

unsigned NaNCode(double x)
{
    return unsigned(std::bit_cast<UInt64>(x) >> 36) & 0xFF;
}

std::string SigText(const decimal* d)
{
    return std::string(reinterpret_cast<const char*>(d->sig.text), std::min<int>(d->sig.length, SIGDIGLEN));
}

// Puts the point after the first digit: sig "150" with exp 1 gives 1.50e+3. digits matters only
// for zero, where 3 gives 0.00e+0.
std::string FloatText(std::string sig, int exp, const std::string& sign, int digits)
{
    if (sig.find_first_not_of('0') == std::string::npos) {
        sig.assign(size_t(std::clamp(digits, 1, int(SIGDIGLEN))), '0');
        exp = -int(sig.size() - 1);
    }
    int exponent = exp + int(sig.size()) - 1;
    std::string text = sign + sig[0];
    if (sig.size() > 1)
        text += "." + sig.substr(1);
    return text + (exponent < 0 ? "e-" : "e+") + std::to_string(std::abs(exponent));
}

// Empty when the text would be longer than dec2str may write.
std::string FixedText(const std::string& sig, int exp, const std::string& sign, int digits)
{
    const int limit = DECSTROUTLEN - 1;
    std::string whole = "0";
    std::string fraction;
    if (sig.find_first_not_of('0') != std::string::npos) {
        // point is the number of digits before the decimal point: "15" with exp -1 gives 1 (1.5),
        // with exp 2 gives 4 (1500), and "5" with exp -3 gives -2 (0.005).
        int point = int(sig.size()) + exp;
        if (point > limit || -point > limit)
            return {};
        if (point <= 0) {
            fraction = std::string(size_t(-point), '0') + sig;
        } else if (point >= int(sig.size())) {
            whole = sig + std::string(size_t(point) - sig.size(), '0');
        } else {
            whole = sig.substr(0, size_t(point));
            fraction = sig.substr(size_t(point));
        }
    }
    if (digits > limit)
        return {};
    std::string text = sign + whole;
    if (digits > 0) {
        // Pads with zeros or cuts without rounding; num2dec with the same form has already rounded
        // to this place.
        fraction.resize(size_t(digits), '0');
        text += "." + fraction;
    }
    return int(text.size()) <= limit ? text : std::string();
}

bool IsDigitText(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The value of a decimal record as text that strtod and strtof read, or empty for INF, NaN and bad records.
std::string NumberText(const decimal* d)
{
    std::string sig = SigText(d);
    if (sig.empty())
        sig = "0";
    if (!IsDigitText(sig))
        return {};
    return (d->sgn ? "-" : "") + sig + "e" + std::to_string(d->exp);
}

template <typename Real, typename Bits> Real SpecialValue(const decimal* d, Bits nanBits, int codeShift)
{
    std::string sig = SigText(d);
    Real value;
    if (!sig.empty() && sig[0] == 'I') {
        value = HUGE_VAL;
    } else {
        unsigned code = kInvalidTextNaNCode;
        if (!sig.empty() && sig[0] == 'N')
            code = unsigned(std::strtoul(sig.c_str() + 1, nullptr, 16)) & 0xFF;
        value = std::bit_cast<Real>(Bits(nanBits | (Bits(code) << codeShift)));
    }
    return d->sgn ? -value : value;
}

bool MatchWord(const char* s, int at, const char* word)
{
    for (int i = 0; word[i]; ++i) {
        if (std::toupper(UInt8(s[at + i])) != word[i])
            return false;
    }
    return true;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

void num2dec(const decform* f, double x, decimal* d)
{
    if (!f || !d)
        return;
    std::memset(d, 0, sizeof *d);
    // Taken before the special cases, so that negative zero, infinity and NaN keep their sign.
    d->sgn = std::signbit(x) ? 1 : 0;
    if (std::isnan(x))
        return SetSig(d, NaNSig(NaNCode(x)));
    if (std::isinf(x))
        return SetSig(d, "I");
    if (x == 0)
        return SetSig(d, "0");
    Digits digits = ExactDigits(std::fabs(x));
    int keep = std::clamp<int>(f->digits, 1, SIGDIGLEN);
    bool fixed = f->style == FIXEDDECIMAL;
    if (fixed) {
        // Digits before the point plus digits after it: 1234.567 to 2 places keeps 3 + 1 + 2 = 6,
        // giving 123457 with exp -2. Below 0, the value is under a tenth of the last place and
        // becomes zero; at 0 it may still round up to one unit.
        keep = digits.exponent + 1 + f->digits;
        if (keep < 0)
            return SetSig(d, "0");
        fixed = keep <= SIGDIGLEN;
        keep = std::min<int>(keep, SIGDIGLEN);
    }
    RoundDigits(&digits, size_t(keep));
    if (digits.text.empty())
        return SetSig(d, "0");
    // Floating style shows all the digits asked for, so 1.5 to 3 digits becomes "150"; fixed style
    // leaves the padding to dec2str.
    if (!fixed)
        digits.text.resize(size_t(keep), '0');
    d->exp = short(digits.exponent - int(digits.text.size()) + 1);
    SetSig(d, digits.text);
}

double dec2num(const decimal* d)
{
    std::string text = NumberText(d);
    if (text.empty())
        return SpecialValue<double, UInt64>(d, 0x7FF8000000000000ULL, 36);
    return std::strtod(text.c_str(), nullptr);
}

float dec2f(const decimal* d)
{
    std::string text = NumberText(d);
    if (text.empty())
        return SpecialValue<float, UInt32>(d, 0x7FC00000U, 7);
    // Reads straight to float; going through double could round twice.
    return std::strtof(text.c_str(), nullptr);
}

void dec2str(const decform* f, const decimal* d, char* s)
{
    if (!s)
        return;
    s[0] = 0;
    if (!f || !d)
        return;
    bool fixed = f->style == FIXEDDECIMAL;
    std::string sign = d->sgn ? "-" : (fixed ? "" : " ");
    std::string sig = SigText(d);
    if (sig.empty())
        sig = "0";
    std::string text;
    if (sig[0] == 'N') {
        char code[8];
        std::snprintf(code, sizeof code, "%03lu", std::strtoul(sig.c_str() + 1, nullptr, 16) & 0xFF);
        text = sign + "NAN(" + code + ")";
    } else if (sig[0] == 'I') {
        text = sign + "INF";
    } else if (!IsDigitText(sig)) {
        text = sign + "?";
    } else {
        if (fixed)
            text = FixedText(sig, d->exp, sign, f->digits);
        // Reached by floating style and by fixed text that was too long; the sign is chosen anew
        // because fixed style has no blank for positive values.
        if (text.empty())
            text = FloatText(sig, d->exp, d->sgn ? "-" : " ", f->digits);
    }
    size_t length = std::min<size_t>(text.size(), DECSTROUTLEN - 1);
    std::memcpy(s, text.data(), length);
    s[length] = 0;
}

void str2dec(const char* s, short* ix, decimal* d, short* vp)
{
    if (!s || !ix || !d || !vp)
        return;
    std::memset(d, 0, sizeof *d);
    // Set first, so that a return without a number leaves a NaN with code 17 and *ix unchanged.
    SetSig(d, NaNSig(kInvalidTextNaNCode));
    *vp = false;
    int length = int(strnlen(s, 0x7FFF));
    int at = *ix;
    if (at < 0 || at > length)
        return;
    while (s[at] == ' ' || s[at] == '\t')
        ++at;
    bool negative = s[at] == '-';
    if (s[at] == '-' || s[at] == '+')
        ++at;
    if (MatchWord(s, at, "INF")) {
        d->sgn = negative;
        SetSig(d, "I");
        *ix = short(at + 3);
        *vp = s[at + 3] == 0;
        return;
    }
    if (MatchWord(s, at, "NAN")) {
        int end = at + 3;
        unsigned code = 0;
        if (s[end] == '(') {
            int close = end + 1;
            // The code stops at 255, and without a closing parenthesis the scan ends right after
            // NAN with code 0.
            while (IsDigit(s[close]))
                code = std::min(code * 10 + unsigned(s[close++] - '0'), 255U);
            if (s[close] == ')')
                end = close + 1;
            else
                code = 0;
        }
        d->sgn = negative;
        SetSig(d, NaNSig(code));
        *ix = short(end);
        *vp = s[end] == 0;
        return;
    }
    std::string digits;
    int fractionDigits = 0;
    int count = 0;
    for (; IsDigit(s[at]); ++at, ++count)
        digits += s[at];
    if (s[at] == '.') {
        for (++at; IsDigit(s[at]); ++at, ++count, ++fractionDigits)
            digits += s[at];
    }
    // Text that ends here, such as "" or "-", may still grow into a number, so *vp becomes true.
    if (count == 0) {
        *vp = s[at] == 0;
        return;
    }
    int end = at;
    long exponent = 0;
    bool partialExponent = false;
    // end moves past the e only if an exponent digit follows: "12ex" and "12e" both end at 2, but
    // for "12e" *vp is true because the digits may still come.
    if (s[at] == 'e' || s[at] == 'E') {
        int e = at + 1;
        bool negativeExponent = s[e] == '-';
        if (s[e] == '-' || s[e] == '+')
            ++e;
        if (IsDigit(s[e])) {
            for (; IsDigit(s[e]); ++e)
                exponent = std::min<long>(exponent * 10 + (s[e] - '0'), kMaxExponent);
            end = e;
            if (negativeExponent)
                exponent = -exponent;
        } else {
            partialExponent = s[e] == 0;
        }
    }
    size_t first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? std::string("0") : digits.substr(first);
    long dropped = 0;
    // Digits past the 36th are cut, not rounded, and each one raises the exponent by 1.
    if (digits.size() > SIGDIGLEN) {
        dropped = long(digits.size()) - SIGDIGLEN;
        digits.resize(SIGDIGLEN);
    }
    d->sgn = negative;
    // "12.50e3" gives digits 1250 and exponent 3 - 2 = 1; zero gets 0, and other results are
    // pinned to the range of short.
    d->exp = digits == "0" ? 0 : short(std::clamp<long>(exponent - fractionDigits + dropped, -32768, 32767));
    SetSig(d, digits);
    *ix = short(end);
    *vp = s[end] == 0 || partialExponent;
}
