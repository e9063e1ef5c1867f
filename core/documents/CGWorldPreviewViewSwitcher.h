#pragma once

#include "controls/CBetterPopupPane.h"

class CGWorldPreviewPane;

// The pop-up menu beside an image preview that chooses its display mode and follows mode changes made
// elsewhere.
class CGWorldPreviewViewSwitcher : public CBetterPopupPane {
public:
    enum : short { kModesMenu = 527 };

    CGWorldPreviewViewSwitcher();
    // Stores the pane without listening to it; SetPreviewPane links the two.
    CGWorldPreviewViewSwitcher(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
        short vEncl, CGWorldPreviewPane* pane);

    virtual void SetPreviewPane(CGWorldPreviewPane* pane);
    // Selects the item of the pane's mode.
    virtual void UpdateSelectedItem();

    void CommonInit() override;
    void NewMenuSelection(short item) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    // The template's menu id is ignored: the switcher always shows the modes menu.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;

private:
    CGWorldPreviewPane* previewPane;
};

TCL_DECLARE_CLASS_INFO(CGWorldPreviewViewSwitcher)
