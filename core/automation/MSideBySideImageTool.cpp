/*
 * Draws the selected layers of the source document, unscaled, into cells of layers in a new
 * document. CreateSideBySideImages runs the job: CreateDestinationDocument checks the size and
 * makes an empty document, then StitchInto adds layers and fills their cells in the source's layer
 * order. DestinationSize decides how many cells a layer holds, and StitchInto finds the end of a
 * row or layer by comparing the cell with the document's bounds, so the two must agree on each
 * arrangement. The settings are also read from and written to a fixed big-endian preference
 * record.
 */
#include "automation/MSideBySideImageTool.h"

#include "controls/CProgress.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CImageDocumentMaker.h"
#include "foundation/CBetterString.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "image/CCalibration.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr SInt32 kPrefsVersion = 1;
// Ten bytes carry values: the version at 0, the number at 4 and the arrangement at 8. The rest is
// written as zeros.
constexpr long kPrefsSize = 26;

struct HandleDeleter {
    void operator()(Handle h) const { DisposeHandle(h); }
};
using ScopedHandle = std::unique_ptr<std::remove_pointer_t<Handle>, HandleDeleter>;

// The name of destination layer count: STR# 176 item 3 and the number as "%g" writes it.
void LayerName(long count, Str255 name)
{
    // With %g a count of 12 gives "12", while 1000000 would give "1e+06".
    CBetterString text(kSideBySideTexts, 3);
    char number[32];
    std::snprintf(number, sizeof number, "%g", double(count));
    text += number;
    text.GetPStr(name);
}

CLayer* AddDestinationLayer(CLayerManager& manager, long count)
{
    Str255 name;
    LayerName(count, name);
    return manager.AddNewLayer(kImageLayer, 32, name, true);
}

} // namespace

MSideBySideImageTool::MSideBySideImageTool(UInt32 n, MArrangementType kind, CBenchMainDocument& document)
    : numberPerImage(n)
    , arrangement(kind)
    , source(document)
{
}

// Works in 64 bits because a 16-bit side times a 32-bit count can exceed 32 bits; the caller can
// then compare the true product with the limit.
MSideBySideImageTool::Size64 MSideBySideImageTool::DestinationSize() const
{
    short w = 0;
    short h = 0;
    source.GetSize(&w, &h);
    SInt64 n = numberPerImage;
    switch (arrangement) {
    case kInARow:
        return { w * n, h };
    case kInAColumn:
        return { w, h * n };
    case kInAGrid: {
        // The grid's side is the square root rounded to the nearest whole number, so a layer need
        // not hold exactly n cells: n = 5 gives side 2 and four cells, n = 7 gives side 3 and
        // nine.
        auto side = SInt64(std::floor(std::sqrt(double(n)) + 0.5));
        return { w * side, h * side };
    }
    default:
        return { 0, 0 };
    }
}

Rect MSideBySideImageTool::CalculateDestinationDocSize() const
{
    Size64 size = DestinationSize();
    // Rect is ordered top, left, bottom, right, hence height before width.
    return { 0, 0, short(size.height), short(size.width) };
}

CBenchMainDocument* MSideBySideImageTool::CreateDestinationDocument()
{
    QX_ASSERT(numberPerImage > 0);
    Size64 size = DestinationSize();
    const SInt64 largest = CGWorld::GetMaximumImageDimension();
    if (size.width > largest || size.height > largest)
        Failure(kErrSideBySideTooLarge, 0);
    CImageDocumentMaker* maker = CImageDocumentMaker::OfApplication();
    QX_ASSERT(maker);
    maker->CreateDocumentHidden(false);
    // The new document is fetched as the last one added, so nothing that adds a document may come
    // between these two calls.
    CBenchMainDocument* destination = maker->GetLastDocAdded();
    QX_ASSERT(destination);
    // Clears whatever layers the new document starts with, so that the first one StitchInto adds
    // is layer 1.
    destination->GetLayerManager()->RemoveAll();
    destination->SetSize(short(size.width), short(size.height), 0);
    // The new document keeps a calibration of its own with the source's values: sharing the source's object
    // would leave it pointing at nothing once the source is closed.
    CCalibration* from = source.GetCalibration();
    CCalibration* to = destination->GetCalibration();
    if (from && to && from->IsCalibrated()) {
        ScopedHandle record(from->GetCalTagBlock());
        to->SetCalTagBlock(record.get());
    }
    return destination;
}

