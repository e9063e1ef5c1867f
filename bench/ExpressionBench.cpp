// Tokenising expressions and reading stored density calibrations, which every document with calibrated layers
// does when it opens.
//
// Tokenise: one 200 KB expression against ten of 20 KB holding the same terms (the "ratio" counter: our time over
// the reference's). A tokeniser linear in the text's length stays near 1; one that rescans the text for every
// token grows with the length, to about 10 here.
//
// DensityLoad: a calibration of 40 formula steps whose stored ranges are wide and whose intervals are tiny, read
// from its handle, against reading the same steps stored with the 8-bit input range 0..255 by 1. Reading stays
// well under a second whatever the steps hold: a range scan looks at a bounded number of values, so the ratio
// stays bounded (near 256, the values of 16 bits over those of 8) rather than following the stored interval.

#include "Alternating.h"

#include "foundation/CEvaluator.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CVariableList.h"
#include "image/CDensityCalibration.h"
#include "toolbox/storage/MacMemory.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string Terms(size_t length)
{
    std::string terms = "0";
    while (terms.size() < length)
        terms += " + (a*2 - b) / 7 - 1e0";
    return terms;
}

void BM_Tokenise200K(benchmark::State& state)
{
    CVariableList variables;
    new CFloatVariable(CBetterString("a"), &variables, kVarOwnedByDocument, 5);
    new CFloatVariable(CBetterString("b"), &variables, kVarOwnedByDocument, 3);
    const CBetterString whole(Terms(200000).c_str());
    const CBetterString tenth(Terms(20000).c_str());
    CEvaluator evaluator(&variables);
    TimeAgainst(
        state, [&] { benchmark::DoNotOptimize(evaluator.Tokenise(whole)); },
        [&] {
            for (int i = 0; i < 10; ++i)
                benchmark::DoNotOptimize(evaluator.Tokenise(tenth));
        });
    evaluator.Clear();
    variables.DisposeItemsSafely();
}
BENCHMARK(BM_Tokenise200K)->Unit(benchmark::kMillisecond);

Handle FortySteps(double maxX, double interval)
{
    CDensityCalibration calibration;
    for (int n = 0; n < 40; ++n) {
        CDensityCalibrationStep step;
        step.SetXRange(0, 255, 1);
        step.SetFormulaOn(true);
        step.SetFunctionStr(CBetterString("x*x/255 + 1"));
        calibration.push_back(step);
    }
    Handle stored = calibration.GetFullHandle();
    // The stored range as a damaged or hostile file may give it: minX 0, maxX, interval, at the step's offsets.
    CDensityCalibration wide;
    wide.LoadFromHandle(stored);
    for (CDensityCalibrationStep& step : wide)
        step.SetXRange(0, maxX, interval);
    DisposeHandle(stored);
    return wide.GetFullHandle();
}

void BM_DensityLoad40Steps(benchmark::State& state)
{
    Handle wide = FortySteps(1e9, 1e-3);
    Handle byte = FortySteps(255, 1);
    CDensityCalibration read;
    TimeAgainst(state, [&] { read.LoadFromHandle(wide); }, [&] { read.LoadFromHandle(byte); });
    DisposeHandle(wide);
    DisposeHandle(byte);
}
BENCHMARK(BM_DensityLoad40Steps)->Unit(benchmark::kMillisecond);

} // namespace
