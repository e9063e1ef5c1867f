#pragma once

// Gestalt: what the system offers, answered as a Mac OS X 10.4 system on an Intel Mac would. Selectors
// not listed below give gestaltUndefSelectorErr.

#include "toolbox/base/MacErrors.h"
#include "toolbox/base/MacTypes.h"

enum {
    gestaltSystemVersion = 'sysv',
    gestaltCarbonVersion = 'cbon',
    gestaltMenuMgrAttr = 'menu',
    gestaltAppleEventsAttr = 'evnt',
    gestaltAliasMgrAttr = 'alis',
    gestaltHelpMgrAttr = 'help',
    gestaltOSAttr = 'os  ',
    gestaltScriptCount = 'scr#',
    gestaltAppearanceAttr = 'appr',
    gestaltAppearanceVersion = 'apvr',
    gestaltDragMgrAttr = 'drag',
    gestaltMachineType = 'mach',
    gestaltFindFolderAttr = 'fold',
    gestaltQuickdrawVersion = 'qd  ',
    gestaltThreadMgrAttr = 'thds',
    gestaltQuickTimeVersion = 'qtim',
    gestaltSysArchitecture = 'sysa',
    gestaltPhysicalRAMSize = 'ram ',
    gestaltVMAttr = 'vm  '
};

enum {
    gestaltMenuMgrPresent = 1 << 0,
    gestaltMenuMgrAquaLayoutMask = 1 << 1,
    gestaltAppleEventsPresent = 0,
    gestaltAppearanceExists = 0,
    gestaltDragMgrPresent = 0,
    gestaltFindFolderPresent = 0,
    gestaltThreadMgrPresent = 0,
    gestaltVMPresent = 0,
    gestaltIntel = 10,
    gestaltMacOSXQD = 0x0300
};

OSErr Gestalt(OSType selector, SInt32* response);

// Install, replace or remove a selector's answer (tests use them to play an older system).
OSErr NewGestaltValue(OSType selector, SInt32 newValue);
OSErr ReplaceGestaltValue(OSType selector, SInt32 replacementValue);
OSErr SetGestaltValue(OSType selector, SInt32 newValue);
OSErr DeleteGestaltValue(OSType selector);

namespace toolbox {

// Restores the built-in answers.
void ResetGestalt();

} // namespace toolbox
