#pragma once

#include "controls/CQuorvexDLOGDirector.h"

// The window shown while the application starts: the application's version and a message that says what start-up
// is doing. Items: 2 the version text, 3 the message.
class CSplashWindow : public CQuorvexDLOGDirector {
public:
    CSplashWindow(short dialogID, CDirectorOwner* owner);

    // Shows the text at once.
    virtual void SetMessage(unsigned char* message);
    // Modal, shown and in front, and drawn before the event loop runs.
    virtual void Show();
    // Draws what needs drawing.
    virtual void Redraw();
};
