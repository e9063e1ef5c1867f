#pragma once

// The text of an edit box to and from a string.

#include "foundation/CBetterString.h"

class CAbstractText;

// Sets the box's text from the string and refreshes the box.
void SetBoxText(CAbstractText* box, const CBetterString* text);
// The box's whole text.
void GetBoxText(CAbstractText* box, CBetterString* text);
