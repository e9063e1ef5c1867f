#pragma once

// Arithmetic with a constant on every pixel of an image: add, subtract, multiply or divide, each result clamped
// to the image's value range and rounded half away from zero. 8-bit grey, deep grey and 32-bit colour images;
// every other image is worked on as if it were 32-bit colour. A colour pixel's three components are computed
// independently and its top byte is left alone.

#include "foundation/CCollaborator.h"
#include "toolbox/base/MacTypes.h"

#include <vector>

class CGWorld;

using TArithmeticOperation = SInt32;
enum : TArithmeticOperation { kArithmeticAdd = 1, kArithmeticSubtract = 2, kArithmeticMultiply = 3, kArithmeticDivide = 4 };

class CSimpleArithmeticTool : public CCollaborator {
public:
    CSimpleArithmeticTool() = default;

    // A null image fails with -108; an operation outside 1 to 4, a division by zero or an image that is neither
    // 8-bit grey, deep grey nor 32-bit fails with -50 before any pixel changes.
    virtual void DoCalculation(CGWorld* image, TArithmeticOperation operation, double operand);

    // The result of one value, as the pixel procedures store it.
    double ResultOf(double value) const;

    // The pixel procedures of ScanPixels: one 8-bit value, one deep value, one 32-bit pixel.
    static short Add8BitGrayGW(void* pixel, long tool);
    static short Multiply8BitGrayGW(void* pixel, long tool);
    static short AddDeepGrayGW(void* pixel, long tool);
    static short MultiplyDeepGrayGW(void* pixel, long tool);
    static short AddColourGW(void* pixel, long tool);
    static short MultiplyColourGW(void* pixel, long tool);

    double GetMaximum() const { return maximum; }

    // Whether the operation code is one of the four.
    static bool IsOperation(double operation) { return operation == 1 || operation == 2 || operation == 3 || operation == 4; }

private:
    // The largest value of the image: 255, or 2^bits - 1 for deep grey.
    static double MaximumOf(const CGWorld* image);
    // Every possible input value mapped once, so that the pixel procedures only look their result up.
    void BuildTable(size_t values);

    double maximum = 0;
    double minimum = 0;
    double operand = 0;
    TArithmeticOperation operation = 0;
    bool multiply = false;
    std::vector<UInt16> results;
};
