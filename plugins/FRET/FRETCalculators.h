#pragma once

// The four FRET index formulas, one tag type each. F, A and D are the FRET, acceptor and donor intensities, a and
// b the acceptor and donor bleed-through factors. A·D of two 16-bit intensities is below 2^32, exact in a double.

#include <cmath>

struct CNetFRETCalculator {
    static double Index(double F, double A, double D, double a, double b) { return F - a * A - b * D; }
};

struct CFRETNCalculator {
    static double Index(double F, double A, double D, double a, double b) { return (F - a * A - b * D) / (A * D); }
};

struct CNfretCalculator {
    static double Index(double F, double A, double D, double a, double b)
    {
        return (F - a * A - b * D) / std::sqrt(A * D);
    }
};

struct CnFIdonorCalculator {
    static double Index(double F, double A, double D, double a, double b) { return (F - a * A - b * D) / D; }
};
