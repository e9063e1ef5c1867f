#pragma once

#include "documents/CBetterWindow.h"

class CPlugIn;

// A window of a plug-in module, made from a window resource of the plug-in. When its director is the plug-in's
// record, drawing, clicks, cursor tracking, activation and its best size are asked of the module by plug-in
// messages; under a director of the module's own it is a plain window whose panes do that work.
class CPlugInWindow : public CBetterWindow {
public:
    // The plug-in's resource file must be current. The window is brought to the front when visible; otherwise its
    // template says whether it shows.
    CPlugInWindow(short resID, Boolean visible, CDirector* owner);
    // Hides the window and takes it off its plug-in's window list.
    ~CPlugInWindow() override;

    void Activate() override;
    void Deactivate() override;
    void DispatchClick(EventRecord* event) override;
    void DispatchCursor(Point where, RgnHandle mouseRgn) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    // The module's data rectangle; (0, 0, 20000, 20000) when the module gives none.
    void BestDataSize(Rect* rect) override;
    // The module draws inside the window's update; a failure of its drawing is dropped so that the update ends.
    void Update() override;

    // The plug-in record that directs the window; null under a director of the module's own.
    CPlugIn* GetOwner() const { return itsOwner; }

private:
    // The module's answer.
    short SendClickRecord(short message, Point where, short modifiers, long when);

    CPlugIn* itsOwner;
};
