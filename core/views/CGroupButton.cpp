/*
 * Ties a button to its group enclosure and settles who turns off when another button turns on.
 * TellTurningOn goes up to the enclosure, which calls TurningOn on the members, and each decides
 * for itself from the station and kind of both buttons.
 */
#include "views/CGroupButton.h"

#include "foundation/CStream.h"
#include "foundation/FailureReporting.h"
#include "views/CGroupButtonEnclosure.h"
#include "views/CView.h"

CGroupButton::CGroupButton(short aStation)
    : station(aStation)
    , itsGroupEnclosure(nullptr)
{
}

CGroupButton::CGroupButton(CView* enclosure, short aStation)
    : station(aStation)
    , itsGroupEnclosure(nullptr)
{
    if (enclosure)
        IGroupButton(enclosure);
}

CGroupButton::~CGroupButton()
{
    // Keeps the enclosure from holding a dead pointer. An enclosure destroyed first has already
    // nulled this one.
    if (itsGroupEnclosure)
        itsGroupEnclosure->RemoveGroupButton(this);
}

void CGroupButton::IGroupButton(CView* enclosure)
{
    if (!itsGroupEnclosure) {
        // The search includes the starting view itself.
        for (CView* view = enclosure; view && !itsGroupEnclosure; view = view->GetEnclosure())
            itsGroupEnclosure = dynamic_cast<CGroupButtonEnclosure*>(view);
    }
    if (!itsGroupEnclosure)
        quorvex_assertion_failed("itsGroupEnclosure != NULL", __FILE__, __LINE__);
    itsGroupEnclosure->AddGroupButton(this);
}

void CGroupButton::SetGroupID(short aStation)
{
    station = aStation;
}

void CGroupButton::TurningOn(CGroupButton* which)
{
    if (which == this || station == 0 || which->station != station)
        return;
    // Two plain buttons of station 2 can both be on, but a radio button there clears them, and
    // either of them clears it.
    if (IsRadioButton() || which->IsRadioButton())
        TurnOff();
}

short CGroupButton::GetButtonValue()
{
    return 0;
}

void CGroupButton::SetButtonValue(short)
{
}

void CGroupButton::PutTo(CStream& stream)
{
    // Membership is not streamed, so a button read back still has to join through IGroupButton.
    stream << station;
}

void CGroupButton::GetFrom(CStream& stream)
{
    stream >> station;
}

void CGroupButton::TellTurningOn()
{
    if (station != 0 && itsGroupEnclosure)
        itsGroupEnclosure->TurningOn(this);
}

bool CGroupButton::IsRadioButton()
{
    return false;
}
