#pragma once

// The numerics library's decimal conversions: a double to a decimal record and back, and a decimal
// record to and from text.
//
// Texts made by dec2str:
//   floating style  [- or blank]d[.ddd]e[+ or -]x   e.g. " 1.50e+3", "-2e-7" (digits = significant digits)
//   fixed style     [-]ddd[.ddd]                    e.g. "1500.00", "-0.5" (digits = digits after the point)
//   infinity        "INF", not a number "NAN(ccc)" with its three-digit code, each after the sign as above.
// A fixed-style text that would not fit in DECSTROUTLEN - 1 characters is given in floating style.

#include "toolbox/base/MacTypes.h"

enum { SIGDIGLEN = 36, DECSTROUTLEN = 80 };

enum { FLOATDECIMAL = 0, FIXEDDECIMAL = 1 };

// The value is (-1)^sgn x sig x 10^exp, sig a string of decimal digits; "0" is zero, "I" infinity,
// and "N" followed by hexadecimal digits a NaN with that code.
struct decimal {
    char sgn;
    char unused;
    short exp;
    struct {
        unsigned char length;
        unsigned char text[SIGDIGLEN];
        unsigned char unused;
    } sig;
};

struct decform {
    char style;
    char unused;
    short digits;
};

// Rounds to nearest (ties to even). Floating style keeps digits significant digits (1 to SIGDIGLEN);
// fixed style rounds to digits places after the point (negative: to tens, hundreds ...) and, when that
// needs more than SIGDIGLEN digits, keeps the SIGDIGLEN most significant ones.
void num2dec(const decform* f, double x, decimal* d);
double dec2num(const decimal* d);
float dec2f(const decimal* d);

// s must hold DECSTROUTLEN characters.
void dec2str(const decform* f, const decimal* d, char* s);

// Scans the longest number at s[*ix] (after blanks and tabs): [sign] digits [. digits] [e [sign] digits],
// "INF" or "NAN[(code)]". *ix moves past it; with no number it stays, and d is a NaN. *vp tells whether
// everything up to the end of s is a number or the beginning of one.
void str2dec(const char* s, short* ix, decimal* d, short* vp);
