#pragma once

// The rate display of the slide show's palette: seconds per layer as "5s" or "1/200s", black on the LCD grey.

#include "toolbox/base/FixMath.h"
#include "views/CPane.h"

#include <string>

class CRateTextPane : public CPane {
public:
    CRateTextPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl);

    void SetRate(long newRate);
    long GetRate() const { return rate; }
    // Whole seconds from one second on, else "1/" and the nearest whole denominator.
    static std::string RateText(Fixed rate);

    void Draw(const Rect* area) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

private:
    long rate = 0x10000;
};
