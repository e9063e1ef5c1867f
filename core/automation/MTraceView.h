#pragma once

#include "foundation/CBetterString.h"

// The automation runner's trace view, as tasks and parameter lists see it: one operation that takes a problem
// report. The runner provides the object (task-data callback selector kTaskCallbackTraceView).
class MTraceView {
public:
    virtual ~MTraceView() = default;
    // message: an evaluator status or kParamOutputClaimed; severity: kTraceSeverityError or kTraceSeverityWarning.
    virtual void ReportProblem(short message, short severity, const CBetterString& first, const CBetterString& second,
        long reserved1, long reserved2)
        = 0;
};
