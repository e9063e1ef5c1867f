/*
 * Corrects a list of layers with one background layer. Subtract walks the list, skips layers that
 * do not fit, gets a target from TargetFor (the layer itself or a new one) and passes both to
 * SubtractLayer, which opens the images for drawing and calls SubtractGWorld for the pixel work.
 * The destinations and the background must be set first, and FreeLayers clears both. Because a
 * failure can leave at several points, small guard objects close drawing passes and undo
 * inversions.
 */
#include "imageops/CImageSubtractor.h"

#include "controls/CProgress.h"
#include "foundation/CTimeStamp.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "imageops/CImageArithmetic.h"
#include "toolbox/ui/Dialogs.h"

#include <memory>

namespace {

enum : short {
    kSubtractStrings = 8951,
    kNameStubIndex = 18,
    kProgressMessageIndex = 19,
    kLayerStrings = 161,
    kMismatchIndex = 4,
    kConfirmInPlaceAlert = 8961,
    kMismatchAlert = 297,
    kMismatchLogLevel = 512
};

// Text i of list id, empty when the list has none.
CBetterString IndText(short id, short index)
{
    Str255 text;
    GetIndString(text, id, index);
    return CBetterString(text);
}

// Releases a drawing pass opened on a layer when the scope ends.
struct FinishDrawingOnExit {
    // Null while no pass has been opened; the destructor then does nothing.
    CLayer* layer;
    ~FinishDrawingOnExit()
    {
        if (layer)
            layer->FinishDrawing();
    }
};

// Inverts an image now and again when the scope ends.
struct InvertedWhileAlive {
    CGWorld* image;
    // Inverting twice gives the old value back, 255 - (255 - v) = v, so an image that is only read
    // in between ends unchanged, while one that was altered ends with its result turned the right
    // way round.
    explicit InvertedWhileAlive(CGWorld* i)
        : image(i)
    {
        image->Invert(nullptr, true);
    }
    ~InvertedWhileAlive() { image->Invert(nullptr, true); }
};

short DeepBits(CLayer* layer)
{
    // A missing image or one that is not deep grey yields 0.
    auto deep = dynamic_cast<CDeepGrayGWorld*>(layer->GetImage());
    return deep ? deep->GetBitsDepth() : 0;
}

} // namespace

CImageSubtractor::CImageSubtractor(CLayerManager* layerManager)
    : manager(layerManager)
    , nameStub(IndText(kSubtractStrings, kNameStubIndex))
{
}

CImageSubtractor::~CImageSubtractor()
{
    delete destinations;
}

void CImageSubtractor::AddDestLayer(CLayer* layer)
{
    if (!layer)
        return;
    if (!destinations) {
        destinations = new (std::nothrow) CPtrArray<CLayer>;
        FailIfNull(destinations);
    }
    destinations->Add(layer);
}

void CImageSubtractor::FreeLayers()
{
    delete destinations;
    destinations = nullptr;
    background = nullptr;
}

void CImageSubtractor::SetBackgroundLayer(CLayer* layer)
{
    background = layer;
}

long CImageSubtractor::GetNumDestLayers() const
{
    return destinations ? destinations->GetNumItems() : 0;
}

void CImageSubtractor::SetNameStub(const CBetterString& stub)
{
    Str255 text;
    stub.GetPStr(text);
    nameStub = text;
}

short CImageSubtractor::Subtract(unsigned char inPlaceFlag, unsigned char noConfirm)
{
    inPlace = inPlaceFlag;
    // Asked before any layer is touched, so declining (item 2) changes nothing.
    if (inPlace && !noConfirm && CautionAlert(kConfirmInPlaceAlert, nullptr) == 2)
        return userCanceledErr;
    FailIfNull(background);
    const long count = GetNumDestLayers();
    const Str255 noTitle = { 0 };
    CProgress progress(count, noTitle, 1, 180);
    progress.SetMessage(IndText(kSubtractStrings, kProgressMessageIndex));
    bool mismatch = false;
    for (long i = 1; i <= count; ++i) {
        CLayer* layer = destinations->NthItem(i);
        // A layer of another image type is logged and passed over without ending the run. One
        // alert after the loop stands for all of them, and noConfirm suppresses it as well as the
        // in-place question.
        if (layer->GetImageTypeCode() != background->GetImageTypeCode()) {
            LogMismatch(layer);
            mismatch = true;
        } else if (layer->GetLayerType() != kMarkerLayer && layer->GetLayerType() != kVideoLayer) {
            CLayer* target = TargetFor(layer);
            if (background->PrepareToDrawFromImage()) {
                // The background's drawing pass is opened and closed once per layer, and the guard
                // closes it too when the Failure below leaves the loop.
                FinishDrawingOnExit finish { background };
                if (short result = SubtractLayer(layer, background, target))
                    Failure(result, 0);
            }
        }
        // Stopping here keeps the layers already processed, and the method still returns noErr.
        if (!progress.Update(i))
            break;
    }
    if (mismatch && !noConfirm)
        Alert(kMismatchAlert, nullptr);
    return noErr;
}

