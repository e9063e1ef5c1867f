/*
 * Turns the bits of binary layers, or of one layer used as a mask over others, into area measures
 * and appends them to the area list. A region is first packed into a record by RecordOf; MakeArea
 * or MaskMeasure makes a measure of it with whatever statistics the options ask for, and
 * AppendArea gives it to the list. The menu commands run a settings dialog, note in the
 * preferences whether objects or whole fields are to be measured, and then go through
 * DoMeasureAgain, so a first measuring and a repeated one share the same path. That path takes its
 * settings from the preferences, which must be up to date before it runs. The same option bits
 * also steer the check marks in the menu.
 */
#include "CAdvMeasureDirector.h"

#include "CCustomMeasureDlg.h"
#include "CMeasureObjectsDlg.h"
#include "CMeasureTable.h"
#include "CMeasurements.h"
#include "CROIMeasure.h"
#include "CROIMeasureList.h"
#include "CViewColumnsDlg.h"
#include "MMeasureFieldDlg.h"
#include "shared/analysis/CROIStats.h"

#include "controls/CProgress.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CBetterString.h"
#include "foundation/CException.h"
#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "imageops/CBetterObjectFinder.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/BusyCursors.h"
#include "views/CBartender.h"
#include "views/QXModalDialog.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

namespace {

constexpr unsigned long kBinaryLayers = 1UL << 1;
constexpr unsigned long kSelectedBinaryLayers = kBinaryLayers | kCritSelectedOnly;
constexpr short kProgressTitle = 5; // item of the module's string list
constexpr short kObjectTexts = 51; // the object measuring texts, from the resource base
enum : short {
    kObjectName = 1,
    kMaskNamePiece = 2,
    kMaskObjectName = 3,
    kObjectsMessage = 4,
    kLayerMessage = 6,
    kFindingMessage = 7,
    kFieldName = 8
};
constexpr short kProgressDelay = 180;
constexpr short kMeasureAgainPref = 2, kFieldSettingsPref = 1; // from the resource base
constexpr OSType kMeasureSignature = 'aMSR';
// Dialogs, from the resource base.
constexpr short kOptionsDialog = 50, kObjectsDialog = 51, kCustomColumnsDialog = 52, kViewColumnsDialog = 55,
                kFieldDialog = 60;
// Items of the options dialog.
constexpr short kPerimeterItem = 3, kStatisticsItem = 4, kCentreItem = 5;
// These are items for StdAlert in the same text resource, gRB + kObjectTexts, as the names and
// messages above, so the two sets of numbers must not overlap.
enum : short { kNoFieldText = 9, kNothingToMeasureText = 10, kNoObjectsText = 11 };

CBetterString ObjectText(short item)
{
    return CBetterString(short(gRB + kObjectTexts), item);
}

// The area table stops following its list while measures are appended, and follows it again after.
class AreaTableDetached {
public:
    // The table may be null, in which case both ends of the guard do nothing.
    explicit AreaTableDetached(CMeasureTable* table)
        : areas(table)
    {
        if (areas)
            areas->DetachList();
    }
    ~AreaTableDetached()
    {
        if (areas)
            areas->AttachList();
    }
    // A copy would attach the list a second time when it is destroyed.
    AreaTableDetached(const AreaTableDetached&) = delete;
    AreaTableDetached& operator=(const AreaTableDetached&) = delete;

private:
    CMeasureTable* areas;
};

// Grows a measure list by many slots at a time while it lasts, instead of the few slots a list grows by, so that
// appending the measures of many objects does not copy the list over and over.
class ListGrowingFast {
public:
    // The old block size is read here, before the body changes it, so the destructor can put it
    // back.
    explicit ListGrowingFast(CArray& grown)
        : list(grown)
        , block(grown.GetBlockSize())
    {
        list.SetBlockSize(kFastBlock);
    }
    ~ListGrowingFast() { list.SetBlockSize(block); }
    ListGrowingFast(const ListGrowingFast&) = delete;
    ListGrowingFast& operator=(const ListGrowingFast&) = delete;

private:
    static constexpr short kFastBlock = 1024;
    CArray& list;
    short block;
};

// The statistics with the black and white pixels left out as the options say.
void CalcStats(CROIStats& stats, UInt32 options)
{
    // The joint flag sets both arguments, so black is left out by either its own flag or the joint
    // one, and white likewise. UpdateMenus applies the same rule to its check marks.
    stats.CalcStats((options & (kExcludeBlack | kExcludeBlackAndWhite)) != 0,
        (options & (kExcludeWhite | kExcludeBlackAndWhite)) != 0);
}

// The layer is locked only while the size is read; the rectangle is returned by value and outlives
// the lock.
Rect ImageBounds(CLayer* layer)
{
    CLayerLocker lock(layer, false);
    Rect bounds;
    layer->GetImage()->GetSize(&bounds);
    return bounds;
}

// A mask must cover the layers it measures pixel for pixel.
void CheckMaskSize(CLayer* mask, const std::vector<CLayer*>& layers)
{
    const Rect maskBounds = ImageBounds(mask);
    for (CLayer* layer : layers) {
        const Rect bounds = ImageBounds(layer);
        // All four edges are compared, so a layer of the same size but with another origin fails
        // too. An empty list of layers passes.
        if (!EqualRect(&bounds, &maskBounds))
            Failure(paramErr, 0);
    }
}

CBetterString LayerMessage(CLayer* layer)
{
    CBetterString message = ObjectText(kLayerMessage);
    CBetterString name;
    layer->GetLayerName(name);
    message.Replace("%1", name);
    return message;
}

// What follows a mask object's number in its measure's name: " (", piece, mask name, ")".
CBetterString MaskNameEnd(const CBetterString& piece, const CBetterString& mask)
{
    CBetterString end = " (";
    end += piece;
    end += mask;
    end += ")";
    return end;
}

// Makes name the first baseLength characters it holds, the number and end.
void NumberName(std::string& name, long baseLength, UInt32 number, const CBetterString& end)
{
    // Sixteen characters hold any UInt32, whose largest value, 4294967295, has ten digits, so the
    // conversion cannot run out of room and error is not looked at.
    char digits[16];
    const auto [last, error] = std::to_chars(std::begin(digits), std::end(digits), number);
    // Cuts off the number and end left by the previous object, so name must still begin with the
    // base. After number 9, the call for 10 drops "9" and the end, then appends "10" and the end
    // again. The buffer keeps its capacity, which saves an allocation for each object.
    name.resize(size_t(baseLength));
    name.append(digits, last);
    name.append(end.View());
}

// The measure's name after a mask: base, " (", piece, mask name, ")".
CBetterString MaskName(const CBetterString& base, const CBetterString& piece, const CBetterString& mask)
{
    CBetterString name = base;
    name += MaskNameEnd(piece, mask);
    return name;
}

} // namespace

