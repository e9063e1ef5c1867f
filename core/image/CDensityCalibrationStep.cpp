/*
 * Maps an input value to a calibrated one, either by a formula in x or by sample points that are
 * joined by straight lines or fitted with a polynomial. The setters keep the samples sorted and
 * the coefficients in step with them, but only mark the output range as stale; the range is
 * computed by a scan over the inputs when it is next asked for. The formula's tokens refer to this
 * step's own variable x, so copying a step tokenises the text again. Records are read into a
 * separate step and assigned only when complete, which leaves the target as it was if reading
 * fails.
 */
#include "image/CDensityCalibrationStep.h"

#include "foundation/CEvaluator.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CHandleStream.h"
#include "foundation/CVariableList.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/StreamMakers.h"
#include "image/CPolynomialCurveFitter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr char kStepMagic[4] = { 'D', 'C', 'S', 't' };
// Degree, offset, formula flag, five range doubles, ratio flag, point count.
constexpr long kFixedFieldsSize = 4 + 8 + 1 + 5 * 8 + 1 + 4;
// Two doubles, x and y.
constexpr long kPointSize = 16;
// No layer holds more distinct pixel values than this (16 bits), so no step of its calibration sees more inputs:
// a range scan looks at no more values than that, spread over the whole range, whatever interval is stored.
constexpr long kMostScanValues = 1L << 16;

[[noreturn]] void FailStepLoad()
{
    Failure(kErrDensityStepLoad, 0);
}

// Called before reading or allocating, so that a short or damaged record ends as a load failure.
// The count is a long long, so sums and products made from stored 32-bit numbers do not overflow
// before the comparison.
void RequireBytes(const CStream& stream, long long count)
{
    if (count < 0 || count > stream.Remaining())
        FailStepLoad();
}

// Each text as length, characters and a zero byte; a text without its zero is no record.
void PutText(CStream& stream, const CBetterString& text)
{
    stream.PutLong(SInt32(text.length()));
    stream.PutRaw(static_cast<const char*>(text), text.length() + 1);
}

CBetterString GetText(CStream& stream)
{
    RequireBytes(stream, 4);
    // Read as unsigned: a stored -1 becomes 4294967295 and is refused by the next check instead of
    // passing as a negative length.
    long long length = UInt32(stream.GetLong());
    RequireBytes(stream, length + 1);
    std::string bytes(size_t(length) + 1, '\0');
    stream.GetRaw(bytes.data(), long(length) + 1);
    if (bytes.back() != '\0')
        FailStepLoad();
    return CBetterString(bytes.c_str());
}

bool IsFinite(double value)
{
    return std::isfinite(value);
}

// Visits minX, minX + interval, ... up to maxX while visit answers true. An interval too small for the range is
// widened to spread kMostScanValues values from minX to maxX, both ends included.
template <class Visit> void ScanInputRange(double minX, double maxX, double interval, Visit visit)
{
    // Written as a negation so that a NaN interval lands here too.
    if (!(interval > 0) || !IsFinite(interval) || !IsFinite(maxX - minX)) {
        // Without a usable interval only the two ends are looked at.
        if (minX <= maxX && visit(minX) && maxX != minX)
            visit(maxX);
        return;
    }
    // The limit is 65535 intervals, which is 65536 values. From 0 to 1 with interval 0.000001
    // there would be a million intervals, so the interval becomes 1/65535; from 0 to 65535 with
    // interval 1 the widened interval is again 1.
    const bool widened = (maxX - minX) / interval >= double(kMostScanValues - 1);
    if (widened)
        interval = (maxX - minX) / double(kMostScanValues - 1);
    double x = minX;
    for (long count = 0; x <= maxX && count < kMostScanValues; x += interval, ++count)
        if (!visit(x))
            return;
    // Adding the widened interval over and over collects rounding errors, so x can step past maxX
    // before maxX was visited. Here x - interval is the last value visited; when it falls short,
    // the upper end is visited separately.
    if (widened && x - interval < maxX)
        visit(maxX);
}

} // namespace

// The evaluator must exist before SetFunctionStr, which clears it for an empty text.
CDensityCalibrationStep::CDensityCalibrationStep()
{
    InitialiseEvaluator();
    SetFunctionStr(CBetterString());
}

