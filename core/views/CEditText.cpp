#include "views/CEditText.h"

#include "foundation/Failure.h"
#include "foundation/LongCoordinates.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/TextEdit.h"

CEditText::CEditText(
    CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl, long lineWidth)
    : CPanorama(enclosure, supervisor, width, height, hEncl, vEncl)
    , textHandle(NewHandle(0))
    , lineWidth(lineWidth)
    , fontNumber(0)
    , fontSize(12)
    , editable(true)
    , selectable(true)
    , stylable(false)
{
    FailIfNull(textHandle);
}

CEditText::~CEditText()
{
    DisposeHandle(textHandle);
}

void CEditText::Specify(Boolean canEdit, Boolean canSelect, Boolean canStyle)
{
    editable = canEdit;
    selectable = canSelect;
    stylable = canStyle;
}

void CEditText::SetTextHandle(Handle text)
{
    Handle copy = text;
    if (!text)
        copy = NewHandle(0);
    else if (HandToHand(&copy) != noErr)
        copy = nullptr;
    FailIfNull(copy);
    DisposeHandle(textHandle);
    textHandle = copy;
    Refresh();
}

void CEditText::SetFontNumber(short font)
{
    fontNumber = font;
    Refresh();
}

void CEditText::SetFontSize(short size)
{
    fontSize = size;
    Refresh();
}

void CEditText::Draw(const Rect*)
{
    Rect box;
    LongToQDRect(&frame, &box);
    TextFont(fontNumber);
    TextSize(fontSize);
    TETextBox(*textHandle, GetHandleSize(textHandle), &box, teFlushDefault);
}
