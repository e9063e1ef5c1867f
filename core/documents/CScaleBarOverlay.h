#pragma once

// The scale bar of an image window, drawn over the panorama's image. The user drags the bar to another corner or
// drags its free end to change its length. Its settings travel with the document as a block and the last ones
// chosen become the preference for new windows.

#include "documents/CScaleBarDrawTool.h"
#include "image/COverlay.h"

class CLayerPanorama;

// A block of a document file as the file writer and reader pass it around.
struct LIFFBlockRecord {
    SInt16 tag;
    SInt16 subID;
    Handle data;
};

enum : SInt16 { kScaleBarBlockTag = 76 };
enum : long { kScaleBarBlockSize = 41, kScaleBarPrefSize = 14 };
enum : OSType { kScaleBarPrefType = 'SBar' };
enum : short { kScaleBarPrefID = 128, kScaleBarBodyCursor = 139, kScaleBarEndCursor = 501 };
enum : long { kOverlayClick = 'clkz', kOverlayCursor = 'curz' };

class CScaleBarOverlay : public COverlay {
public:
    // Hidden, bottom left, black, length written, unless the preferences say otherwise.
    explicit CScaleBarOverlay(CLayerPanorama* panorama);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void Draw(Rect* area) override;

    virtual void DrawInArea(Rect area);
    virtual void ShowHide();
    // Runs the options dialog for the panorama's document; true when it ended with OK.
    virtual Boolean DoScaleBarOptionsDialog();
    virtual void ScaleForZoom(Boolean scale);
    virtual void WriteScaleBarSettingsToLiff(LIFFBlockRecord* record);
    virtual void ReadScaleBarSettingsFromLiff(const LIFFBlockRecord* record);
    virtual void RestoreSettingsFromPrefs();
    virtual void SaveSettingsToPrefs();

    // The panorama's image frame within its aperture, in view coordinates.
    Rect GetExposedImageDestRect() const;
    // Tracks a press on the bar (view coordinates) until the button is released; false when it missed the bar.
    Boolean HandleClick(Point where);
    // Sets the cursor for the bar's part under the point; true when the point is on the bar.
    Boolean HandleMouseOver(Point where);

    CScaleBarDrawTool& GetTool() { return tool; }
    const CScaleBarDrawTool& GetTool() const { return tool; }

private:
    void MarkChanged();

    CScaleBarDrawTool tool;
};