CDensityCalibrationStep::CDensityCalibrationStep(const CDensityCalibrationStep& other)
{
    InitialiseEvaluator();
    *this = other;
}

CDensityCalibrationStep::~CDensityCalibrationStep()
{
    // The tokens refer to "x": the evaluator goes first.
    evaluator.reset();
    if (varList)
        varList->DisposeItemsSafely();
}

// The old evaluator goes before the variables its tokens refer to, and the new list and its x are
// made before the evaluator that is built on them.
void CDensityCalibrationStep::InitialiseEvaluator()
{
    evaluator.reset();
    if (varList)
        varList->DisposeItemsSafely();
    varList = std::make_unique<CVariableList>();
    xVariable = new CFloatVariable(CBetterString("x"), varList.get(), kVarOwnedByDocument, 0.0);
    evaluator = std::make_unique<CEvaluator>(varList.get());
}

CDensityCalibrationStep& CDensityCalibrationStep::operator=(const CDensityCalibrationStep& other)
{
    if (this == &other)
        return *this;
    outputUnits = other.outputUnits;
    offset = other.offset;
    notes = other.notes;
    minX = other.minX;
    maxX = other.maxX;
    minY = other.minY;
    maxY = other.maxY;
    // Copied along with minY and maxY, so a range already computed for the other step needs no new
    // scan here.
    yRangeCurrent = other.yRangeCurrent;
    xInterval = other.xInterval;
    samples = other.samples;
    ratioCalibration = other.ratioCalibration;
    functionStr = other.functionStr;
    // The tokens are made anew from the text, because those of the other step refer to its own x.
    if (functionStr.length() > 0)
        evaluator->Tokenise(functionStr);
    else
        evaluator->Clear();
    formulaValid = other.formulaValid;
    formulaOn = other.formulaOn;
    degree = other.degree;
    coefficients = other.coefficients;
    return *this;
}

// Compares the texts, the degree and what the active mode maps with: the formula text, or the
// offset and the samples. Ranges, interval and ratio flag are not compared, so steps that differ
// only in these count as equal.
bool CDensityCalibrationStep::operator==(const CDensityCalibrationStep& other) const
{
    if (degree != other.degree || bool(formulaOn) != bool(other.formulaOn))
        return false;
    if (formulaOn) {
        if (functionStr != other.functionStr)
            return false;
    } else {
        auto samePoint = [](const CDoublePoint& a, const CDoublePoint& b) { return a.x == b.x && a.y == b.y; };
        if (offset != other.offset
            || !std::equal(samples.begin(), samples.end(), other.samples.begin(), other.samples.end(), samePoint))
            return false;
    }
    return notes == other.notes && outputUnits == other.outputUnits;
}

double CDensityCalibrationStep::GetMappedValueFor(double x) const
{
    return formulaOn ? MapFormula(x) : MapSamples(x);
}

// Puts the input into the shared variable x and evaluates the tokens. This changes state although
// the method is const, so two threads must not map through the same step at once. The offset is
// not applied to formulas.
double CDensityCalibrationStep::MapFormula(double x) const
{
    if (!formulaValid)
        return x;
    *xVariable = x;
    CVariable* result = nullptr;
    short status = evaluator->Evaluate(result);
    // Stays NaN when the evaluation fails or yields no result, so callers can tell that from a
    // mapped number.
    double value = std::numeric_limits<double>::quiet_NaN();
    if (status == 0 && result)
        value = result->GetAsDouble();
    // The result may belong to a variable list, so it is deleted only when the evaluator leaves it
    // to the caller.
    if (result && result->GetOwner() == kVarOwnedByCaller)
        delete result;
    return value;
}

