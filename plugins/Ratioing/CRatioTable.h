#pragma once

// Turns a numerator image and a denominator image of one field into a ratio image whose values index a colour
// table. 8-bit and 32-bit images go through a 256 × 256 lookup table (cell (n, d) at n × 256 + d) that is rebuilt
// only when the range, the mapping or a threshold changes; deep grey images are mapped per pixel at their own bit
// depth. Output values: 0 no ratio (a threshold not passed, or below the range), 1 .. top - 1 the range, top above
// the range or saturated; top is 255 for the table and 2^bits - 1 for deep grey images.

#include "image/RatioMapping.h"

#include "toolbox/base/MacTypes.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <array>
#include <memory>
#include <vector>

class CGWorld;
class CDeepGrayGWorld;

enum : short { kRatioTableSide = 256 };

class CRatioTable {
public:
    // Classes of image pairs, by depth.
    enum : SInt32 { kMode8Bit = 0, kMode32Bit = 1, kMode16Bit = 2, kModeMixed = 3 };

    CRatioTable();
    ~CRatioTable();
    CRatioTable(const CRatioTable&) = delete;
    CRatioTable& operator=(const CRatioTable&) = delete;

    // Makes the zero-filled table unless it exists; -108 when there is no memory for it.
    void IRatioTable();
    // Stores the parameters and rebuilds the table. A range end of 0 is an assertion failure; a negative or
    // non-finite end, or an inverted range, changes nothing; so do the stored values again.
    void SetRange(
        tMappingType mapping, double minRatio, double maxRatio, UInt16 numeratorThreshold, UInt16 denominatorThreshold);
    SInt32 CalcRatioMode(const CGWorld& numerator, const CGWorld& denominator);
    // 8-bit pairs by their raw indices into an 8-bit work image copied into the destination; 32-bit and mixed
    // pairs channel by channel into a 32-bit destination; 16-bit colour pairs as RatioGWorlds2. -50 for a null
    // image, unequal sizes or (32-bit and mixed pairs) a destination that is not 32-bit.
    short RatioGWorlds(CGWorld* numerator, CGWorld* denominator, CGWorld* destination);
    // Any depths: both copied into 32-bit work images, ratioed channel by channel, the result copied into the
    // destination (of any depth). -50 for a null image or unequal sizes.
    short RatioGWorlds2(CGWorld* numerator, CGWorld* denominator, CGWorld* destination);
    // Per pixel at bits (9-16) of depth, without the table; -50 for a null image, other bits or unequal sizes.
    short RatioDeepGrayGWorlds(
        CDeepGrayGWorld* numerator, CDeepGrayGWorld* denominator, CDeepGrayGWorld* destination, short bits);

    // The output value of the cell; 0 before the table exists.
    UInt8 Cell(int numeratorLevel, int denominatorLevel) const;
    const UInt8* Cells() const { return table ? reinterpret_cast<const UInt8*>(*table) : nullptr; }
    tMappingType GetMappingType() const { return mappingType; }
    double GetMinRatio() const { return minRatio; }
    double GetMaxRatio() const { return maxRatio; }
    UInt16 GetNumeratorThreshold() const { return numeratorThreshold; }
    UInt16 GetDenominatorThreshold() const { return denominatorThreshold; }
    SInt32 GetRatioMode() const { return ratioMode; }

private:
    void BuildTable();
    // The three 32-bit work images at the numerator's size, reused while it stays.
    void Ensure32BitWork(const Rect& bounds);
    // Both images copied into the first two 32-bit work images.
    void CopyIntoWork(const CGWorld& numerator, const CGWorld& denominator);
    // A copy into a 32-bit image of the same size, as the image model's copy makes it; 8-bit images through
    // their colour table's map.
    void CopyTo32(const CGWorld& source, CGWorld& destination);
    // The result copied into the destination as the image model's copy makes it; a grey result into an 8-bit
    // destination through the map of its table's grey levels.
    void CopyResultInto(const CGWorld& result, CGWorld& destination);
    void Ratio8Bit(const CGWorld& numerator, const CGWorld& denominator, CGWorld& destination);
    void Ratio32Bit(const CGWorld& numerator, const CGWorld& denominator, CGWorld& destination) const;

    tMappingType mappingType = 0;
    double minRatio = 0.0;
    double maxRatio = 0.0;
    UInt16 numeratorThreshold = 0;
    UInt16 denominatorThreshold = 0;
    std::unique_ptr<CGWorld> numeratorWork;
    std::unique_ptr<CGWorld> denominatorWork;
    std::unique_ptr<CGWorld> resultWork;
    std::unique_ptr<CGWorld> work8;
    CTabHandle numeratorColours = nullptr;
    SInt32 ratioMode = kModeMixed;
    Handle table = nullptr;
    // ln v of every 16-bit value, made on the first logarithmic deep ratio.
    std::vector<double> logValues;
    // What the image model's copy makes of 8-bit images: the 32-bit pixel of each index of the table of seed
    // expandSeed, and the index of each grey level in the table of seed greySeed. Made once per table.
    std::array<UInt32, 256> expandMap {};
    SInt32 expandSeed = 0;
    bool haveExpandMap = false;
    std::array<UInt8, 256> greyMap {};
    SInt32 greySeed = 0;
    bool haveGreyMap = false;
};
