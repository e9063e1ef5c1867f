/*
 * Fits the base filter wheel to DM4000-class stands: which query counts the positions, and a probe
 * that needs both the count and a fitting model text.
 */
#include "CLeicaDM4000Filterwheel.h"

#include "LeicaLine.h"
#include "toolbox/events/Threads.h"

bool CLeicaDM4000Filterwheel::IsDM4000Class(const CBetterString& model)
{
    for (const char* name : { "DM4000", "DM4500", "DM5000", "DM6000" }) {
        if (model.Contains(name))
            return true;
    }
    return false;
}

long CLeicaDM4000Filterwheel::CountQuery() const
{
    return itsUnitBase == 82000 || itsUnitBase == 85000 ? itsUnitBase + 30 : itsUnitBase + 32;
}

bool CLeicaDM4000Filterwheel::CheckComms()
{
    try {
        UpdatePositionCount();
        return IsDM4000Class(leica::AskText(*this, leica::CommandText(70001)));
    } catch (const toolbox::ThreadDisposal&) {
        // A thread being disposed of says nothing about the turret, so this exception passes on.
        throw;
    } catch (...) {
        return false;
    }
}
