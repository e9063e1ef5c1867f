#pragma once

// The density slicing dialog: value ranges for the current layer of the front image document in RGB or HSI mode
// (grey values for deep-grey layers), typed, dragged on range sliders or taken from the selection, a preview
// that tints the pixels inside the ranges as the sliders move, the tint, and settings kept in the preferences
// and in settings files. Its command 100 makes a 1-bit marker layer of the current layer or of every selected
// layer and ends the dialog.

#include "CSliceScale.h"

#include "controls/CQuorvexDLOGDirector.h"

#include <memory>
#include <vector>

class CBenchMainDocument;
class CDSPreview;
class CGWorldSlicer;
class CLayer;
class CPane;
class MFileSpec;
class CRangeSliderPane;
class CStream;

// Dialog items.
enum : short {
    kPreviewItem = 7,
    kPreviewSizeItem = 8,
    kOverlayItem = 9,
    kCurrentLayerItem = 10,
    kSelectedLayersItem = 11,
    kModeItem = 12,
    kFirstLabelItem = 13,
    kFirstMinItem = 14,
    kFirstSliderItem = 15,
    kFirstMaxItem = 16,
    kFirstScaleItem = 17,
    kSecondLabelItem = 18,
    kSecondMinItem = 19,
    kSecondSliderItem = 20,
    kSecondMaxItem = 21,
    kSecondScaleItem = 22,
    kThirdLabelItem = 23,
    kThirdMinItem = 24,
    kThirdSliderItem = 25,
    kThirdMaxItem = 26,
    kThirdScaleItem = 27,
    kGrabItem = 28,
    kTintItem = 29,
    kInfoItem = 30
};

class CDensitySliceDlg : public CQuorvexDLOGDirector {
public:
    // The settings record: the slicer's 32 bytes and the overlay check box.
    enum : long { kRecordSize = 33 };

    // document: the image document whose current layer is sliced.
    CDensitySliceDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* document);
    // Stores the settings, also after cancel.
    ~CDensitySliceDlg() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;

    virtual void DoSlice();
    virtual void DoGrabFromROI();
    virtual void SliceLayer(CLayer* source);
    virtual void UpdateText();
    virtual void UpdateFields(bool redraw);
    virtual void UpdateSliders();
    virtual void SetTintFromSlicer();
    virtual void UpdateInfoText();
    virtual void SetFieldLimits();
    virtual void DoSaveSettings();
    virtual void DoLoadSettings();
    virtual void SaveSettingsToPrefs();
    virtual void LoadSettingsFromPrefs();
    // Reads a whole record of 32 or 33 bytes; any other size fails (the settings file's error) before anything
    // changes.
    virtual void LoadSettingsFrom(CStream& stream);
    virtual void SaveSettingsTo(CStream& stream);
    virtual void RedrawPane(CPane* pane);

    // The settings record as SaveSettingsTo writes it.
    std::vector<UInt8> SettingsBytes();
    // The settings file's bytes: written whole through a safe save, read whole before they are used.
    void WriteSettingsFile(const MFileSpec& file);
    void ReadSettingsFile(const MFileSpec& file);

    CGWorldSlicer* GetSlicer() const { return slicer.get(); }
    CDSPreview* GetPreview() const;
    CRangeSliderPane* GetSlider(short channel) const { return sliders[channel]; }
    const CSliceScale& Scale() const { return scale; }
    CLayer* GetLayer() const { return layer; }

private:
    // The bounds of channel 0-2 in the current mode, and their setter.
    UInt16 Bound(short channel, bool maximum) const;
    void SetChannel(short channel, UInt16 minimum, UInt16 maximum);
    void SetBound(short channel, bool maximum, UInt16 value);
    void RangeDragged(CCollaborator* slider, long packed);
    void FieldEdited(CCollaborator* field);
    void ModeChosen(short item);
    void PreviewSizeChosen(short item);
    void ShowPreviewMode(short mode);
    // The views brought up to date after the slicer changed.
    void RefreshViews();
    void RefreshPreview();
    // The selected layers sliced one by one with a progress dialog; the count of those of another bit depth.
    long SliceSelectedLayers();

    CLayer* layer = nullptr;
    CBenchMainDocument* document = nullptr;
    std::unique_ptr<CGWorldSlicer> slicer;
    CRangeSliderPane* sliders[3] = {};
    short labelledMode = 0;
    // Set while the dialog writes the fields, whose own broadcasts then change nothing.
    bool writingFields = false;
    CSliceScale scale;
};