// ---- Measures -------------------------------------------------------------------------------------------

CLayer* CAdvMeasureDirector::TopLayer() const
{
    CLayerManager* layers = GetLayerManager();
    return layers ? layers->GetTopLayer() : nullptr;
}

Boolean CAdvMeasureDirector::HasBinaryLayer() const
{
    CLayerManager* layers = GetLayerManager();
    return layers && layers->CountLayers(kBinaryLayers) > 0;
}

// The criteria count only when allSelected is true. Otherwise the top layer is returned whatever
// its kind, so callers that need a binary layer must have asked IsMeasurePossible first. Without a
// layer manager or a top layer the result is empty, and the measuring loops then do nothing.
std::vector<CLayer*> CAdvMeasureDirector::LayersToMeasure(bool allSelected, unsigned long criteria) const
{
    std::vector<CLayer*> found;
    CLayerManager* layers = GetLayerManager();
    if (!layers)
        return found;
    if (!allSelected) {
        if (CLayer* top = layers->GetTopLayer())
            found.push_back(top);
        return found;
    }
    for (CLayer* layer = layers->GetFirstLayer(); layer; layer = layers->GetLayerBelow(layer))
        if (layers->LayerMatches(layer, criteria))
            found.push_back(layer);
    return found;
}

AreaMeasureRecord CAdvMeasureDirector::RecordOf(RgnHandle region) const
{
    AreaMeasureRecord record {};
    GetRegionBounds(region, &record.bounds);
    record.shape = 2;
    double sx, sy;
    PixelSizeOf(calibration, &sx, &sy);
    // Bounds are in pixels and are scaled by the calibration: edges at 10 and 30 with a pixel size
    // of 0.5 give a width of 10.
    record.width = float((record.bounds.right - record.bounds.left) * sx);
    record.height = float((record.bounds.bottom - record.bounds.top) * sy);
    // The handle itself is stored, not a copy, so the region must stay alive for as long as the
    // record is used.
    record.region = region;
    // NaN stands for "not worked out yet". MaskMeasure tests the perimeter for it to decide
    // whether it still has to be calculated.
    record.area = std::numeric_limits<float>::quiet_NaN();
    record.perimeter = std::numeric_limits<float>::quiet_NaN();
    return record;
}

// Takes ownership of the measure. Until the list has accepted it the local pointer owns it, so an
// exception from the insertion frees it instead of leaking it.
void CAdvMeasureDirector::AppendArea(CROIMeasure* measure)
{
    std::unique_ptr<CROIMeasure> owned(measure);
    areaList->InsertAtIndex(owned.get(), areaList->GetNumItems() + 1);
    owned.release();
}

// With no layer given, MakeArea falls back on the top layer, and a minimum of 0 sets no lower
// limit on the size.
CROIMeasure* CAdvMeasureDirector::AddROIMeasure(const AreaMeasureRecord* record)
{
    return AddROIMeasure(record, 0, nullptr);
}