// Without samples the value passes unchanged. Degree 0 and up evaluates the fitted polynomial;
// degree -1 joins neighbouring points by lines and holds the end values outside them. The offset
// is added to the result in both cases. The line search relies on the ascending order that
// MakeListValid sets up.
double CDensityCalibrationStep::MapSamples(double x) const
{
    if (samples.empty())
        return x;
    if (degree >= 0) {
        if (coefficients.empty())
            return x;
        double sum = 0;
        double power = 1;
        // Coefficients run from the constant term upwards: 1, 2, 3 at x = 2 give 1 + 4 + 12 = 17.
        for (double c : coefficients) {
            sum += c * power;
            power *= x;
        }
        return sum + offset;
    }
    if (degree != -1)
        return std::numeric_limits<double>::quiet_NaN();
    const CDoublePoint& first = samples.front();
    const CDoublePoint& last = samples.back();
    if (x <= first.x)
        return first.y + offset;
    if (x >= last.x)
        return last.y + offset;
    for (size_t i = 1; i < samples.size(); ++i) {
        const CDoublePoint& p = samples[i];
        // An exact hit returns here, so at the division below q.x < x < p.x holds and points with
        // equal x never give a zero divisor. Of several inner points with the same x, the first
        // one counts.
        if (p.x == x)
            return p.y + offset;
        if (p.x > x) {
            const CDoublePoint& q = samples[i - 1];
            double slope = (p.y - q.y) / (p.x - q.x);
            // The line through both points: with (0, 0) and (100, 2), x = 25 gives 25 * 0.02 + 2 -
            // 100 * 0.02 = 0.5, plus the offset.
            return x * slope + p.y - p.x * slope + offset;
        }
    }
    // Only a NaN input gets here.
    return x;
}

void CDensityCalibrationStep::SetDegree(int newDegree)
{
    degree = newDegree;
    QX_ASSERT(newDegree >= -1);
    if (degree >= 0)
        UpdateCoefficients();
    else
        coefficients.clear();
    CalculateYRange();
}

void CDensityCalibrationStep::SetFormulaOn(Boolean on)
{
    formulaOn = on;
    CalculateYRange();
}

void CDensityCalibrationStep::SetOffset(double value)
{
    // A NaN offset would turn each value mapped from samples into NaN, so it becomes 0.
    offset = std::isnan(value) ? 0.0 : value;
    CalculateYRange();
}

void CDensityCalibrationStep::SetSampleList(const CDoublePointList& points)
{
    samples = points;
    // Cleaning and sorting come before the fit, which works on the stored list.
    MakeListValid();
    UpdateCoefficients();
    // With the formula on, the samples have no part in the mapping, so a computed range stays
    // good.
    if (!formulaOn)
        CalculateYRange();
}

void CDensityCalibrationStep::SetXRange(double low, double high, double interval)
{
    minX = low;
    maxX = high;
    xInterval = interval;
    CalculateYRange();
}

void CDensityCalibrationStep::SetXRangeFromYRange(const CDensityCalibrationStep* aStep)
{
    QX_ASSERT(aStep != NULL);
    aStep->EnsureYRange();
    // Scales the interval so that the output range is cut into as many parts as the input range
    // was: inputs 0 to 255 by 1 with outputs 0 to 2.55 give 1 * 2.55 / 255 = 0.01.
    double interval = aStep->xInterval * (aStep->maxY - aStep->minY) / (aStep->maxX - aStep->minX);
    SetXRange(aStep->minY, aStep->maxY, interval);
}

double CDensityCalibrationStep::GetMinY() const
{
    EnsureYRange();
    return minY;
}

double CDensityCalibrationStep::GetMaxY() const
{
    EnsureYRange();
    return maxY;
}

Boolean CDensityCalibrationStep::RangeIsOK() const
{
    EnsureYRange();
    // A NaN in any of these makes its comparison false, so the range is refused.
    return maxX > minX && maxY > minY && xInterval > 0;
}

Boolean CDensityCalibrationStep::IsValid() const
{
    return formulaOn ? formulaValid : !samples.empty();
}

// Returns whether the text could be tokenised. A refused text leaves functionStr as it was; an
// empty one is accepted but makes the formula invalid.
Boolean CDensityCalibrationStep::SetFunctionStr(const CBetterString& text)
{
    Boolean wasOn = formulaOn;
    // Switched on for the time being, so that GetMappedValueFor goes through the formula even
    // while samples are in use; the former mode is put back below.
    formulaOn = true;
    Boolean taken = true;
    if (text.length() == 0) {
        functionStr = CBetterString();
        formulaValid = false;
        evaluator->Clear();
    } else if (evaluator->Tokenise(text) == 0) {
        functionStr = text;
        formulaValid = true;
    } else {
        taken = false;
        // The evaluator was last given the refused text, so the former one is tokenised again to
        // match functionStr.
        formulaValid = functionStr.length() > 0 && evaluator->Tokenise(functionStr) == 0;
        if (formulaValid)
            formulaValid = !std::isnan(GetMappedValueFor(0)) && !std::isnan(GetMappedValueFor(100));
    }
    formulaOn = wasOn;
    if (wasOn)
        CalculateYRange();
    return taken;
}

