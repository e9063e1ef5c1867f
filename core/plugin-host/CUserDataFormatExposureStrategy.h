#pragma once

#include "plugin-host/CUserDataFormatStrategy.h"

// An exposure in milliseconds: "250 ms", "1.500 s", or "001:02:03.004" from a minute on; text that is no number is
// shown as it is.
class CUserDataFormatExposureStrategy : public CUserDataFormatStrategy {
public:
    using CUserDataFormatStrategy::CUserDataFormatStrategy;

    CBetterString GetDisplayString(const CBetterString& value) override;
    virtual void BuildString(CBetterString& text);
    // The parts of a time, each zero-padded: hours to 3 digits, minutes and seconds to 2, milliseconds to 3.
    virtual void MillSecondsToString(long ms, char* hours, char* minutes, char* seconds, char* milliseconds);
    virtual CBetterString AddZeros(const CBetterString& text, short width);

private:
    double lastExposure = 0;
};
