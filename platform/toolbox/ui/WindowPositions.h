#pragma once

// Where a window, dialog or alert made from a resource opens: the position word that may end its template
// centres it, puts it where alerts go (centred across, a third of the way down) or staggers it, on the main
// screen or over the front window.

#include "toolbox/base/BigEndianReader.h"
#include "toolbox/ui/Windows.h"

namespace toolbox {

// Template position words (bits 11-13: how, bits 14-15: over what, low bits 0x0A).
enum : UInt16 {
    kNoAutoPosition = 0x0000,
    kCentreMainScreen = 0x280A,
    kAlertPositionMainScreen = 0x300A,
    kStaggerMainScreen = 0x380A,
    kCentreParentWindow = 0xA80A,
    kAlertPositionParentWindow = 0xB00A,
    kStaggerParentWindow = 0xB80A,
};

// The word-aligned position word that may follow a template's last field (the reader stands just after it);
// kNoAutoPosition when the template has none.
UInt16 ReadTemplatePosition(BigEndianReader& in, size_t templateStart);

// Moves the (still hidden) window where the position word puts it, inside the screen's space for windows. Any
// other word leaves it where its template put it.
void PlaceWindow(WindowRef window, UInt16 position);

} // namespace toolbox