CROIMeasure* CAdvMeasureDirector::AddROIMeasure(const AreaMeasureRecord* record, double minArea, CLayer* layer)
{
    // The preferences are read again at each call. Loops over many objects read them once and call
    // MakeArea directly.
    gMeasurements->ReadPrivatePrefs();
    gMeasurements->ReadPanelPrefs();
    return MakeArea(record, minArea, layer, gMeasurements->GetPrivatePrefs().measureOptions,
        gMeasurements->GetPanelPrefs().diagonalPerimeter);
}

// Returns null when nothing was added: the record has no extent, or the area is below minArea.
// Otherwise the list owns the measure and the caller only borrows the pointer, to name and number
// it.
CROIMeasure* CAdvMeasureDirector::MakeArea(
    const AreaMeasureRecord* record, double minArea, CLayer* layer, UInt32 options, Boolean diagonal)
{
    if (record->height == 0 || record->width == 0)
        return nullptr;
    if (!layer)
        layer = TopLayer();
    // -1 marks a measure that belongs to no layer.
    const short layerID = layer ? short(layer->GetLayerID()) : -1;
    double sx, sy;
    PixelSizeOf(calibration, &sx, &sy);
    auto roi = std::make_unique<CROIMeasure>(areaList->GetNextMeasure(), layerID, UnitCode(), record, sx, sy);
    // Without a layer or a region there are no pixels to look at, and the measure keeps what its
    // constructor made of the record.
    if (layer && record->region) {
        CROIStats stats(record->region, layer, calibration);
        if (options & kMeasureStatistics)
            CalcStats(stats, options);
        else
            roi->SetFlags(roi->GetFlags() | kNoIntensityStats);
        // Intensities and perimeter must both be calculated before TakeStatistics hands the
        // results to the measure.
        if (options & kMeasurePerimeter)
            stats.CalcPerimeter(diagonal);
        roi->TakeStatistics(stats);
        if (!(options & kNoCentreOfGravity))
            roi->CalcCOG();
    }
    // Tested only now because the statistics have supplied the area by this point. An area equal
    // to minArea is kept; a smaller one is freed with roi and never reaches the list.
    if (roi->GetAreaRec().area < minArea)
        return nullptr;
    CROIMeasure* made = roi.get();
    AppendArea(roi.release());
    return made;
}

// Measures each object of the chosen binary layers and returns the number of measures added over
// all of them, not the number of objects found. Stopping through the progress window keeps the
// measures made so far and counts them.
long CAdvMeasureDirector::MeasureObjects(unsigned char allSelected, long finderFlags, double minArea)
{
    gMeasurements->ReadPrivatePrefs();
    gMeasurements->ReadPanelPrefs();
    const UInt32 options = gMeasurements->GetPrivatePrefs().measureOptions;
    const Boolean diagonal = gMeasurements->GetPanelPrefs().diagonalPerimeter;
    const std::vector<CLayer*> layers = LayersToMeasure(allSelected, kSelectedBinaryLayers);
    // The guards are undone in reverse order however the function is left, exceptions included:
    // the block size is restored first, and only then does the table follow the finished list
    // again.
    const AreaTableDetached detached(GetTable(2));
    const ListGrowingFast growing(*areaList);
    const CBetterString message = ObjectText(kObjectsMessage);
    std::unique_ptr<CProgress> progress;
    // No progress window appears under automation, so progress stays null and each use below tests
    // it. Such a run cannot be stopped by the user.
    if (!gMeasurements->IsAutomating()) {
        progress = std::make_unique<CProgress>(100, CBetterString(gRB, kProgressTitle), 1, kProgressDelay);
        CBetterString text = message;
        // Appends the digit 0, so that the message starts out with a count of zero.
        text += 0L;
        progress->SetMessage(text);
    }
    SetBeachBallCursor();
    ScopeGuard cursor([] { StopCursorAnimation(); });
    const CBetterString nameBase = ObjectText(kObjectName);
    long total = 0;
    Boolean stopped = false;
    const long count = long(layers.size());
    for (long k = 0; k < count && !stopped; ++k) {
        // Held while the finder works through the layer, since the finder goes on reading the
        // image from one object to the next.
        CLayerLocker lock(layers[size_t(k)], false);
        CBetterObjectFinder finder(layers[size_t(k)]->GetImage());
        finder.SetFlags(finderFlags);
        // Numbers start again at 1 on each layer. They advance only when a measure was made, so
        // objects below minArea leave no gaps.
        UInt32 objectNumber = 1;
        CRegion object;
        while (!stopped && finder.FindObject(&object)) {
            const AreaMeasureRecord record = RecordOf(object);
            if (CROIMeasure* measure = MakeArea(&record, minArea, layers[size_t(k)], options, diagonal)) {
                CBetterString name = nameBase;
                name += long(objectNumber);
                measure->SetName(name);
                measure->SetCreationNumber(objectNumber);
                ++objectNumber;
                ++total;
                // The message changes for 1 to 9 and then for 10, 20, 30 and so on, so that
                // drawing it does not slow down a long run.
                if (progress && (total <= 9 || total % 10 == 0)) {
                    CBetterString text = message;
                    text += total;
                    progress->SetMessage(text);
                }
            }
            // Each layer gets an equal share of the 100 steps. In the third of four layers (k is
            // 2) with the finder at 60, this gives 200 / 4 + 60 / 4 = 65.
            if (progress && !progress->Update(k * 100 / count + finder.PercentDone() / count))
                stopped = true;
        }
    }
    if (progress) {
        CBetterString text = message;
        text += total;
        progress->SetMessage(text);
    }
    return total;
}

