/*
 * Applies one arithmetic operation to an image through a lookup table. DoCalculation checks its
 * arguments, reduces the four operations to an addition or a multiplication, and has BuildTable
 * call ResultOf once per possible input value. The pixels are then replaced by table entries, by a
 * different route for deep grey, 8-bit grey and colour. The table depends on the maximum, operand
 * and multiply fields, so these must be set before it is built, and the pixel procedures need a
 * built table.
 */
#include "CSimpleArithmeticTool.h"

#include "foundation/CRect.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/ImageKinds.h"
#include "toolbox/base/PixelComponents.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const CSimpleArithmeticTool& Tool(long tool)
{
    return *reinterpret_cast<const CSimpleArithmeticTool*>(tool);
}

// Every byte of the image is looked up in a byte table, a row at a time.
void LookUpEveryByte(CGWorld& image, const std::vector<UInt16>& results)
{
    UInt8 table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = UInt8(results[size_t(v)]);
    auto* base = reinterpret_cast<UInt8*>(image.GetBaseAddress());
    const long rowBytes = image.GetRowBytes();
    CRect bounds;
    image.GetSize(&bounds);
    const long width = bounds.right - bounds.left;
    for (long v = 0; v < bounds.bottom - bounds.top; ++v) {
        // Rows are rowBytes apart, which can be more than the width; bytes past the width are left
        // as they are.
        UInt8* row = base + v * rowBytes;
        for (long x = 0; x < width; ++x)
            row[x] = table[row[x]];
    }
}

} // namespace

double CSimpleArithmeticTool::MaximumOf(const CGWorld* image)
{
    if (const auto* deep = dynamic_cast<const CDeepGrayGWorld*>(image)) {
        const short bits = deep->GetBitsDepth();
        if ((bits >= 9 && bits <= 14) || bits == 16)
            return double((1L << bits) - 1);
        QX_ASSERT(false);
    }
    return 255.0;
}

double CSimpleArithmeticTool::ResultOf(double value) const
{
    double result = multiply ? value * operand : value + operand;
    // An infinite operand times 0 gives NaN, which min and max would pass through and which has no
    // defined conversion to UInt16, so it becomes the maximum.
    if (std::isnan(result))
        return maximum;
    // The bounds are whole numbers, so rounding after clamping cannot leave the range: 250 + 10 is
    // cut to 255, and 101 * 0.5 = 50.5 becomes 51.
    result = std::max(std::min(result, maximum), minimum);
    return std::round(result);
}

void CSimpleArithmeticTool::BuildTable(size_t values)
{
    results.resize(values);
    for (size_t v = 0; v < values; ++v)
        results[v] = UInt16(ResultOf(double(v)));
}

void CSimpleArithmeticTool::DoCalculation(CGWorld* image, TArithmeticOperation theOperation, double theOperand)
{
    if (!image)
        Failure(memFullErr, 0);
    auto* deep = dynamic_cast<CDeepGrayGWorld*>(image);
    const bool grey = !deep && Is8BitGrayGW(image);
    if (!IsOperation(theOperation) || (theOperation == kArithmeticDivide && theOperand == 0)
        || (!deep && !grey && image->GetDepth() != 32))
        Failure(paramErr, 0);
    operation = theOperation;
    CGWLocker lock(image, false);
    maximum = MaximumOf(image);
    minimum = 0;
    multiply = operation == kArithmeticMultiply || operation == kArithmeticDivide;
    // Subtracting 10 is adding -10, and dividing by 2 is multiplying by 0.5, so ResultOf needs
    // just two cases.
    operand = operation == kArithmeticSubtract ? -theOperand : theOperand;
    if (operation == kArithmeticDivide)
        operand = 1.0 / theOperand;
    if (deep) {
        // The table covers every 16-bit index, not just the image's range, so a stored value above
        // a 12-bit image's 4095 still finds an entry.
        BuildTable(65536);
        // Every value is looked up in place, and each row shown again while it is still in the cache.
        const UInt16* table = results.data();
        deep->RewriteRows([table](long, UInt16* values, long width) {
            for (long x = 0; x < width; ++x)
                values[x] = table[values[x]];
        });
    } else if (grey) {
        BuildTable(256);
        LookUpEveryByte(*image, results);
    } else {
        BuildTable(256);
        image->ScanPixels(multiply ? MultiplyColourGW : AddColourGW, nullptr, reinterpret_cast<long>(this));
    }
    image->SetStatus(dirtyNotCached);
}

// The add and multiply procedures differ only in the table the tool built for them.
short CSimpleArithmeticTool::Add8BitGrayGW(void* pixel, long tool)
{
    auto* value = static_cast<UInt8*>(pixel);
    *value = UInt8(Tool(tool).results[*value]);
    return 0;
}

short CSimpleArithmeticTool::Multiply8BitGrayGW(void* pixel, long tool)
{
    return Add8BitGrayGW(pixel, tool);
}

short CSimpleArithmeticTool::AddDeepGrayGW(void* pixel, long tool)
{
    auto* value = static_cast<UInt16*>(pixel);
    *value = Tool(tool).results[*value];
    return 0;
}

short CSimpleArithmeticTool::MultiplyDeepGrayGW(void* pixel, long tool)
{
    return AddDeepGrayGW(pixel, tool);
}

short CSimpleArithmeticTool::AddColourGW(void* pixel, long tool)
{
    const std::vector<UInt16>& results = Tool(tool).results;
    UInt32 word;
    std::memcpy(&word, pixel, sizeof word);
    // Starting at red leaves the top byte out: with 20 added, 0xAB10F005 becomes 0xAB24FF19, where
    // the F0 component saturates at FF.
    for (int c = toolbox::kRedComponent; c <= toolbox::kBlueComponent; ++c)
        word = toolbox::WithComponent(32, word, c, results[toolbox::ComponentOf(32, word, c)]);
    std::memcpy(pixel, &word, sizeof word);
    return 0;
}

short CSimpleArithmeticTool::MultiplyColourGW(void* pixel, long tool)
{
    return AddColourGW(pixel, tool);
}
