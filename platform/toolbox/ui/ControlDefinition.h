#pragma once

// How one kind of control looks and answers the mouse. The Control Manager keeps the values and does
// the tracking; a definition draws into the current port (the owning window's) and names parts.

#include "toolbox/ui/Controls.h"

#include <memory>
#include <string>

class ControlDefinition {
public:
    virtual ~ControlDefinition() = default;

    // The definition for a procID, null for one we do not have.
    static std::unique_ptr<ControlDefinition> ForProcID(SInt16 procID);

    // Called once the record is filled in by NewControl (pop-up buttons take their menu here).
    virtual void Initialize(ControlRef control) const;
    virtual void Dispose(ControlRef control) const;
    virtual void Draw(ControlRef control) const = 0;
    // The part under the point (local), for a visible and active control.
    virtual ControlPartCode TestPart(ControlRef control, Point where) const = 0;
    // The value when the indicator grabbed at value startValue has been dragged by (dh, dv); definitions
    // without an indicator keep startValue.
    virtual SInt32 DraggedValue(ControlRef control, SInt32 startValue, int dh, int dv) const;
    // Whether dragging the indicator moves the value (and calls the action procedure) at once.
    virtual bool LiveIndicator() const;
    // Definitions that track a click in a way of their own (pop-up buttons) answer true and the part.
    virtual bool Track(ControlRef control, Point start, ControlPartCode* part) const;
    // Whether the control can hold others.
    virtual bool Embeds() const;
    // Whether the value is kept within minimum ... maximum; bevel buttons use the two for their behaviour and
    // content instead.
    virtual bool ClampsValue() const;
    // The text kept by 'text' (the title for most controls).
    virtual bool HasText() const;
    // The size of a data tag the Control Manager keeps for this definition as plain bytes (zeros until set), or
    // -1 for a tag it has not.
    virtual Size KeptDataSize(ControlDataTag tag) const;
};

namespace toolbox {

// Drawing helpers the definitions share.
bool PointInRect(Point pt, const Rect& r);
Rect InsetBy(const Rect& r, int dh, int dv);
// The title centred vertically in r, from left (or centred when centred is true), in the current port.
void DrawControlText(const std::string& text, const Rect& r, bool centred);

} // namespace toolbox
