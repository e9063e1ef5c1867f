// The ratio dialog's making of layers: the pair's depth mix, the ratio layer with its variables and its
// calibration in "Ratio units", and the make command.

#include "CRatioDlgDirector.h"

#include "CLayerListBox.h"
#include "CRatioing.h"
#include "RatioGeometry.h"
#include "RatioLayers.h"
#include "image/RatioMapping.h"

#include "documents/CBenchMainDocument.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CDensityCalibration.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugLoader.h"
#include "views/BusyCursors.h"
#include "views/CControl.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// %g keeps six significant digits, so the constants in a formula string are rounded: ln 0.1 is
// written as -2.30259.
CBetterString Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return CBetterString(text);
}

// "exp(k*(x - origin) + a)", the last term written "- (-a)" when a is not above 0.
CBetterString ExponentialFormula(double k, double origin, double a)
{
    // With k = -0.02, origin 254 and a = -2.30259 the pieces join to "exp(-0.02*(x - 254) -
    // 2.30259)". The sign of a is written apart from its magnitude, hence the fabs; an a of 0
    // comes out as "- 0".
    CBetterString formula("exp(");
    formula += Number(k);
    formula += "*(x - ";
    formula += Number(origin);
    formula += ") ";
    formula += a > 0 ? "+ " : "- ";
    formula += Number(std::fabs(a));
    formula += ")";
    return formula;
}

} // namespace

// Sets fDepthMix and unequalDeepPair together. MakeNewRatioLayer reads both without working them
// out again, so this must have run last for the same pair.
void CRatioDlgDirector::CalcLayerPairDepthMix(CLayer* numerator, CLayer* denominator)
{
    CLayerLocker lockN(numerator, false);
    CLayerLocker lockD(denominator, false);
    fDepthMix = DepthMixOf(numerator->GetImageTypeCode(), denominator->GetImageTypeCode());
    // Mix 11 alone does not say that the two depths agree, so the type codes are compared too:
    // codes 12 and 16 under mix 11 would set the flag.
    unequalDeepPair = fDepthMix == 11 && numerator->GetImageTypeCode() != denominator->GetImageTypeCode();
}