// Makes the measure of one mask region on one layer but leaves adding it to the caller. stored is
// shared by the calls for all layers and is written to, as it carries the perimeter from one layer
// to the next. With handOver, the measure takes that region over; without it, the caller goes on
// owning the region.
std::unique_ptr<CROIMeasure> CAdvMeasureDirector::MaskMeasure(AreaMeasureRecord& stored, CROIStats& stats,
    CLayer* layer, UInt32 options, Boolean diagonal, toolbox::OwnedRegion* handOver)
{
    // The perimeter depends on the region's outline and not on the layer's pixels, so only the
    // first layer that needs it pays for it. Later calls find a number here and skip the
    // calculation.
    if (std::isnan(stored.perimeter) && (options & kMeasurePerimeter)) {
        stats.CalcPerimeter(diagonal);
        stored.perimeter = float(stats.GetPerimeter());
    }
    AreaMeasureRecord record = stored;
    // The constructor is given no region, because the measure receives the original handle just
    // below.
    if (handOver)
        record.region = nullptr;
    double sx, sy;
    PixelSizeOf(calibration, &sx, &sy);
    auto roi = std::make_unique<CROIMeasure>(
        areaList->GetNextMeasure(), short(layer->GetLayerID()), UnitCode(), &record, sx, sy);
    // The handle moves without being copied, so stored.region still names a live region for as
    // long as roi exists. From here on the measure owns it and the entry in the caller's vector is
    // empty.
    if (handOver)
        roi->GetAreaRec().region = handOver->release();
    // Must come before TakeStatistics, as stats is new for each layer and has calculated a
    // perimeter only if this was the first. If no perimeter was asked for, the value is still NaN.
    stats.UsePerimeter(stored.perimeter);
    roi->TakeStatistics(stats);
    // Values not computed are none, not data.
    if (!(options & kMeasureStatistics))
        roi->SetFlags(roi->GetFlags() | kNoIntensityStats);
    if (!(options & kNoCentreOfGravity)) {
        Point centre;
        // The centre already held by the statistics is preferred; only when they have none does
        // the measure work it out itself.
        if (stats.GetCentreOfGravity(&centre))
            roi->SetCentreOfGravity(centre);
        else
            roi->CalcCOG();
    }
    return roi;
}

