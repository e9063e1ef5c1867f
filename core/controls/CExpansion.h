#pragma once

#include "foundation/CPtrArray.h"
#include "views/CPane.h"

class CEmbossedLine;
class CIconKey;

// A view's ability to take the keyboard focus before the expansion took it away.
struct CViewState {
    CView* view;
    unsigned char couldBeGopher;
};

// A separator with a pair of keys inside a window: one cuts the window back to just past the pane, the other
// restores its designed size. While the window is cut back, views wholly outside it cannot take the keyboard
// focus. Broadcasts 'WinK' when contracted and 'WinX' when expanded.
class CExpansion : public CPane {
public:
    enum : long { kToggleCommand = 12499 };
    // Orientation 0: the window's width changes; any other: its height.
    enum : long { kChangesWidth = 0 };

    CExpansion();
    CExpansion(CView* enclosure, CBureaucrat* supervisor, short iconBase, short orientation, short buttonPlace,
        short width, short height, short hEncl, short vEncl, SizingOption hSizing, SizingOption vSizing);
    ~CExpansion() override;

    // Then the icon base (22), the orientation (24) and the button place (26).
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void DoCommand(long command) override;

    virtual void MakeControls();
    virtual void ConfigControls();
    virtual void SetWindowWidth(int width);
    virtual void SetWindowHeight(int height);
    virtual void CommonInit();
    // While contracted, takes out of focus the views added or moved since.
    virtual void RefreshStoredStatesWhilstContracted();
    virtual unsigned char Expanded() const;
    virtual void Expand();
    virtual void Contract();
    virtual void SaveStatesForView(CView* view);
    virtual void RestoreStatesForView(CView* view);

    long GetContractedSize() const { return contractedSize; }
    long GetExpandedSize() const { return expandedSize; }

private:
    short ButtonPosition(short length) const;
    void SetWindowSize(int size);
    void ResizeWindow(int newWidth, int newHeight);
    void ForgetStates();

    unsigned char expanded;
    long orientation;
    short iconBase;
    short buttonPlace;
    long contractedSize;
    long expandedSize;
    CEmbossedLine* separator;
    CIconKey* expandKey;
    CIconKey* contractKey;
    CPtrArray<CViewState> storedStates;
};

TCL_DECLARE_CLASS_INFO(CExpansion)