// Picks the computation by fDepthMix, then attaches the variables and, for an index layer, the
// calibration. The settings in force at the call give the range and the thresholds. Until the
// release at the end the layer is held by a unique_ptr, so a failed ratio frees it.
CLayer* CRatioDlgDirector::MakeNewRatioLayer(CLayer* numerator, CLayer* denominator)
{
    QX_ASSERT(fImageDocument);
    CLayerManager* manager = fImageDocument->GetLayerManager();
    const unsigned long numeratorType = numerator->GetImageTypeCode();
    auto layer = std::make_unique<CLayer>(manager, kImageLayer, DepthCodeOfMix(fDepthMix, numeratorType));
    AverageTimeStamps(layer.get(), numerator, denominator);
    CBetterString name;
    numerator->GetLayerName(name);
    CBetterString denominatorName;
    denominator->GetLayerName(denominatorName);
    name += "/";
    name += denominatorName;
    // Two names of 200 characters make 401 with the slash. 255 is the most that the length byte of
    // a Pascal string can count.
    if (name.length() > 255)
        name.Trunc(255, 0);
    layer->SetLayerName(name);

    CLayerLocker lockN(numerator, false);
    CLayerLocker lockD(denominator, false);
    // Declared after the layer's unique_ptr, so when something throws the lock is dropped before
    // the layer is destroyed.
    CLayerLocker lockR(layer.get(), true);
    CGWorld* numeratorImage = numerator->GetImage();
    CGWorld* denominatorImage = denominator->GetImage();
    CGWorld* image = layer->GetImage();
    if (IsColourMix(fDepthMix)) {
        // Every colour pair goes through 32-bit copies: no pair is left uncomputed.
        FailIfOSErr(fRatioTable->RatioGWorlds2(numeratorImage, denominatorImage, image));
    } else if (fDepthMix == 1) {
        // Work on copies moved to the origin. Both images are read through the numerator's
        // rectangle, so the two are taken to share their bounds.
        const Rect bounds = BoundsAtOrigin(*numeratorImage);
        Rect numeratorBounds;
        numeratorImage->GetSize(&numeratorBounds);
        // Has to come before the three work images, which are built on fLayerColours.
        TakeLayerColours(image->GetColours());
        CGWorld a(&bounds, 8, fLayerColours, 0), b(&bounds, 8, fLayerColours, 0), c(&bounds, 8, fLayerColours, 0);
        {
            // The locks cover only the two copies and end with this block, before the colour
            // tables are exchanged.
            CGWLocker lockA(a, false), lockB(b, false);
            a.CopyIn(numeratorImage, &numeratorBounds, &bounds, srcCopy, nullptr);
            b.CopyIn(denominatorImage, &numeratorBounds, &bounds, srcCopy, nullptr);
        }
        // The copies hold the levels of the layer's table; read through the grey table they are intensities.
        for (CGWorld* work : { &a, &b, &c })
            work->SetColours(fGreyTable, false);
        FailIfOSErr(fRatioTable->RatioGWorlds2(&a, &b, &c));
        // The result and the layer's image get the same table before the copy, so that no colour
        // translation comes between the stored values.
        c.SetColours(fLayerColours, false);
        image->SetColours(fLayerColours, false);
        Rect imageBounds;
        image->GetSize(&imageBounds);
        {
            CGWLocker lockC(c, false);
            image->CopyIn(&c, &bounds, &imageBounds, srcCopy, nullptr);
        }
        // Comes after the copy, so the chosen table changes how the values look and takes no part
        // in computing them. Without one the layer keeps the colours taken above.
        if (fChosenTable)
            image->SetColours(fChosenTable, false);
    } else if (fDepthMix == 11 && !unequalDeepPair) {
        auto* deepGrayGW1 = dynamic_cast<CDeepGrayGWorld*>(numeratorImage);
        auto* deepGrayGW2 = dynamic_cast<CDeepGrayGWorld*>(denominatorImage);
        auto* deepGrayDest = dynamic_cast<CDeepGrayGWorld*>(image);
        QX_ASSERT(deepGrayGW1);
        QX_ASSERT(deepGrayGW2);
        QX_ASSERT(deepGrayDest);
        TakeLayerColours(deepGrayGW1->GetColours());
        // For a deep layer the type code serves as its bit depth. The branch is entered only when
        // both codes are equal, so one number fits both sources and the destination.
        const short bits = short(numeratorType);
        if (deepGrayDest->GetBitsDepth() != bits)
            deepGrayDest->SetBitsDepth(bits, false);
        FailIfOSErr(fRatioTable->RatioDeepGrayGWorlds(deepGrayGW1, deepGrayGW2, deepGrayDest, bits));
        if (fChosenTable)
            deepGrayDest->SetColours(fChosenTable, false);
    } else {
        // Reached by a mix none of the branches handles and by a deep pair of unequal depths. The
        // layer is still named and returned, with an empty image.
        image->Clear();
    }

    try {
        CPlugLoader own(gRatioing);
        const short list = short(gRB + kRatioDialogTexts);
        // Names and values are matched by position: minimum, maximum, threshold 1, threshold 2.
        // Keep both lists in the same order.
        AttachRatioVariables(layer.get(),
            { CBetterString(list, kMinVariableText), CBetterString(list, kMaxVariableText),
                CBetterString(list, kThreshold1VariableText), CBetterString(list, kThreshold2VariableText) },
            { settings.minRatio, settings.maxRatio, double(settings.threshold1), double(settings.threshold2) });
        // AddDensityCalibrationTo asserts this same condition, so other layers must be kept away
        // from it. Mapping type 0 is the linear one.
        if (CDensityCalibration::IsIndexLayer(layer.get()))
            AddDensityCalibrationTo(layer.get(), settings.minRatio, settings.maxRatio, settings.mappingType == 0);
    } catch (const CException&) {
        // The layer keeps what it was given before the failure.
    }
    return layer.release();
}

