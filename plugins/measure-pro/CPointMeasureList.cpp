/*
 * Fills the point table's columns and derives speed and bearing between successive points of a
 * track. MeasureToVars looks up the previous point once and hands it to both calculations, which
 * answer NaN when there is none. Distances and angles use the calibrated positions; the time comes
 * from the layers' stamps. Tracks are not stored: FindPreviousPoint works out the predecessor
 * afresh from the counter and the layer order.
 */
#include "CPointMeasureList.h"

#include "CPointMeasure.h"

#include "documents/CBenchMainDocument.h"
#include "foundation/CTimeStamp.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTicksPerSecond = 60.0;
} // namespace

CPointMeasureList::CPointMeasureList(CBenchMainDocument* document, short resourceID, CColDefList* definitions)
    : CMeasureList(document, resourceID, definitions)
{
}

CPointMeasure* CPointMeasureList::FindPreviousPoint(const CPointMeasure* point) const
{
    CBenchMainDocument* document = GetImageDoc();
    CLayer* layer = point->FindLayer(document);
    if (!layer)
        return nullptr;
    CLayerManager* manager = document->GetLayerManager();
    const long position = manager->GetLayerPosition(layer);
    CPointMeasure* found = nullptr;
    long nearest = 0;
    for (long n = 1; n <= GetNumItems(); ++n) {
        auto* other = dynamic_cast<CPointMeasure*>(NthItem(n));
        if (!other || other == point || other->GetPointRec().counter != point->GetPointRec().counter)
            continue;
        CLayer* otherLayer = other->FindLayer(document);
        if (!otherLayer)
            break;
        // Positive when the other layer comes earlier; the point's own layer gives 0 and is passed
        // over. For a point at position 5 with others at 2, 4 and 6 the differences are 3, 1 and
        // -1, so the one at 4 wins. On a tie the earlier list entry stays, because the comparison
        // is strict.
        const long difference = position - manager->GetLayerPosition(otherLayer);
        if (difference > 0 && (!found || difference < nearest)) {
            found = other;
            nearest = difference;
        }
    }
    return found;
}

double CPointMeasureList::CalculateSpeed(const CPointMeasure* current, const CPointMeasure* previous) const
{
    if (!previous)
        return kNaN;
    CLayer* now = current->FindLayer(GetImageDoc());
    CLayer* before = previous->FindLayer(GetImageDoc());
    // A missing layer or time stamp leaves no time base, so the speed is unknown rather than zero.
    if (!now || !before || !now->GetTimeStamp() || !before->GetTimeStamp())
        return kNaN;
    const SInt32 elapsed = now->GetTimeStamp()->GetAbsTime() - before->GetTimeStamp()->GetAbsTime();
    const double distance
        = std::hypot(current->GetHLoc() - previous->GetHLoc(), current->GetVLoc() - previous->GetVLoc());
    // Ticks become seconds: 10 units in 30 ticks give 10 / 0.5 = 20 units per second.
    return distance / (elapsed / kTicksPerSecond);
}

double CPointMeasureList::CalculateAngle(const CPointMeasure* current, const CPointMeasure* previous) const
{
    if (!previous)
        return kNaN;
    // atan2 gives 0 for a step to the right and, with v growing downwards, -90 for one upwards;
    // adding 90 turns these into 90 and 0. An up-left diagonal gives -135 + 90 = -45, which the
    // step below wraps to 315.
    double bearing = std::atan2(current->GetVLoc() - previous->GetVLoc(), current->GetHLoc() - previous->GetHLoc())
            * 360.0 / (2 * std::numbers::pi)
        + 90.0;
    if (bearing < 0)
        bearing += 360.0;
    return bearing;
}

void CPointMeasureList::MeasureToVars(CMeasure* measure)
{
    auto* point = MeasureAs<CPointMeasure>(measure);
    if (!point)
        return;
    CBenchMainDocument* document = GetImageDoc();
    LoadNumber(1, [&] { return point->GetNumber(); });
    LoadText(2, [&](CBetterString& text) { text = point->GetName(); });
    LoadNumber(3, [&] { return point->GetPointRec().counter; });
    LoadNumber(4, [&] { return point->GetHLoc(); });
    LoadNumber(5, [&] { return point->GetVLoc(); });
    LoadText(6, [&](CBetterString& text) { point->GetUnits(text, document); });
    LoadText(7, [&](CBetterString& text) { point->GetLayerName(text, document); });
    LoadText(8, [&](CBetterString& text) { point->GetLayerTimestamp(text, document); });
    // The previous point of the track is a search through the list: made only when speed or direction is wanted.
    const CPointMeasure* previous = Wants(9) || Wants(10) ? FindPreviousPoint(point) : nullptr;
    LoadNumber(9, [&] { return CalculateSpeed(point, previous); });
    LoadNumber(10, [&] { return CalculateAngle(point, previous); });
    LoadNumber(11, [&] { return point->GetLayerTimestampInSeconds(document); });
}