void MSideBySideImageTool::CreateSideBySideImages()
{
    if (numberPerImage == 0)
        return;
    CBenchMainDocument* destination = CreateDestinationDocument();
    try {
        StitchInto(*destination);
    } catch (...) {
        if (CWindow* window = destination->GetWindow())
            window->Select();
        throw;
    }
    if (CWindow* window = destination->GetWindow())
        window->Select();
}

void MSideBySideImageTool::StitchInto(CBenchMainDocument& destination)
{
    short w = 0;
    short h = 0;
    source.GetSize(&w, &h);
    short width = 0;
    short height = 0;
    destination.GetSize(&width, &height);
    CLayerManager& into = *destination.GetLayerManager();
    long count = 1;
    CLayer* target = AddDestinationLayer(into, count);
    // Also the source rectangle for each drawing, since a cell has exactly the size of the source
    // document.
    const Rect firstCell = { 0, 0, h, w };
    Rect cell = firstCell;

    CLayerManager& from = *source.GetLayerManager();
    long selected = 0;
    // Counted beforehand so that the progress total equals the number of updates made below.
    for (long i = 1; i <= from.CountLayers(); ++i)
        selected += from.GetNthLayer(i)->IsSelected() ? 1 : 0;
    CProgress progress(selected, kSideBySideTexts, 1, 1, 180);
    progress.SetIndMessage(kSideBySideTexts, 2);
    long drawn = 0;
    for (long i = 1; i <= from.CountLayers(); ++i) {
        CLayer* layer = from.GetNthLayer(i);
        if (!layer || !layer->IsSelected())
            continue;
        // Tested before drawing, not after moving on, so a full layer is followed by a new one
        // only if another selected layer exists. With a source 100 wide and n = 3 in a row, the
        // fourth cell would end at 400, beyond 300, and starts a new layer at the origin.
        if (cell.right > width || cell.bottom > height) {
            target = AddDestinationLayer(into, ++count);
            cell = firstCell;
        }
        {
            // The inner block releases both locks before the progress update, which may end the
            // loop with a failure.
            CLayerLocker reading(layer, false);
            CLayerLocker writing(target, true);
            Rect whole = firstCell;
            layer->Render(&whole, &cell);
        }
        switch (arrangement) {
        case kInARow:
            OffsetRect(&cell, w, 0);
            break;
        case kInAColumn:
            OffsetRect(&cell, 0, h);
            break;
        case kInAGrid:
            OffsetRect(&cell, w, 0);
            // Past the right edge the cell returns to the left and goes down one row. For a 100 by
            // 80 source and n = 4, the cells start at (0,0), (100,0), (0,80) and (100,80); the
            // next top is 160, so its bottom of 240 exceeds the height of 160.
            if (cell.right > width)
                OffsetRect(&cell, short(-cell.left), h);
            break;
        default:
            break;
        }
        if (!progress.Update(++drawn))
            Failure(kSilentFailure, 0);
    }
}

void MSideBySideImageTool::RestoreSettingsFromPrefs(ResType type, SInt16 id)
{
    ScopedHandle record(GetPrefResource(type, id, kUserPrefLevel));
    // A missing, short or differently versioned record leaves the present settings untouched, so
    // callers set their defaults first.
    if (!record || GetHandleSize(record.get()) < kPrefsSize)
        return;
    const auto* bytes = reinterpret_cast<const UInt8*>(*record);
    if (SInt32(toolbox::LoadBE32(bytes)) != kPrefsVersion)
        return;
    numberPerImage = toolbox::LoadBE32(bytes + 4);
    arrangement = MArrangementType(SInt16(toolbox::LoadBE16(bytes + 8)));
}

void MSideBySideImageTool::SaveSettingsToPrefs(ResType type, SInt16 id) const
{
    ScopedHandle record(NewHandleClear(kPrefsSize));
    FailIfNull(record.get());
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    toolbox::StoreBE32(bytes, UInt32(kPrefsVersion));
    toolbox::StoreBE32(bytes + 4, numberPerImage);
    toolbox::StoreBE16(bytes + 8, UInt16(arrangement));
    // On a result of 0 the handle is no longer ours to dispose of; on any other result the
    // ScopedHandle frees it.
    if (UpdateOrAddPrefResource(type, id, record.get(), kUserPrefLevel) == 0)
        record.release();
}
