#pragma once

// The save dialog of a text export: its title and default name, a file of the type given; the ".txt" extension
// is added to the name chosen and, for an existing file, the replace question asked once the name has it.

#include "foundation/MFileSpec.h"
#include "toolbox/CoreFoundation/CFString.h"

// title and defaultName (either may be null) are released by the dialog. False when the user cancels, declines
// to replace the file or the name is refused; the file is then left alone.
bool PickTextFileForSave(MFileSpec& file, OSType type, CFStringRef title, CFStringRef defaultName);
