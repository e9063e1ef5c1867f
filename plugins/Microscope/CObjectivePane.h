#pragma once

// The small picture of the objective turret: the current place and its two neighbours, each with its lens barrel
// or an empty thread, the barrels banded in the objectives' colour code.

#include "views/CPane.h"

class CObjectivePane : public CPane {
public:
    enum : short { kFirstTurretIcon = 80, kLensPicture = 1 };

    CObjectivePane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);

    // In the order previous, current, next.
    virtual void SetColours(const RGBColor& previous, const RGBColor& current, const RGBColor& next);
    virtual void SetLenses(unsigned char previous, unsigned char current, unsigned char next);
    // The turret picture of the lens flags.
    virtual short GetCICNID();

    void Draw(const Rect* area) override;

    const RGBColor& GetColour(int which) const { return itsColours[which]; }
    bool HasLens(int which) const { return itsLenses[which]; }

private:
    RGBColor itsColours[3] = { { 0xFFFF, 0, 0 }, { 0, 0xFFFF, 0 }, { 0, 0, 0xFFFF } };
    bool itsLenses[3] = { true, true, true };
};
