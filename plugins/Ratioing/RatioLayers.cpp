/*
 * Supplies the steps around a ratio layer: colour table copies, the choice of depth, time stamps,
 * attached variables and the intensity-modulated layer. DepthMixOf turns two image types into one
 * code, which IsColourMix and DepthCodeOfMix then interpret. MakeModulatedLayer builds a complete
 * 32-bit layer from the ratio and its two sources and hands it to the caller.
 */
#include "RatioLayers.h"

#include "RatioGeometry.h"

#include "shared/analysis/CIMRModulatorTool.h"

#include "foundation/CFloatVariable.h"
#include "foundation/CTimeStamp.h"
#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "imageops/CGWStats.h"
#include "imageops/CImageAverager.h"
#include "toolbox/storage/MacMemory.h"

#include <vector>

namespace {

enum : short { kDeepFlag = 128 };

// The column of a type in the mix table: 0 for 8-bit, 1 for 16-bit colour, 2 for 32-bit, 3 for deep grey.
int KindOf(unsigned long type)
{
    if (type == 5 || type == 6)
        return 0;
    if (type == 7)
        return 1;
    if (type == 8)
        return 2;
    if (type >= 9 && type <= 16)
        return 3;
    return -1;
}

SInt32 MeanOf(CGWorld& image)
{
    CGWStats stats;
    stats.CalcStats(image, nullptr, false);
    return stats.GetMean();
}

} // namespace

CTabHandle CopyColourTable(CTabHandle table)
{
    if (!table)
        return nullptr;
    // HandToHand overwrites the handle it is given with the copy's, so it works on a local and the
    // caller's table stays untouched. The caller owns the result.
    Handle copy = reinterpret_cast<Handle>(table);
    FailIfOSErr(HandToHand(&copy));
    return reinterpret_cast<CTabHandle>(copy);
}

void DisposeColourTable(CTabHandle& table)
{
    if (table)
        DisposeHandle(reinterpret_cast<Handle>(table));
    // Clearing the caller's handle makes a second call harmless.
    table = nullptr;
}

long DepthMixOf(unsigned long numeratorType, unsigned long denominatorType)
{
    // Rows are the numerator's kind, columns the denominator's: type 7 over type 5 gives row 1,
    // column 0, code 5. Zero marks a pair without a mix.
    static constexpr long kMix[4][4] = { { 1, 2, 4, 0 }, { 5, 6, 8, 0 }, { 13, 14, 16, 0 }, { 9, 10, 12, 11 } };
    const int n = KindOf(numeratorType);
    const int d = KindOf(denominatorType);
    return n < 0 || d < 0 ? 0 : kMix[n][d];
}

bool IsColourMix(long mix)
{
    switch (mix) {
    case 2:
    case 4:
    case 5:
    case 6:
    case 8:
    case 13:
    case 14:
    case 16:
        return true;
    default:
        return false;
    }
}

short DepthCodeOfMix(long mix, unsigned long numeratorType)
{
    // Mix 1 is 8-bit over 8-bit and gives 136; mix 11 is deep over deep and keeps the numerator's
    // type, so type 12 gives 140.
    if (mix == 1)
        return short(8 | kDeepFlag);
    if (mix == 11)
        return short(kDeepFlag + numeratorType);
    return 32;
}

void AverageTimeStamps(CLayer* made, const CLayer* numerator, const CLayer* denominator)
{
    SInt64 a = 0, b = 0;
    numerator->GetTimeStamp()->GetMicroseconds(&a);
    denominator->GetTimeStamp()->GetMicroseconds(&b);
    // Integer division drops the half: 1000 and 2001 give 1500.
    made->GetTimeStamp()->SetMicroseconds((a + b) / 2);
}

void AttachRatioVariables(CLayer* layer, const std::array<CBetterString, 4>& names, const std::array<double, 4>& values)
{
    for (size_t n = 0; n < names.size(); ++n) {
        auto variable = std::make_unique<CFloatVariable>(names[n], nullptr, short(1), values[n]);
        layer->AttachUserData(variable.get());
        // Released only after attaching, so an exception in AttachUserData still frees the
        // variable.
        variable.release();
    }
}

std::unique_ptr<CLayer> MakeModulatedLayer(CLayer* ratio, CLayer* numerator, CLayer* denominator, short choice)
{
    // 3 modulates by the numerator, 4 by the denominator, 5 by their average and 6 by the brighter
    // one.
    if (choice < 3 || choice > 6)
        return nullptr;
    CLayerLocker lockN(numerator, true);
    CLayerLocker lockD(denominator, true);
    CLayerLocker lockR(ratio, true);
    CBetterString ratioName, numeratorName, denominatorName;
    ratio->GetLayerName(ratioName);
    numerator->GetLayerName(numeratorName);
    denominator->GetLayerName(denominatorName);
    auto layer = std::make_unique<CLayer>(numerator->GetManager(), kImageLayer, short(32));
    // Declared after the layer, so that on an exception the lock goes before the layer does.
    CLayerLocker lockM(layer.get(), true);
    CGWorld* numeratorImage = numerator->GetImage();
    CGWorld* denominatorImage = denominator->GetImage();
    if (choice == 6) {
        // Equal means favour the numerator.
        const bool numeratorBrighter = MeanOf(*numeratorImage) >= MeanOf(*denominatorImage);
        choice = numeratorBrighter ? 3 : 4;
    }
    CBetterString modulatingName;
    CIMRModulatorTool tool;
    if (choice == 5) {
        std::unique_ptr<CGWorld> a = CIMRModulatorTool::CopyAs32Bit(*numeratorImage, BoundsAtOrigin(*numeratorImage));
        // The numerator's bounds serve for both copies, so the averager gets two images of one
        // size.
        std::unique_ptr<CGWorld> b = CIMRModulatorTool::CopyAs32Bit(*denominatorImage, BoundsAtOrigin(*numeratorImage));
        std::vector<CGWorld*> pair { a.get(), b.get() };
        std::unique_ptr<CGWorld> average(CImageAverager().AverageGWorlds(pair));
        if (!average)
            Failure(memFullErr, 0);
        tool.MakeModulatedGWorld(*ratio->GetImage(), *average, *layer->GetImage());
        modulatingName = numeratorName;
        modulatingName += " Avg. ";
        modulatingName += denominatorName;
    } else {
        const bool byNumerator = choice == 3;
        tool.MakeModulatedGWorld(
            *ratio->GetImage(), byNumerator ? *numeratorImage : *denominatorImage, *layer->GetImage());
        modulatingName = byNumerator ? numeratorName : denominatorName;
    }
    // Ratio R with sources A and B under choice 5 becomes "(R) IM (A Avg. B)".
    CBetterString name("(%1) IM (%2)");
    name.Replace("%1", ratioName);
    name.Replace("%2", modulatingName);
    if (name.length() > 255)
        name.Trunc(255, 0);
    layer->SetLayerName(name);
    SInt64 stamp = 0;
    ratio->GetTimeStamp()->GetMicroseconds(&stamp);
    layer->GetTimeStamp()->SetMicroseconds(stamp);
    return layer;
}
