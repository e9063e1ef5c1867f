/*
 * Tracks which radio control in the pane is on by listening to the controls' change reports. A
 * report of value 1 makes its sender the station and turns the previous one off; a report of
 * destruction clears the pointer, which the pane does not own. SetStationID does the same from
 * code, and the station travels in streams as an object reference.
 */
#include "controls/CRadioGroupPane.h"

#include "controls/CRadioControl.h"
#include "foundation/CStream.h"

TCL_DEFINE_CLASS_INFO(CRadioGroupPane)

CRadioGroupPane::CRadioGroupPane()
    : station(nullptr)
{
}

CRadioGroupPane::CRadioGroupPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CRadioGroupPane()
{
    IRadioGroupPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing);
}

void CRadioGroupPane::IRadioGroupPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
{
    IPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing);
    SetWantsClicks(true);
    station = nullptr;
}

void CRadioGroupPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPane::IViewTemp(enclosure, supervisor, viewTemplate);
    SetWantsClicks(true);
    station = nullptr;
}

void CRadioGroupPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (auto* radio = dynamic_cast<CRadioControl*>(provider)) {
        if (reason == kControlValueChanged && info && *static_cast<short*>(info) == 1) {
            // The old station is turned off while it is still recorded; a report of that carries 0
            // and so fails the test for 1 above.
            if (station && station != radio)
                station->SetValue(0);
            station = radio;
        } else if (reason == kRadioControlGone && radio == station) {
            station = nullptr;
        }
    }
    CPane::ProviderChanged(provider, reason, info);
}

void CRadioGroupPane::SetStationID(long id)
{
    if (station && station->GetID() == id)
        return;
    if (CRadioControl* previous = station) {
        // Cleared first, so that a report made while previous turns off finds no station to act
        // on.
        station = nullptr;
        previous->SetValue(0);
    }
    auto* found = dynamic_cast<CControl*>(FindViewByID(id));
    if (found)
        found->SetValue(1);
    // A view of another kind is left as it is: only a radio control can be the station.
    station = dynamic_cast<CRadioControl*>(found);
}

long CRadioGroupPane::GetStationID()
{
    return station ? station->GetID() : 0;
}

void CRadioGroupPane::PutTo(CStream& stream)
{
    CPane::PutTo(stream);
    // With no station a null reference is written, so GetFrom has one to read in either case.
    stream.PutObjectReference(station ? StreamIdentity(station) : nullptr);
}

void CRadioGroupPane::GetFrom(CStream& stream)
{
    CPane::GetFrom(stream);
    GetObjectReference(stream, station);
}
