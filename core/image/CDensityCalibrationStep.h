#pragma once

// One step of a density calibration: maps an input value through sample points (piecewise-linear
// interpolation, or a least-squares polynomial of a chosen degree) or through a formula over the variable "x".
// A value type: vectors copy and destroy steps. The derived state (coefficients, output range, whether the
// formula is usable) follows the setters, so readers always see it current; the output range, which takes a
// scan of the input range, is worked out when it is first asked for, so that reading a stored calibration (every
// time a document opens) costs no scan.
//
// Stream record, big-endian: "DCSt", degree (int32), offset (double), formula flag (byte), minX, maxX, minY, maxY,
// xInterval (doubles), ratio flag (byte), point count n (int32), n points (x, y doubles), then notes, output
// units and formula text, each as length (uint32), the characters and a zero byte.

#include "foundation/CBetterString.h"
#include "image/CDoublePoint.h"
#include "toolbox/base/MacTypes.h"

#include <memory>
#include <vector>

class CEvaluator;
class CFloatVariable;
class CStream;
class CVariableList;

enum : short {
    kErrDensityStepLoad = 1027, // a step record that is not one, or does not fit its stream
    kMostDensityStepDegree = 32 // the highest polynomial degree a stored step may ask for
};

class CDensityCalibrationStep {
public:
    CDensityCalibrationStep();
    CDensityCalibrationStep(const CDensityCalibrationStep& other);
    CDensityCalibrationStep& operator=(const CDensityCalibrationStep& other);
    ~CDensityCalibrationStep();

    // Nothing orders steps: no step comes before another.
    bool operator<(const CDensityCalibrationStep&) const { return false; }
    // Same kind of mapping with the same formula text, or the same offset and the same samples; same notes and
    // units. Ranges, interval and the ratio flag are not compared.
    bool operator==(const CDensityCalibrationStep& other) const;

    double GetMappedValueFor(double x) const;

    int GetDegree() const { return degree; }
    // -1: interpolation through the samples; 0 or more: a polynomial of that degree. Anything else is an
    // assertion failure (the degree is stored all the same, nothing recomputed).
    void SetDegree(int newDegree);
    Boolean GetFormulaOn() const { return formulaOn; }
    void SetFormulaOn(Boolean on);
    double GetOffset() const { return offset; }
    // NaN is stored as 0.
    void SetOffset(double value);

    CDoublePointList* GetSampleListCopy() const { return new CDoublePointList(samples); }
    const CDoublePointList& GetSampleList() const { return samples; }
    // Keeps the points without NaN, sorted by x (equal x in their order).
    void SetSampleList(const CDoublePointList& points);
    long GetNumOfPoints() const { return long(samples.size()); }

    const CBetterString& GetOutputUnits() const { return outputUnits; }
    void SetOutputUnits(const CBetterString& units) { outputUnits = units; }
    void SetNotes(const CBetterString& text) { notes = text; }
    void GetNotes(CBetterString& text) const { text = notes; }
    const CBetterString& GetFunctionStr() const { return functionStr; }
    // False for text that does not tokenise: the step keeps its old formula.
    Boolean SetFunctionStr(const CBetterString& text);
    // Whether the formula text parses and, after a refused text, still gives numbers.
    Boolean HasValidFormula() const { return formulaValid; }
    CVariableList* GetVarList() const { return varList.get(); }
    void SetRatioCalibration(Boolean on) { ratioCalibration = on; }
    Boolean IsRatioCalibration() const { return ratioCalibration; }

    double GetMinX() const { return minX; }
    double GetMaxX() const { return maxX; }
    double GetMinY() const;
    double GetMaxY() const;
    double GetXInterval() const { return xInterval; }
    void SetXRange(double low, double high, double interval);
    // The input range of this step becomes the output range of previous, with as many intervals.
    void SetXRangeFromYRange(const CDensityCalibrationStep* previous);
    Boolean RangeIsOK() const;
    // degree + 1 coefficients c0..cd, or null.
    const double* GetCoefficients() const { return coefficients.empty() ? nullptr : coefficients.data(); }

    Boolean IsValid() const;
    // The output range is out of date: it is worked out again when next asked for.
    void CalculateYRange();
    void UpdateCoefficients();
    void MakeListValid();
    Boolean CurrentFunctionIsConstant() const;
    Boolean IsConstantFormula() const;
    void InitialiseEvaluator();

    // The record through a handle stream on h, as editors pass one step around.
    void LoadFrom(Handle h);
    void SaveTo(Handle h) const;
    // A record that is not one, or that claims more than the stream holds, fails 1027 and leaves the step as
    // it was.
    void LoadFrom(CStream& stream);
    void SaveTo(CStream& stream) const;

    static Boolean YValuesAreTheSame(const CDoublePointList& points);

private:
    void ReadFrom(CStream& stream);
    double MapSamples(double x) const;
    double MapFormula(double x) const;
    bool CanMap() const;
    void EnsureYRange() const;
    void ComputeYRange() const;

    int degree = -1;
    Boolean formulaOn = false;
    CDoublePointList samples;
    std::vector<double> coefficients;
    double offset = 0;
    CBetterString outputUnits;
    CBetterString functionStr;
    CBetterString notes;
    std::unique_ptr<CVariableList> varList;
    std::unique_ptr<CEvaluator> evaluator;
    CFloatVariable* xVariable = nullptr;
    Boolean formulaValid = false;
    double minX = 0;
    double maxX = 0;
    mutable double minY = 0;
    mutable double maxY = 0;
    mutable bool yRangeCurrent = true;
    double xInterval = 0;
    Boolean ratioCalibration = false;
};
