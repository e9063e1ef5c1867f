#pragma once

// The modal dialog that changes the brightness, contrast and red, green and blue levels of 16- and 32-bit colour
// layers: sliders for the five settings, a preview of the top layer with the settings applied, the three channel
// histograms of the preview, a reset and an automatic white balance. OK changes the current layer (undoably) or
// every selected layer; nothing in the document changes before. The settings can be kept in saved settings sets.

#include "controls/CQuorvexDLOGDirector.h"
#include "imageops/CChannelHistogramPane.h"
#include "imageops/CColourBalancer.h"

#include <array>
#include <memory>

class CBenchMainDocument;
class CGWorld;
class CGWorldPreviewPane;
class CGWorldPreviewViewSwitcher;
class CLayer;
class CLayerManager;
class CSettingSaverUI;

enum : short { kColourBalanceDialogID = 544 };

enum : short {
    kBalanceTopLayerItem = 3,
    kBalanceSelectedLayersItem = 4,
    kBalanceResetItem = 5,
    kBalanceWhiteItem = 6,
    kBalancePreviewItem = 7,
    kBalancePreviewModeItem = 8,
    kBalanceGreenHistogramItem = 9,
    kBalanceBlueHistogramItem = 10,
    kBalanceSettingsItem = 12,
    kBalanceContrastItem = 24,
    kBalanceBrightnessItem = 25,
    kBalanceRedItem = 26,
    kBalanceGreenItem = 27,
    kBalanceBlueItem = 28,
    kBalanceRedHistogramItem = 30
};

// A slider moved: the preview follows.
enum : long { kCmdBalanceReset = 1054, kCmdWhiteBalance = 1056, kCmdBalanceSlider = 1059 };

// The settings sets of the dialog are kept under this signature.
enum : OSType { kBalanceSettingsSignature = 'CBal' };

// A layer that is neither 16- nor 32-bit colour.
enum : OSErr { kErrNotDirectColour = 1004 };

enum : short { kBalanceTaskName = 15, kBalanceProgressList = 156 };

class CColourBalanceDialog : public CQuorvexDLOGDirector {
public:
    // Fails with -108 without a top layer or an image on it.
    CColourBalanceDialog(CBenchMainDocument* document, short dialogID);
    ~CColourBalanceDialog() override;
    CColourBalanceDialog(const CColourBalanceDialog&) = delete;
    CColourBalanceDialog& operator=(const CColourBalanceDialog&) = delete;

    void DoCommand(long command) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    // Brightness and channel levels on a square-law scale between -255 and 255 about the middle position.
    long SliderToValue(long slider) const;
    long ValueToSlider(long value) const;
    // Contrast 0 to 1 below the middle, 1 to 3 above it.
    double SliderToContrast(long slider) const;
    long ContrastToSlider(double contrast) const;

    // The settings record: brightness, contrast (IEEE double), red, green and blue offsets, eight spare words;
    // big-endian. Saving first reads the sliders; loading sets the sliders and the preview.
    void SaveSettingsToHandle(Handle data);
    // -50 for a record too short to hold the settings; the settings are then as they were.
    void LoadSettingsFromHandle(Handle data);

    void UpdatePreview();
    void DoWhiteBalance();
    void Reset();
    // The settings on one layer (locked for writing); 1004 for a layer that is not 16- or 32-bit colour.
    void ProcessOneLayer(CLayer* layer);

    const CColourBalancer& GetBalancer() const { return balancer; }
    // The top layer's image with the settings applied, as the preview shows it.
    CGWorld* GetProcessedPreview() const { return processed.get(); }
    // The count of each value of a channel (0 red, 1 green, 2 blue) in the processed preview.
    const CChannelHistogramPane::Counts& GetHistogram(int channel) const { return histograms[size_t(channel)]; }
    CSettingSaverUI* GetSettingsPane() const { return settingsPane; }

private:
    void MakePanes();
    void SettingsToDialog();
    void DialogToSettings();
    void CountHistograms();
    // The settings changed: the preview follows and the settings pane may store them.
    void SettingsChanged();

    CBenchMainDocument* itsDocument;
    CLayerManager* layerManager;
    CColourBalancer balancer;
    long sliderRange = 0;
    long middle = 0;
    std::unique_ptr<CGWorld> processed;
    std::array<CChannelHistogramPane::Counts, 3> histograms {};
    CGWorldPreviewPane* preview = nullptr;
    CGWorldPreviewViewSwitcher* switcher = nullptr;
    std::array<CChannelHistogramPane*, 3> histogramPanes {};
    CSettingSaverUI* settingsPane = nullptr;
};