bool CDensityCalibrationStep::CanMap() const
{
    return formulaOn ? bool(formulaValid) : !samples.empty();
}
// Computes nothing: it marks the range as stale, and EnsureYRange does the work when the range is
// next needed. Several setters in a row thus cost one scan at most.
void CDensityCalibrationStep::CalculateYRange()
{
    yRangeCurrent = false;
}

void CDensityCalibrationStep::EnsureYRange() const
{
    if (yRangeCurrent)
        return;
    ComputeYRange();
    yRangeCurrent = true;
}

void CDensityCalibrationStep::ComputeYRange() const
{
    // A step that cannot map returns its input, so its output range is its input range.
    if (!CanMap()) {
        minY = minX;
        maxY = maxX;
        return;
    }
    minY = maxY = GetMappedValueFor(minX);
    // A constant would give minY equal to maxY, which RangeIsOK refuses, so a band is put around
    // it: 3 gives 2 to 4, -3 gives -4 to -2, and 0 gives -0.5 to 0.5.
    if (CurrentFunctionIsConstant()) {
        double v = minY;
        if (v != 0) {
            minY = v - std::fabs(v) / 3;
            maxY = v + std::fabs(v) / 3;
        } else {
            minY = -0.5;
            maxY = 0.5;
        }
        return;
    }
    // An infinite value at minX (1/x at 0) is no bound: the first finite value replaces it.
    auto widen = [this](double y) {
        if (!IsFinite(minY) || y < minY)
            minY = y;
        if (!IsFinite(maxY) || y > maxY)
            maxY = y;
    };
    ScanInputRange(minX, maxX, xInterval, [&](double x) {
        double y = GetMappedValueFor(x);
        // NaN and infinite results, as from a logarithm or a division at some inputs, are left
        // out, and the scan goes on.
        if (IsFinite(y))
            widen(y);
        return true;
    });
    if (!formulaOn)
        for (const CDoublePoint& point : samples)
            if (point.x >= minX && point.x <= maxX)
                widen(point.y);
}

// Leaves the list empty when no polynomial is in use. Otherwise it holds degree + 1 values, lowest
// power first, as MapSamples expects.
void CDensityCalibrationStep::UpdateCoefficients()
{
    coefficients.clear();
    if (formulaOn || degree < 0 || samples.empty())
        return;
    coefficients.assign(size_t(degree) + 1, 0.0);
    // Equal y values need no fit: the constant term takes the value and the higher terms stay 0.
    if (degree == 0 || YValuesAreTheSame(samples)) {
        coefficients[0] = samples.front().y;
        return;
    }
    CPolynomialCurveFitter fitter(degree, &samples);
    const double* fitted = fitter.GetCoefficients();
    // Copied out while the fitter still exists, since only a pointer to the values is returned.
    std::copy(fitted, fitted + degree + 1, coefficients.begin());
}

void CDensityCalibrationStep::MakeListValid()
{
    // NaN goes first because it has no place in the order by x. The sort is stable, so points with
    // the same x keep the order in which they were given.
    std::erase_if(samples, [](const CDoublePoint& p) { return std::isnan(p.x) || std::isnan(p.y); });
    std::stable_sort(samples.begin(), samples.end(), [](const CDoublePoint& a, const CDoublePoint& b) { return a.x < b.x; });
}

Boolean CDensityCalibrationStep::CurrentFunctionIsConstant() const
{
    return formulaOn ? IsConstantFormula() : YValuesAreTheSame(samples);
}

// Looks for an input whose result differs from that at minX and stops at the first one. NaN equals
// nothing, so a formula that yields it at a scanned input does not count as constant.
Boolean CDensityCalibrationStep::IsConstantFormula() const
{
    if (!formulaValid)
        return false;
    double y0 = GetMappedValueFor(minX);
    bool constant = true;
    ScanInputRange(minX, maxX, xInterval, [&](double x) {
        constant = GetMappedValueFor(x) == y0;
        return constant;
    });
    return constant;
}

