#pragma once

// The question how an image whose size differs from its document's is placed (dialog 405): keep its size and
// centre it (item 5), stretch it (6), ask for each file of a group (7, shown only when several files are opened),
// and scale it to fit keeping its proportions (check box 10, which wins over the radio buttons).

#include "controls/CToolboxDialogDirector.h"
#include "files/CSFFileInfo.h"

enum : short { kSizeDialogID = 405 };
enum : short {
    kSizeMessageItem = 3,
    kSizeCentreItem = 5,
    kSizeStretchItem = 6,
    kSizeAskEachItem = 7,
    kSizeScaleItem = 10
};

class CSFSizeDialog : public CToolboxDialogDirector {
public:
    // severalFiles shows item 7; a message becomes the text of item 3.
    CSFSizeDialog(unsigned char severalFiles, CBetterString* message);

    // OK reads the controls into the option and ends the dialog; Cancel ends it; other commands are ignored.
    void DoCommand(long command) override;
    virtual CSFSizeOption GetOption();

protected:
    // A radio button turns on and the other two off.
    void DoItemHit(short item) override;

private:
    CSFSizeOption mOption;
};