// Works in two passes: it collects all the mask's objects first, then measures each of them on
// each layer. The result is the number of objects found in the mask, however many layers they were
// measured on and whatever minArea left out.
long CAdvMeasureDirector::MeasureMaskObjects(CLayer* mask, unsigned char allSelected, long finderFlags, double minArea)
{
    if (!mask)
        Failure(memFullErr, 0);
    gMeasurements->ReadPrivatePrefs();
    gMeasurements->ReadPanelPrefs();
    const UInt32 options = gMeasurements->GetPrivatePrefs().measureOptions;
    const Boolean diagonal = gMeasurements->GetPanelPrefs().diagonalPerimeter;
    // Covers the whole function, since the finder reads the mask's image during the first pass.
    CLayerLocker maskLock(mask, false);
    CBetterObjectFinder finder(mask->GetImage());
    finder.SetFlags(finderFlags);
    const CBetterString nameBase = ObjectText(kMaskObjectName);
    CBetterString maskName;
    mask->GetLayerName(maskName);
    const CBetterString nameEnd = MaskNameEnd(ObjectText(kMaskNamePiece), maskName);
    // Each measure's name, base, number and end, is built in one buffer kept over the objects.
    std::string name(nameBase.View());
    const AreaTableDetached detached(GetTable(2));
    const ListGrowingFast growing(*areaList);
    SetBeachBallCursor();
    ScopeGuard cursor([] { StopCursorAnimation(); });
    if (!GetLayerManager())
        Failure(memFullErr, 0);
    const std::vector<CLayer*> layers = LayersToMeasure(allSelected, kCritEverySelectedLayer);
    // Checked before the search, so that a mask of the wrong size fails before any measure is
    // added.
    CheckMaskSize(mask, layers);
    std::unique_ptr<CProgress> progress;
    if (!gMeasurements->IsAutomating()) {
        // The scale has 200 steps: finding the objects fills the first 100 and measuring them the
        // second.
        progress = std::make_unique<CProgress>(200, CBetterString(gRB, kProgressTitle), 1, kProgressDelay);
        progress->SetMessage(ObjectText(kFindingMessage));
    }
    // The objects are found once for all layers, and each one's perimeter worked out once.
    std::vector<toolbox::OwnedRegion> regions;
    std::vector<AreaMeasureRecord> records;
    Boolean stopped = false;
    while (!stopped) {
        // Each object needs a region of its own, as all of them are kept for the second pass. If
        // the finder has no more objects, the unused region is disposed of on leaving the loop.
        toolbox::OwnedRegion object(NewRgn());
        FailIfNull(object.get());
        if (!finder.FindObject(object.get()))
            break;
        regions.push_back(std::move(object));
        // The two vectors run in step: records[n].region is the handle owned by regions[n]. When
        // regions grows, only the owners move and the handles stay the same, so the records remain
        // valid.
        records.push_back(RecordOf(regions.back().get()));
        // Stopping here skips the measuring pass altogether, because its loops test stopped before
        // their first round.
        if (progress && !progress->Update(finder.PercentDone()))
            stopped = true;
    }
    const long found = long(records.size());
    const long total = found * long(layers.size());
    long done = 0;
    for (size_t k = 0; k < layers.size() && !stopped; ++k) {
        CLayer* layer = layers[k];
        if (progress)
            progress->SetMessage(LayerMessage(layer));
        // Held over all the objects, so that each one's statistics find the layer ready.
        CLayerLocker layerLock(layer, false);
        // The last layer's measures take the objects' regions over.
        const bool last = k + 1 == layers.size();
        // Counted per layer, and only for objects that pass minArea there, so each layer's names
        // are numbered without gaps.
        UInt32 objectNumber = 1;
        for (size_t n = 0; n < records.size() && !stopped; ++n) {
            AreaMeasureRecord& stored = records[n];
            CROIStats stats(stored.region, layer, calibration);
            if (options & kMeasureStatistics)
                CalcStats(stats, options);
            // Written as "not below" so that an area equal to minArea is kept, as in MakeArea. An
            // object rejected on the last layer keeps its region in regions, which disposes of it
            // at the end.
            if (!(stats.GetArea() < minArea)) {
                std::unique_ptr<CROIMeasure> roi
                    = MaskMeasure(stored, stats, layer, options, diagonal, last ? &regions[n] : nullptr);
                NumberName(name, nameBase.length(), objectNumber, nameEnd);
                roi->SetNameText(name);
                roi->SetCreationNumber(objectNumber);
                AppendArea(roi.release());
                ++objectNumber;
            }
            ++done;
            // With 50 objects on 2 layers total is 100, so after 25 measurements the bar stands at
            // 100 + 25 * 100 / 100 = 125. Rejected objects count in done as well, otherwise the
            // bar would not reach its end.
            if (progress && !progress->Update(100 + done * 100 / std::max(total, 1L)))
                stopped = true;
        }
    }
    return found;
}

// Treats all the set bits of a layer as one region, so each layer yields one measure at most, and
// a layer without bits yields none. Returns the number of measures made.
long CAdvMeasureDirector::MeasureField(bool allSelected)
{
    const std::vector<CLayer*> layers = LayersToMeasure(allSelected, kSelectedBinaryLayers);
    CProgress progress(100, CBetterString(gRB, kProgressTitle), 1, kProgressDelay);
    const CBetterString name = ObjectText(kFieldName);
    const AreaTableDetached detached(GetTable(2));
    long count = 0;
    const long layerCount = long(layers.size());
    for (long k = 1; k <= layerCount; ++k) {
        CLayer* layer = layers[size_t(k - 1)];
        progress.SetMessage(LayerMessage(layer));
        CRegion field;
        {
            CLayerLocker lock(layer, false);
            layer->GetImage()->GetBitsRgn(field);
        }
        if (!field.Empty()) {
            const AreaMeasureRecord record = RecordOf(field);
            if (CROIMeasure* measure = AddROIMeasure(&record, 0, layer)) {
                measure->SetName(name);
                measure->SetCreationNumber(1);
                ++count;
            }
        }
        // k starts at 1, so the last layer brings the bar to 100. Stopping takes effect after the
        // current layer, and its measure stays in the list.
        if (!progress.Update(k * 100 / layerCount))
            break;
    }
    return count;
}

