#include "controls/CStaticText.h"

TCL_DEFINE_CLASS_INFO_AS(CStaticText, CStaticText(nullptr, nullptr, 0, 0, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY, -1))

CStaticText::CStaticText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
    SizingOption hSizing, SizingOption vSizing, short lineWidth)
    : CEditText(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing, lineWidth, false, false)
{
    Specify(false, false, false);
}
