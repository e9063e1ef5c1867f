#pragma once

// A FRET tool for one calculator type (FRETCalculators.h). Per pixel: a FRET, acceptor or donor intensity at or
// below its threshold gives 0; otherwise the index x is mapped linearly or by its natural logarithm from the
// output range onto 0 .. 65535 (x at or below the minimum 0, at or above the maximum 65535). An x that is not a
// number (0/0, where negative thresholds let zero intensities through) gives 0.

#include "CBaseFRETTool.h"

template <typename Calculator> class CFRETTool : public CBaseFRETTool {
public:
    void ApplyTool(const CFRETInfo& info, const CGWorld& donor, const CGWorld& acceptor, const CGWorld& fret,
        CDeepGrayGWorld& output) override;
    std::pair<double, double> PreFlightAnalysis(
        const CFRETInfo& info, const CGWorld& donor, const CGWorld& acceptor, const CGWorld& fret) override;

    void ApplyTool8(const CFRETInfo& info, const CGWorld& donor, const CGWorld& acceptor, const CGWorld& fret,
        CDeepGrayGWorld& output);
    void ApplyTool16(const CFRETInfo& info, const CDeepGrayGWorld& donor, const CDeepGrayGWorld& acceptor,
        const CDeepGrayGWorld& fret, CDeepGrayGWorld& output);
    std::pair<double, double> PreFlightAnalysis8(
        const CFRETInfo& info, const CGWorld& donor, const CGWorld& acceptor, const CGWorld& fret);
    std::pair<double, double> PreFlightAnalysis16(const CFRETInfo& info, const CDeepGrayGWorld& donor,
        const CDeepGrayGWorld& acceptor, const CDeepGrayGWorld& fret);
};

struct CNetFRETCalculator;
struct CFRETNCalculator;
struct CNfretCalculator;
struct CnFIdonorCalculator;

extern template class CFRETTool<CNetFRETCalculator>;
extern template class CFRETTool<CFRETNCalculator>;
extern template class CFRETTool<CNfretCalculator>;
extern template class CFRETTool<CnFIdonorCalculator>;