// Measures the same region, all the mask's set bits, on each chosen layer. No minimum area
// applies, so the result is the number of layers reached before the end or a stop.
long CAdvMeasureDirector::MeasureFieldUsingMask(CLayer* mask, bool allSelected)
{
    if (!mask)
        quorvex_assertion_failed("inMaskLayer", __FILE__, __LINE__);
    if (!GetLayerManager())
        quorvex_assertion_failed("theLM", __FILE__, __LINE__);
    gMeasurements->ReadPrivatePrefs();
    gMeasurements->ReadPanelPrefs();
    const UInt32 options = gMeasurements->GetPrivatePrefs().measureOptions;
    const std::vector<CLayer*> layers = LayersToMeasure(allSelected, kCritEverySelectedLayer);
    CheckMaskSize(mask, layers);
    CProgress progress(100, CBetterString(gRB, kProgressTitle), 1, kProgressDelay);
    CBetterString maskName;
    mask->GetLayerName(maskName);
    const CBetterString name = MaskName(ObjectText(kFieldName), ObjectText(kMaskNamePiece), maskName);
    CRegion field;
    {
        CLayerLocker lock(mask, false);
        mask->GetImage()->GetBitsRgn(field);
    }
    // An empty mask gives 0, which DoMeasureFieldAgain reports with an alert.
    if (field.Empty())
        return 0;
    const AreaTableDetached detached(GetTable(2));
    // Not const, because MaskMeasure stores the perimeter here on the first layer for the others
    // to reuse. field owns the region until the function returns, so no hand-over is asked for
    // below.
    AreaMeasureRecord stored = RecordOf(field);
    long count = 0;
    const long layerCount = long(layers.size());
    for (long n = 1; n <= layerCount; ++n) {
        CLayer* layer = layers[size_t(n - 1)];
        progress.SetMessage(LayerMessage(layer));
        CROIStats stats(field, layer, calibration);
        if (options & kMeasureStatistics)
            CalcStats(stats, options);
        std::unique_ptr<CROIMeasure> roi
            = MaskMeasure(stored, stats, layer, options, gMeasurements->GetPanelPrefs().diagonalPerimeter);
        roi->SetName(name);
        roi->SetCreationNumber(1);
        AppendArea(roi.release());
        ++count;
        if (!progress.Update(n * 100 / layerCount))
            break;
    }
    return count;
}

// Tells whether the given settings can be carried out on the layers as they are now. With a mask,
// that layer must still exist and be binary, while the layers it measures may be of any kind.
// Without one, the measured layers must themselves be binary: the top layer, or at least one
// selected layer.
Boolean CAdvMeasureDirector::IsMeasurePossible(bool useMask, bool allSelected, long maskLayerID)
{
    CLayerManager* layers = GetLayerManager();
    if (!layers)
        return false;
    if (useMask) {
        CLayer* mask = layers->FindLayer(maskLayerID);
        if (!mask || !layers->LayerMatches(mask, kBinaryLayers))
            return false;
        return !allSelected || layers->CountLayers(kCritEverySelectedLayer) > 0;
    }
    if (!allSelected)
        return layers->LayerMatches(layers->GetTopLayer(), kBinaryLayers);
    return layers->CountLayers(kSelectedBinaryLayers) > 0;
}

// ---- Measuring again ------------------------------------------------------------------------------------

Boolean CAdvMeasureDirector::GetMeasureAgainField()
{
    Handle stored = GetPrefResource(kMeasureSignature, short(gRB + kMeasureAgainPref), kUserPrefLevel);
    if (!stored)
        return false;
    // The size is tested before the four bytes are read, so a record that is too short counts as
    // false, just like a missing one.
    const Boolean field = GetHandleSize(stored) >= 4 && toolbox::LoadBE32(*stored) != 0;
    DisposeHandle(stored);
    return field;
}

void CAdvMeasureDirector::SetMeasureAgainField(bool field)
{
    Handle record = NewHandle(4);
    FailIfNull(record);
    // Kept big-endian whatever the machine: 1 means measure the field again, 0 means the objects.
    toolbox::StoreBE32(*record, field ? 1 : 0);
    // Once stored, the handle belongs to the preferences; only after a failure is it still ours to
    // dispose of.
    if (UpdateOrAddPrefResource(kMeasureSignature, short(gRB + kMeasureAgainPref), record, kUserPrefLevel) != noErr)
        DisposeHandle(record);
}

TFieldMeasureSettings CAdvMeasureDirector::GetFieldSettings()
{
    Handle stored = GetPrefResource(kMeasureSignature, short(gRB + kFieldSettingsPref), kUserPrefLevel);
    // With nothing stored yet, the default settings are used.
    if (!stored)
        return TFieldMeasureSettings();
    const TFieldMeasureSettings settings
        = TFieldMeasureSettings::Read(reinterpret_cast<const UInt8*>(*stored), GetHandleSize(stored));
    DisposeHandle(stored);
    return settings;
}

void CAdvMeasureDirector::SetFieldSettings(const TFieldMeasureSettings& settings)
{
    Handle record = HandleOfRecord(settings.Stored());
    if (UpdateOrAddPrefResource(kMeasureSignature, short(gRB + kFieldSettingsPref), record, kUserPrefLevel) != noErr)
        DisposeHandle(record);
}

void CAdvMeasureDirector::DoMeasureAgain()
{
    if (GetMeasureAgainField())
        DoMeasureFieldAgain();
    else
        DoMeasureObjectsAgain();
}

