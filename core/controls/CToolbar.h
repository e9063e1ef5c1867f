#pragma once

#include "views/CDirector.h"

class CToolBarPane;

// Where a tool bar would be anchored; tool bars keep their place under the menu bar.
enum AnchorOption : short {};

// A tool bar pane in a floating window of its own, made from the 'WIND' of the tool bar's ID and placed under
// the menu bar. It hides while the application is in the background.
class CToolbar : public CDirector {
public:
    // Makes the window and its pane at once.
    CToolbar(CDirectorOwner* owner, short resID);

    virtual void InitToolbar();
    virtual void EnableCmd(long cmd);
    virtual void DisableCmd(long cmd);
    virtual void SendCommandToGopher(long cmd, short modifiers);
    virtual void Anchor(AnchorOption option);
    virtual void Unanchor();
    // The window's height while it is shown; 0 when hidden.
    virtual short GetToolbarHeight();
    virtual void Edit();
    virtual void MakeWindow();

    void Suspend() override;
    void Resume() override;

    CToolBarPane* GetToolBarPane() const { return itsToolBar; }

protected:
    short resID;
    Boolean visible;
    CToolBarPane* itsToolBar;
};
