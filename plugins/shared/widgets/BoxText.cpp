/*
 * Copies text between an edit box and a string, passing the length explicitly both ways.
 */
#include "shared/widgets/BoxText.h"

#include "views/CAbstractText.h"

void SetBoxText(CAbstractText* box, const CBetterString* text)
{
    box->SetTextPtr(*text, text->length());
    box->Refresh();
}

void GetBoxText(CAbstractText* box, CBetterString* text)
{
    text->SetFromHandle(box->GetTextHandle(), box->GetLength());
}
