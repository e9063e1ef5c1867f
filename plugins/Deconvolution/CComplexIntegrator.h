#pragma once

// Integrals of complex-valued functions of one real variable: the trapezoid rule refined level by level, each
// level extrapolated to Simpson's rule, until two successive estimates agree to the termination error.

#include "foundation/CCollaborator.h"

#include <complex>

class CComplexIntegrator : public CCollaborator {
public:
    using Function = std::complex<double> (*)(double x, long context);

    CComplexIntegrator() = default;

    virtual void SetFunction(Function newFunction, long newContext);
    // Fails with -108 without a function and with -50 when no level up to the maximum iterations - 1 converges.
    virtual std::complex<double> Integrate(double a, double b);
    virtual void SetMaxIter(long count) { maxIter = count; }
    virtual void SetTermError(double error) { termError = error; }
    // Always false after Integrate: a failure reports that no level converged.
    virtual bool DidntTertminate() const { return didntTerminate; }

    // Level n of the trapezoid rule over 2^(n - 1) intervals, refining the running sum of level n - 1; the levels
    // must be asked in order 1, 2, 3, ...
    std::complex<double> Trapzd(double a, double b, long n);

    // The engine sets these directly.
    long maxIter = 20;
    double termError = 1e-5;

private:
    Function function = nullptr;
    long context = 0;
    std::complex<double> runningSum;
    bool didntTerminate = false;
};
