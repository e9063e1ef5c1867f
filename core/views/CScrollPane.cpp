#include "views/CScrollPane.h"

CScrollPane::CScrollPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl)
    , itsPanorama(nullptr)
{
}

void CScrollPane::InstallPanorama(CPanorama* panorama)
{
    itsPanorama = panorama;
}