CLayer* CImageSubtractor::TargetFor(CLayer* layer)
{
    if (inPlace)
        return layer;
    CBetterString name;
    layer->GetLayerName(name);
    name += nameStub;
    Str255 pascalName;
    name.GetPStr(pascalName);
    short depth = layer->GetLayerDepth();
    bool deep = layer->IsDeepGreyscaleLayer() && background->IsDeepGreyscaleLayer();
    // The result keeps the larger bit count: 12 and 16 bits give 16, combined with the grey flag.
    // Unless both layers are deep, the new layer takes the processed layer's own depth.
    if (deep)
        depth = short(std::max(DeepBits(layer), DeepBits(background)) | kGreyDepthFlag);
    CLayer* target = manager->AddNewLayer(kImageLayer, depth, pascalName, true);
    FailIfNull(target);
    if (!deep) {
        // Only a target that is not deep takes over the layer's colours. The table obtained here
        // is also disposed of here.
        if (CTabHandle colours = layer->GetLayerColourTable()) {
            target->GetImage()->SetColours(colours, false);
            DisposeCTable(colours);
        }
    }
    return target;
}

void CImageSubtractor::LogMismatch(CLayer* layer)
{
    CBetterString message = IndText(kLayerStrings, kMismatchIndex);
    CBetterString backgroundName, layerName;
    background->GetLayerName(backgroundName);
    layer->GetLayerName(layerName);
    message.Replace("%1", backgroundName);
    message.Replace("%2", layerName);
    AddSessionLogLine(message, kMismatchLogLevel);
}

short CImageSubtractor::SubtractLayer(CLayer* source, CLayer* backgroundLayer, CLayer* destination)
{
    // In place, source and destination are the same layer, so a single pass is opened on it, the
    // one for writing.
    bool distinct = source != destination;
    FinishDrawingOnExit finishSource { nullptr };
    if (distinct && source->PrepareToDrawFromImage())
        finishSource.layer = source;
    FinishDrawingOnExit finishDestination { nullptr };
    if (destination->PrepareToDrawToImage())
        finishDestination.layer = destination;
    if (!source->GetImage() || !backgroundLayer->GetImage() || !destination->GetImage())
        Failure(memFullErr, 0);
    short type = backgroundLayer->GetLayerType();
    if (type != kSubtractBackgroundLayer && type != kDivideBackgroundLayer)
        return paramErr;

    short result;
    // Changes are kept quiet during the pixel work and announced once afterwards. Broadcasting
    // must be on again before BroadcastChange, and the catch block restores it so that a failure
    // does not leave the manager silent.
    manager->SetBroadcasting(false);
    try {
        result = SubtractGWorld(source->GetImage(), backgroundLayer->GetImage(), destination->GetImage(), type);
    } catch (...) {
        manager->SetBroadcasting(true);
        throw;
    }
    manager->SetBroadcasting(true);
    manager->BroadcastChange(kLayerImageChanged, destination);
    *destination->GetTimeStamp() = *source->GetTimeStamp();
    return result;
}

short CImageSubtractor::SubtractGWorld(CGWorld* source, CGWorld* backgroundImage, CGWorld* destination, short type)
{
    // The arithmetic below works on the destination itself, so it must hold the source's pixels
    // first; in place it already does.
    if (source != destination)
        destination->Copy(source, srcCopy);
    CImageArithmetic arithmetic;
    // BackgroundCorrect is thus reached only with a type other than subtraction on an image that
    // is not 32 bits deep; a 32-bit image with a divide background takes the inverted subtraction.
    if (source->GetDepth() == 32 || type == kSubtractBackgroundLayer) {
        if (type == kDivideBackgroundLayer) {
            // A bright background: each channel becomes 255 - max(0, background - image).
            InvertedWhileAlive invertedBackground(backgroundImage);
            // With background 200 and image 150, the inverted values are 55 and 105, their
            // difference is 50, and inverting back gives 205. Both guards end after the
            // subtraction, which also returns the background to 200 for the next layer.
            InvertedWhileAlive invertedDestination(destination);
            arithmetic.Subtract(destination, backgroundImage);
        } else {
            arithmetic.Subtract(destination, backgroundImage);
        }
    } else {
        arithmetic.BackgroundCorrect(destination, backgroundImage);
    }
    return noErr;
}