void CAdvMeasureDirector::DoMeasureObjectsAgain()
{
    gMeasurements->ReadPrivatePrefs();
    const TMeasurePrivatePrefs prefs = gMeasurements->GetPrivatePrefs();
    const bool useMask = prefs.objectMeasureFlags & kObjectsFromMask;
    const bool allSelected = prefs.objectMeasureFlags & kAllSelectedLayers;
    // The stored settings may no longer fit, for instance when the mask layer is gone. If there is
    // a binary layer at all, the dialog is offered instead, and its OK leads back here through
    // DoMeasureAgain. The round ends when the settings fit, the dialog is cancelled or no binary
    // layer is left.
    if (!IsMeasurePossible(useMask, allSelected, prefs.maskLayerID)) {
        if (HasBinaryLayer())
            DoMeasureObjects();
        else
            StdAlert(short(gRB + kObjectTexts), kNothingToMeasureText);
        return;
    }
    short made;
    if (useMask) {
        CLayer* mask = GetLayerManager()->FindLayer(prefs.maskLayerID);
        if (!mask)
            Failure(memFullErr, 0);
        made = MeasureMaskObjects(mask, allSelected, long(prefs.objectFinderFlags), prefs.minObjectArea);
    } else {
        made = MeasureObjects(allSelected, long(prefs.objectFinderFlags), prefs.minObjectArea);
    }
    if (made == 0)
        StdAlert(short(gRB + kObjectTexts), kNoObjectsText);
}

void CAdvMeasureDirector::DoMeasureFieldAgain()
{
    bool useMask, allSelected;
    long maskID;
    {
        // The dialog, never shown, applies its rules to the stored settings.
        CPlugLoader own(gMeasurements);
        MMeasureFieldDlg settings(short(gRB + kFieldDialog), this);
        // The values are copied out because the dialog and its loader are gone after this block,
        // before any measuring or other dialog starts.
        useMask = settings.GetUsingMask();
        allSelected = settings.GetMeasureSelectedLayers();
        maskID = settings.GetMaskLayerID();
    }
    // Falls back on the dialog as DoMeasureObjectsAgain does, here through DoMeasureField.
    if (!IsMeasurePossible(useMask, allSelected, maskID)) {
        if (HasBinaryLayer())
            DoMeasureField();
        else
            StdAlert(short(gRB + kObjectTexts), kNothingToMeasureText);
        return;
    }
    long made;
    if (useMask) {
        CLayer* mask = GetLayerManager()->FindLayer(maskID);
        if (!mask)
            quorvex_assertion_failed("maskLayer", __FILE__, __LINE__);
        made = MeasureFieldUsingMask(mask, allSelected);
    } else {
        made = MeasureField(allSelected);
    }
    if (made == 0)
        StdAlert(short(gRB + kObjectTexts), kNoFieldText);
}

// Returns true only if the dialog was closed with OK. The loader is created before the dialog and
// so is destroyed after it, covering the dialog's whole life. The template is defined here and
// used only by the two methods below.
template <class Dialog> Boolean CAdvMeasureDirector::RunSettingsDialog(short dialog)
{
    CPlugLoader own(gMeasurements);
    Dialog settings(short(gRB + dialog), this);
    return settings.DoModalDialog(kOKCommand) == kOKCommand;
}

void CAdvMeasureDirector::DoMeasureObjects()
{
    if (!RunSettingsDialog<CMeasureObjectsDlg>(kObjectsDialog))
        return;
    // Must be set before DoMeasureAgain, which reads this flag to choose between objects and
    // field. After a cancel it keeps its old value, so "measure again" still repeats the last
    // kind.
    SetMeasureAgainField(false);
    DoMeasureAgain();
}

void CAdvMeasureDirector::DoMeasureField()
{
    if (!RunSettingsDialog<MMeasureFieldDlg>(kFieldDialog))
        return;
    SetMeasureAgainField(true);
    DoMeasureAgain();
}

// ---- Menus and commands ---------------------------------------------------------------------------------

void CAdvMeasureDirector::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    CMeasureDirector::ProviderChanged(provider, reason, info);
}

void CAdvMeasureDirector::DoCommand(long command)
{
    // The module's commands are numbered from gRB in the low 16 bits. With gRB at 1000, a low word
    // of 1003 gives n = 3; UpdateMenus adds gRB back when it names the same commands.
    const long n = (command & 0xFFFF) - gRB;
    switch (n) {
    case kCustomColumnsCommand:
        DoCustomMeasures();
        return;
    case kMeasureObjectsCommand:
        DoMeasureObjects();
        return;
    case kMeasureAgainCommand:
        DoMeasureAgain();
        return;
    case kHideShowColumnsCommand:
        DoHideShowColumns();
        return;
    case kMeasureOptionsCommand:
        DoPerfOptions();
        return;
    case kExcludeWhiteCommand:
    case kExcludeBlackCommand: {
        gMeasurements->ReadPrivatePrefs();
        TMeasurePrivatePrefs prefs = gMeasurements->GetPrivatePrefs();
        // Flips the one flag that belongs to the chosen command.
        prefs.measureOptions ^= n == kExcludeWhiteCommand ? kExcludeWhite : kExcludeBlack;
        // The joint flag is dropped so that from now on the two single flags alone decide what
        // CalcStats leaves out.
        prefs.measureOptions &= ~UInt32(kExcludeBlackAndWhite);
        gMeasurements->SetPrivatePrefs(&prefs);
        return;
    }
    case kMeasureFieldCommand:
        DoMeasureField();
        return;
    default:
        break;
    }
    CMeasureDirector::DoCommand(command);
}

