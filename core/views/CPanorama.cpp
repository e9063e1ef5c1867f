#include "views/CPanorama.h"

CPanorama::CPanorama(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl)
{
}
