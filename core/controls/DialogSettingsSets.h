#pragma once

// The saved settings sets of an image dialog: the settings sets pane made inside the frame of one of the dialog's
// items, and the dialog's own settings record handed over when the pane loads or stores a set.

#include "toolbox/base/MacTypes.h"
#include "toolbox/storage/MacMemory.h"

#include <functional>

class CBureaucrat;
class CCollaborator;
class CSettingSaverUI;
class CView;

// The pane fills the frame a pixel in from its border, the pane's own growth at the bottom included.
CSettingSaverUI* MakeSettingsSetsPane(CView* frame, CBureaucrat* supervisor, OSType signature);
// A set chosen in the pane goes to load, a set being stored is filled by save; false for any other change.
bool AnswerSettingsSets(const CSettingSaverUI* pane, const CCollaborator* provider, long reason, void* info,
    const std::function<void(Handle)>& load, const std::function<void(Handle)>& save);
