#pragma once

// The picture live video shows while no frame comes: a test card with a signal icon in its top-right corner that
// alternates between two looks on every draw, so that it blinks as the preview redraws it.

#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/Pictures.h"

class CTestCard {
public:
    enum : short { kPicture = 132, kIconOn = 1, kIconOff = 2 };

    // Loads the picture and both icons from the acquisition manager's resources; without it all stay none.
    CTestCard();
    virtual ~CTestCard();
    CTestCard(const CTestCard&) = delete;
    CTestCard& operator=(const CTestCard&) = delete;

    // Draws the card's centre into r of the current port. A missing picture fails with the resource error, or
    // -192.
    virtual void DrawTestCard(Rect* r);

    bool IconOn() const { return iconToggle; }

private:
    void LoadPicture();

    PicHandle picture = nullptr;
    CIconHandle iconA = nullptr;
    CIconHandle iconB = nullptr;
    bool iconToggle = false;
};
