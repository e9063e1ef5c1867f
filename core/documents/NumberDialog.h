#pragma once

// A small movable-modal dialog that asks for one whole number: the wand tolerance and the other zoom size.

// Shows 'DLOG' dialogID with the number field (digits only) selected, preset to initial when it is 0 or more,
// and runs it between the application's DialogUp and DialogDown. OK (item 1) answers the field's number, held to
// 0..32767; Cancel (item 2) answers -1. A dialog that cannot be loaded fails with the resource error, or
// resNotFound.
short AskNumberInDialog(short dialogID, short fieldItem, short decoratorItem, long initial);
