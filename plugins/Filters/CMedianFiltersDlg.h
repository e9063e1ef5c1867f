#pragma once

// The median filter's dialog: the user types the window's width and height (3 to 21) and watches a preview
// computed on a background thread, then filters the current layer (with undo) or the selected layers, inside
// the selection when asked. The sizes typed are kept in record 'MDSS' gRB (width, height, 16-bit big-endian),
// written when the dialog closes, however it closes.

#include "CFiltersDlgDirector.h"
#include "CMedianFilter.h"
#include "CMedianFilterThread.h"

class CProgressBarPane;
class CValidatedText;

class CMedianFiltersDlg : public CFiltersDlgDirector {
public:
    enum : short { kWidthItem = 3, kHeightItem = 4, kPreviewPaneItem = 10, kSwitcherItem = 11, kProgressItem = 12 };
    enum : short { kOKCommand = 100 };
    static constexpr OSType kSizeRecord = 'MDSS';

    CMedianFiltersDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* document);
    ~CMedianFiltersDlg() override;

    // Stops the preview and starts it afresh on a new copy of the layer.
    void DoPreview();
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void Dawdle(SInt32* maxSleep) override;
    void DoCommand(long command) override;

    CMedianFilter& GetFilter() { return filter; }
    CMedianFilterThread& GetThread() { return thread; }
    CValidatedText* GetWidthField() const { return widthField; }
    CValidatedText* GetHeightField() const { return heightField; }

protected:
    void DoLayer(CLayer* layer) override;

private:
    void SizeTyped(CValidatedText* field);
    void SizeLeft(CValidatedText* field);
    // The fields' values, cut to integers, become the filter's window.
    void TakeSizes();
    void ReadSizes();
    void WriteSizes() noexcept;

    CMedianFilter filter;
    CMedianFilterThread thread;
    CValidatedText* widthField = nullptr;
    CValidatedText* heightField = nullptr;
    CProgressBarPane* progressBar = nullptr;
    std::unique_ptr<CRegion> previewRegion;
};
