/*
 * Fits the curve in four steps that must run in this order, as each reads what the one before left
 * in the member vectors: powers of x, normal equations, elimination, substitution. The requested
 * degree sets the length of the result, while the possibly lowered degree sets the size of the
 * system solved. The degree is matched to the number of points only when it is set.
 */
#include "image/CPolynomialCurveFitter.h"

#include "foundation/FailureReporting.h"

#include <cmath>
#include <utility>

CPolynomialCurveFitter::CPolynomialCurveFitter() = default;

CPolynomialCurveFitter::CPolynomialCurveFitter(int degree, const CDoublePointList* points)
    : points(points)
    , degree(degree)
    , requestedDegree(degree)
{
    ReduceDegreeToPoints();
}

void CPolynomialCurveFitter::SetDegree(double newDegree)
{
    // The conversion drops the fraction, so 2.9 asks for degree 2.
    degree = requestedDegree = int(newDegree);
    ReduceDegreeToPoints();
}

void CPolynomialCurveFitter::ReduceDegreeToPoints()
{
    // Three points with degree 5 give degree 2. An empty list gives -1, which the assertions in
    // the array steps reject.
    if (points && degree >= int(points->size()))
        degree = int(points->size()) - 1;
}

const double* CPolynomialCurveFitter::GetCoefficients()
{
    MakePowerArray();
    MakeEquasionsArray();
    Eliminate();
    Substitute();
    return coefficients.data();
}

void CPolynomialCurveFitter::MakePowerArray()
{
    const CDoublePointList* theList = points;
    QX_ASSERT(theList != NULL);
    QX_ASSERT(degree >= 0);
    // Entries run from x^0 to x^(2 * degree + 1); the equations read up to x^(2 * degree), so
    // degree 2 makes rows of 6 and uses the first 5.
    powerRowLength = 2 * degree + 2;
    powers.assign(theList->size() * size_t(powerRowLength), 0.0);
    double* row = powers.data();
    for (const CDoublePoint& point : *theList) {
        row[0] = 1;
        for (int k = 1; k < powerRowLength; ++k)
            row[k] = point.x * row[k - 1];
        row += powerRowLength;
    }
}

void CPolynomialCurveFitter::MakeEquasionsArray()
{
    const CDoublePointList* theList = points;
    QX_ASSERT(theList != NULL);
    QX_ASSERT(degree >= 0);
    equationRowLength = degree + 2;
    // Each row ends with its right-hand side. For x values 0, 1, 2 and degree 1 the left sides are
    // 3, 3 and 3, 5.
    equations.assign(size_t((degree + 1) * equationRowLength), 0.0);
    for (int r = 0; r <= degree; ++r) {
        for (int c = 0; c <= degree; ++c) {
            double sum = 0;
            for (size_t i = 0; i < theList->size(); ++i)
                sum += powers[i * size_t(powerRowLength) + size_t(r + c)];
            Equation(r, c) = sum;
        }
        double sum = 0;
        for (size_t i = 0; i < theList->size(); ++i)
            sum += powers[i * size_t(powerRowLength) + size_t(r)] * (*theList)[i].y;
        Equation(r, degree + 1) = sum;
    }
}

void CPolynomialCurveFitter::Eliminate()
{
    for (int k = 0; k <= degree; ++k) {
        int pivot = k;
        // The largest entry left in column k becomes the divisor, which avoids dividing by zero
        // while another row has a usable value.
        for (int i = k + 1; i <= degree; ++i)
            if (std::fabs(Equation(i, k)) > std::fabs(Equation(pivot, k)))
                pivot = i;
        if (pivot != k)
            for (int j = k; j <= degree + 1; ++j)
                std::swap(Equation(k, j), Equation(pivot, j));
        // Columns run downward so that the row's own factor, in column k, changes last.
        for (int i = k + 1; i <= degree; ++i)
            for (int j = degree + 1; j >= k; --j)
                Equation(i, j) -= Equation(k, j) * Equation(i, k) / Equation(k, k);
    }
}

void CPolynomialCurveFitter::Substitute()
{
    coefficients.assign(size_t(requestedDegree + 1), 0.0);
    // Row i involves only unknowns i and above, so working upward finds the later coefficients
    // before they are needed.
    for (int i = degree; i >= 0; --i) {
        double sum = 0;
        for (int j = i + 1; j <= degree; ++j)
            sum += Equation(i, j) * coefficients[size_t(j)];
        coefficients[size_t(i)] = (Equation(i, degree + 1) - sum) / Equation(i, i);
    }
}
