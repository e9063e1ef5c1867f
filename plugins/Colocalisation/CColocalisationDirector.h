#pragma once

// The colocalisation window of one image document: for the document's two selected layers, a merged colour
// preview, the scatter histogram with its colour bars and threshold handles, and three texts of statistics.
// Buttons recompute the analysis and put the pixels selected on the histogram into the document as a mask
// layer; Copy puts the preview, the graph or the statistics on the clipboard. One director per document, made
// with it and living as long as it; closing the window only hides it.

#include "CColocalisationTool.h"

#include "foundation/CBetterString.h"
#include "views/CDirector.h"

#include <array>
#include <memory>

class CBenchMainDocument;
class CBevelButton;
class CColocalisationGraphPane;
class CColourPickerPane;
class CGWorld;
class CGWorldPreviewPane;
class CLayer;
class CLayerManager;
class CPane;
class CStaticText;

enum : long { kUpdateCommandOffset = 2, kOverlayCommandOffset = 3 };

class CColocalisationDirector : public CDirector {
public:
    explicit CColocalisationDirector(CBenchMainDocument* document);
    ~CColocalisationDirector() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;
    Boolean Quit() override;
    void CloseWind(CWindow* window) override;

    virtual void SetupDirector();
    virtual void MakeWindow();
    virtual void SetupWinTitle();
    virtual void RegisterWindow();
    virtual void SaveDefaultWindowState();
    virtual void RestoreDefaultWindowState();
    virtual void CalcWindowMinMax();

    virtual void UpdateColocalisation();
    virtual void UpdateThresholds();
    virtual void UpdateButtonStates();
    virtual void UpdateGopherState();
    virtual void UpdateImageStats();
    virtual void UpdateROIStats();
    virtual void UpdateOtherStats();
    virtual void UpdatePreview();
    virtual void MakeOverlay();
    virtual void DoCopy();

    CColocalisationTool& GetTool() { return tool; }
    CColocalisationGraphPane* GetGraphPane() const { return graphPane; }
    CGWorldPreviewPane* GetPreviewPane() const { return previewPane; }
    CPane* GetStatisticsFrame() const { return statisticsFrame; }
    bool IsUpdateEnabled() const;
    // The three texts as shown; Copy joins them under their headings.
    CBetterString GetStatisticsText(short n) const;
    CBetterString GetCopiedStatistics() const;

private:
    void MakeHeader(short width);
    void MakeStatistics(short width, short height);
    // The selected type-1 layers X (the first from the top) and Y (the next below it); null when absent.
    CLayer* XLayer() const;
    CLayer* YLayer(CLayer* x) const;
    void SetStatisticsText(short n, const CBetterString& text);
    CBetterString NeedsText() const;
    void PutOnClipboard(OSType type, Handle data);

    CBenchMainDocument* document;
    CBetterString windowTitle;
    bool registered = false;
    CLayerManager* layerManager = nullptr;
    CBevelButton* updateButton = nullptr;
    CBevelButton* overlayButton = nullptr;
    CColourPickerPane* overlayColour = nullptr;
    CGWorldPreviewPane* previewPane = nullptr;
    CColocalisationGraphPane* graphPane = nullptr;
    CPane* statisticsFrame = nullptr;
    CStaticText* headings[3] {};
    CStaticText* texts[3] {};
    std::array<CBetterString, 3> shownTexts;
    std::unique_ptr<CGWorld> previewImage;
    CColocalisationTool tool;
    CBetterString xLayerName;
    CBetterString yLayerName;
};