void CRatioDlgDirector::AddDensityCalibrationTo(CLayer* aLayer, double minRatio, double maxRatio, Boolean linear)
{
    QX_ASSERT(CDensityCalibration::IsIndexLayer(aLayer));
    CDensityCalibrationStep step;
    // Must precede the map: for a deep layer the map is sized from the step's GetMaxX.
    CDensityCalibration::SetStepLimits(&step, aLayer);
    step.SetOutputUnits("Ratio units");
    step.SetNotes("");
    step.SetRatioCalibration(true);
    // The map the layer's pixels were computed with. An 8-bit layer holds each value v at index top - v (its grey
    // table is white at 0); a deep one holds v itself.
    const bool eightBit = aLayer->GetImageTypeCode() <= 8;
    const tMappingType mapping = linear ? 0 : 1;
    const RatioMapping map = eightBit ? RatioMapping::ForTable(mapping, minRatio, maxRatio)
                                      : RatioMapping::ForDeepGrey(mapping, minRatio, maxRatio, UInt32(step.GetMaxX()));
    if (linear) {
        step.SetSampleList(map.LinearCalibrationSamples(eightBit));
        // Under the linear mapping the ratio is a straight line in the pixel value, so a
        // first-degree fit through the samples describes it.
        step.SetDegree(1);
        step.SetFormulaOn(false);
        step.CalculateYRange();
    } else {
        // ln r grows by one step a value from the low end at value 1.
        const double k = eightBit ? -map.Step() : map.Step();
        step.SetFormulaOn(true);
        step.CalculateYRange();
        step.SetFunctionStr(ExponentialFormula(k, eightBit ? double(map.Top()) - 1.0 : 1.0, std::log(map.Low())));
    }
    CDensityCalibration* calibration = aLayer->GetDensityCalibration();
    // The layer's calibration is touched only after this check, so a failure up to here adds no
    // step.
    FailIfNull(calibration);
    calibration->push_back(step);
}

void CRatioDlgDirector::MakeRatioLayers()
{
    CLayer* numerator = fLayerList1 ? fLayerList1->GetLastSelectedLayer() : nullptr;
    CLayer* denominator = fLayerList2 ? fLayerList2->GetLastSelectedLayer() : nullptr;
    if (!numerator || !denominator)
        return;
    // Worked out afresh for the current selection, since the check below and MakeNewRatioLayer
    // both depend on it.
    CalcLayerPairDepthMix(numerator, denominator);
    if (!PairCanBeMade() || unequalDeepPair) {
        ShowPairStatus();
        return;
    }
    SetWatchCursor();
    // A dialog without item 37 makes the plain ratio layer only.
    const short choice = FindViewByID(kModulationItem) ? GetControlValue(kModulationItem) : short(kModulateNone);
    std::unique_ptr<CLayer> ratio(MakeNewRatioLayer(numerator, denominator));
    if (!ratio)
        Failure(memFullErr, 0);
    // Both layers are made before either goes into the document, so that a failure adds neither.
    std::unique_ptr<CLayer> modulated = MakeModulatedLayer(ratio.get(), numerator, denominator, choice);
    CLayerManager* manager = fImageDocument->GetLayerManager();
    // Kept because the unique_ptr gives the layer up on the next line, and the rollback below
    // needs to name it.
    CLayer* added = ratio.get();
    manager->AddLayer(ratio.release());
    if (modulated) {
        try {
            // Ownership is given up only once the layer has been added. If adding throws, the
            // unique_ptr still frees the companion, and the handler takes the ratio layer out of
            // the document again.
            manager->AddLayer(modulated.get());
            modulated.release();
        } catch (...) {
            manager->DeleteLayer(added);
            throw;
        }
    }
    // Reached only after the layers are in the document; a refused pair or a failure leaves the
    // button's title alone.
    if (FindViewByID(kRatioDoneItem)) {
        Str255 title;
        DialogText(kDoneTitleText).GetPStr(title);
        if (auto* done = dynamic_cast<CControl*>(FindViewByID(kRatioDoneItem)))
            done->SetTitle(title);
    }
}
