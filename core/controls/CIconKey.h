#pragma once

#include "toolbox/quickdraw/Icons.h"
#include "views/CPane.h"

#include <vector>

// A key drawn from two colour icons (up and down). A click sends its command at the release on the key; held, it
// sends the command after the key-repeat threshold and then at the key-repeat rate (unless made not to repeat),
// also while the mouse has left it. It broadcasts 'IcKM' with the modifier keys (as the data itself) at the press
// and whenever they change, 'IcKC' after each command and 'IcKD' at the release.
class CIconKey : public CPane {
public:
    CIconKey();
    // The pane takes the up icon's size; a missing icon fails with the Resource Manager's error (-192 when it
    // reports none).
    CIconKey(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl, short upIcon, short downIcon,
        bool noRepeat);
    ~CIconKey() override;

    virtual void CommonInit();
    virtual void SetClickCmd(long command);
    virtual void SetRepeatDelay(long ticks);
    virtual void SetRepeatPeriod(long ticks);
    virtual void SetYielding(bool yielding);
    // hot in QuickDraw coordinates.
    virtual void TrackMouse(const Rect* hot, short part);
    virtual void SendCommand();
    // Back to the system's key-repeat threshold and rate.
    virtual void ResetRepeats();

    bool IsPressed() const { return pressed != 0; }

    // Then the up and down icon ids (offsets 22, 24), the command (26) and the no-repeat flag (30).
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;

protected:
    void LoadIcons(short upIcon, short downIcon);
    // Follows the mouse until the release.
    void FollowHold(const Rect* hot, short part);
    void SetPressed(short state);

    std::vector<CIconHandle> icons;
    short pressed;
    long clickCmd;
    long repeatDelay;
    long repeatPeriod;
    Boolean yielding;
    Boolean noRepeat;
};

TCL_DECLARE_CLASS_INFO(CIconKey)
