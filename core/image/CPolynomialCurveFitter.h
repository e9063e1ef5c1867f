#pragma once

// Least-squares fit of a polynomial c0 + c1 x + ... + cd x^d to sample points: power sums of the x values,
// the normal equations, Gaussian elimination with partial pivoting and back substitution. A singular system
// (two points of equal x fitted with degree 1, say) is not caught: its coefficients come out infinite or NaN.

#include "image/CDoublePoint.h"

#include <cstddef>
#include <vector>

class CPolynomialCurveFitter {
public:
    CPolynomialCurveFitter();
    // The list is the caller's and must outlive the fitter. A degree at or above the number of points is
    // lowered to the number of points - 1; the coefficients still number degree + 1 as asked, the extra ones 0.
    CPolynomialCurveFitter(int degree, const CDoublePointList* points);
    virtual ~CPolynomialCurveFitter() = default;

    void SetDegree(double degree);
    int GetDegree() const { return degree; }
    // Fits and answers requested degree + 1 coefficients, valid until the next call or the fitter's end.
    const double* GetCoefficients();

protected:
    virtual void MakePowerArray();
    virtual void MakeEquasionsArray();
    virtual void Eliminate();
    virtual void Substitute();

private:
    void ReduceDegreeToPoints();
    double& Equation(int row, int column) { return equations[std::size_t(row * equationRowLength + column)]; }

    const CDoublePointList* points = nullptr;
    int degree = -1;
    int requestedDegree = -1;
    std::vector<double> powers;
    int powerRowLength = 0;
    std::vector<double> equations;
    int equationRowLength = 0;
    std::vector<double> coefficients;
};