Boolean CDensityCalibrationStep::YValuesAreTheSame(const CDoublePointList& points)
{
    if (points.empty())
        return true;
    double first = points.front().y;
    return std::all_of(points.begin(), points.end(), [first](const CDoublePoint& p) { return p.y == first; });
}

// The order and sizes of the fields must match ReadFrom and kFixedFieldsSize. The range is brought
// up to date first, because minY and maxY are part of the record.
void CDensityCalibrationStep::SaveTo(CStream& stream) const
{
    EnsureYRange();
    stream.PutRaw(kStepMagic, sizeof kStepMagic);
    stream.PutLong(degree);
    stream.PutDouble(offset);
    stream.PutChar(formulaOn ? 1 : 0);
    for (double value : { minX, maxX, minY, maxY, xInterval })
        stream.PutDouble(value);
    stream.PutChar(ratioCalibration ? 1 : 0);
    stream.PutLong(SInt32(samples.size()));
    for (const CDoublePoint& point : samples) {
        stream.PutDouble(point.x);
        stream.PutDouble(point.y);
    }
    PutText(stream, notes);
    PutText(stream, outputUnits);
    PutText(stream, functionStr);
}

void CDensityCalibrationStep::LoadFrom(CStream& stream)
{
    CDensityCalibrationStep read;
    read.ReadFrom(stream);
    *this = read;
}

void CDensityCalibrationStep::ReadFrom(CStream& stream)
{
    // Keeps SetSampleList below from fitting a curve before the stored degree is known.
    SetDegree(-1);
    RequireBytes(stream, sizeof kStepMagic);
    char magic[sizeof kStepMagic];
    stream.GetRaw(magic, sizeof magic);
    if (!std::equal(magic, magic + sizeof magic, kStepMagic))
        FailStepLoad();
    RequireBytes(stream, kFixedFieldsSize);
    SInt32 storedDegree = stream.GetLong();
    if (storedDegree < -1 || storedDegree > kMostDensityStepDegree)
        FailStepLoad();
    double storedOffset = stream.GetDouble();
    offset = std::isnan(storedOffset) ? 0.0 : storedOffset;
    // Set before the samples and the degree, since UpdateCoefficients fits nothing while the
    // formula is on.
    formulaOn = stream.GetChar() != 0;
    minX = stream.GetDouble();
    maxX = stream.GetDouble();
    // The stored output range is read to keep the place in the record; the setters below mark it
    // as stale, so it is computed again from the step itself.
    minY = stream.GetDouble();
    maxY = stream.GetDouble();
    xInterval = stream.GetDouble();
    ratioCalibration = stream.GetChar() != 0;
    SInt32 count = stream.GetLong();
    if (count < 0)
        FailStepLoad();
    // Refuses a count that the rest of the stream cannot hold before memory is taken for the
    // points. The product is made in 64 bits: 200000000 points need 3200000000 bytes, more than a
    // signed 32-bit number holds.
    RequireBytes(stream, (long long)count * kPointSize);
    CDoublePointList points(size_t(count), CDoublePoint {});
    for (CDoublePoint& point : points) {
        point.x = stream.GetDouble();
        point.y = stream.GetDouble();
    }
    notes = GetText(stream);
    outputUnits = GetText(stream);
    CBetterString formula = GetText(stream);
    // The samples go in first, sorted and without NaN, so that SetDegree then fits once over the
    // final list.
    SetSampleList(points);
    SetDegree(storedDegree);
    // A formula that cannot be tokenised does not fail the load: the step is left with an empty
    // text and an invalid formula.
    SetFunctionStr(formula);
}

void CDensityCalibrationStep::SaveTo(Handle h) const
{
    FailIfNull(h);
    std::unique_ptr<CHandleStream> stream(NewBetterOutputHandleStream(h));
    SaveTo(*stream);
    stream->Close();
}

// Goes through the stream version, so a bad record leaves this step unchanged.
void CDensityCalibrationStep::LoadFrom(Handle h)
{
    FailIfNull(h);
    std::unique_ptr<CHandleStream> stream(NewBetterInputHandleStream(h));
    LoadFrom(*stream);
    stream->Close();
}