void CAdvMeasureDirector::UpdateMenus()
{
    // The inherited method goes first, and the commands of this class are enabled on top of its
    // result.
    CMeasureDirector::UpdateMenus();
    if (!gBartender)
        return;
    if (HasBinaryLayer())
        for (long n : { kMeasureFieldCommand, kMeasureObjectsCommand, kMeasureAgainCommand })
            gBartender->EnableCmd(gRB + n);
    for (long n : { kCustomColumnsCommand, kMeasureOptionsCommand, kExcludeBlackCommand, kExcludeWhiteCommand })
        gBartender->EnableCmd(gRB + n);
    // It acts on the current table: without one it would do nothing.
    if (currentTable)
        gBartender->EnableCmd(gRB + kHideShowColumnsCommand);
    const UInt32 options = gMeasurements->GetPrivatePrefs().measureOptions;
    gBartender->CheckMarkCmd(gRB + kExcludeWhiteCommand, (options & (kExcludeWhite | kExcludeBlackAndWhite)) != 0);
    gBartender->CheckMarkCmd(gRB + kExcludeBlackCommand, (options & (kExcludeBlack | kExcludeBlackAndWhite)) != 0);
}

void CAdvMeasureDirector::DoCustomMeasures()
{
    // Kind 3 is also the choice when there is no current table or it is neither of the other two.
    // Kind 2 is the area table that the measuring methods detach.
    short kind = 3;
    if (currentTable && currentTable == GetTable(1))
        kind = 1;
    else if (currentTable && currentTable == GetTable(2))
        kind = 2;
    CMeasureList* list = GetListByTable(kind);
    CColDefList* columns = gMeasurements->GetColumns(kind);
    if (!list || !columns)
        return;
    {
        // The block ends the dialog and its loader before the table is redrawn.
        CPlugLoader own(gMeasurements);
        CCustomMeasureDlg dialog(short(gRB + kCustomColumnsDialog), this, columns, list);
        dialog.DoModalDialog(kOKCommand);
    }
    // Redrawn whatever the dialog returned, as its result is not looked at.
    if (CMeasureTable* table = GetTable(kind))
        table->Refresh();
}

void CAdvMeasureDirector::DoHideShowColumns()
{
    if (!currentTable)
        return;
    CPlugLoader own(gMeasurements);
    CViewColumnsDlg dialog(short(gRB + kViewColumnsDialog), this, currentTable);
    dialog.DoModalDialog(kOKCommand);
}

void CAdvMeasureDirector::DoPerfOptions()
{
    CPlugLoader own(gMeasurements);
    CQuorvexDLOGDirector dialog(
        short(gRB + kOptionsDialog), this, gMeasurements->GetPlugIn(), gMeasurements->GetClassRegistry());
    gMeasurements->ReadPrivatePrefs();
    TMeasurePrivatePrefs prefs = gMeasurements->GetPrivatePrefs();
    dialog.SetControlValue(kPerimeterItem, (prefs.measureOptions & kMeasurePerimeter) ? 1 : 0);
    dialog.SetControlValue(kStatisticsItem, (prefs.measureOptions & kMeasureStatistics) ? 1 : 0);
    // This box is the reverse of its flag: the option bit says "no centre", the box says "centre",
    // so a clear bit shows as checked. The same reversal is needed when the box is read back
    // below.
    dialog.SetControlValue(kCentreItem, (prefs.measureOptions & kNoCentreOfGravity) ? 0 : 1);
    if (dialog.DoModalDialog(kOKCommand) != kOKCommand)
        return;
    // The three bits are cleared first and then set from the boxes, so the other options, such as
    // the exclusion of black or white, keep their values. Cancelling returns before this and
    // changes nothing.
    prefs.measureOptions &= ~UInt32(kMeasurePerimeter | kMeasureStatistics | kNoCentreOfGravity);
    if (dialog.GetControlValue(kPerimeterItem))
        prefs.measureOptions |= kMeasurePerimeter;
    if (dialog.GetControlValue(kStatisticsItem))
        prefs.measureOptions |= kMeasureStatistics;
    if (!dialog.GetControlValue(kCentreItem))
        prefs.measureOptions |= kNoCentreOfGravity;
    gMeasurements->SetPrivatePrefs(&prefs);
}
