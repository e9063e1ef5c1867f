#pragma once

// Integrals of complex-valued functions by Simpson's rule, extrapolated from successive trapezoid sums until two
// successive estimates agree to the termination error.

#include <complex>

class XComplexIntegrator {
public:
    using Function = std::complex<double> (*)(double x, long userData);

    virtual ~XComplexIntegrator() = default;

    virtual void SetFunction(Function newFunction, long newUserData);
    virtual std::complex<double> Integrate(double a, double b);
    virtual void SetMaxIter(long count) { maxIter = count; }
    virtual void SetTermError(double error) { termError = error; }

    // The n-th level of the extended trapezoid rule, refining the running sum of the level before.
    std::complex<double> Trapzd(double a, double b, long n);

private:
    Function function = nullptr;
    long userData = 0;
    long maxIter = 20;
    double termError = 1e-5;
    // Carried from one level to the next; each integrator keeps its own, so integrations may run side by side.
    std::complex<double> s;
};
