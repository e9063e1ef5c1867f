#pragma once

#include "controls/CDialogDirector.h"

// The director of a dialog built from 'DLOG' and 'DITL' resources (CDLOGDialog), its window centred by the
// decorator.
class CDLOGDirector : public CDialogDirector {
public:
    // No owner and no window, for subclasses that build their own window.
    CDLOGDirector();
    CDLOGDirector(short dialogID, CDirectorOwner* owner);

    void IDLOGDirector(short dialogID, CDirectorOwner* owner);
    // Makes and centres the window.
    void IDLOGDirectorX(short dialogID);
};
