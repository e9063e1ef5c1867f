#pragma once

// Picks the drawing bottleneck of the current port: its own when one is installed, else the standard one.
//
//     toolbox::Bottleneck(&CQDProcs::rectProc, StdRect)(kQDGrafVerbPaint, &r);

#include "toolbox/quickdraw/QuickDraw.h"

namespace toolbox {

template <typename Proc> Proc Bottleneck(Proc CQDProcs::*member, Proc standard)
{
    CQDProcsPtr procs = CurrentPort()->grafProcs;
    return procs && procs->*member ? procs->*member : standard;
}

// Calls draw() with the current port's fill pattern set to *pat, or its fill pixel pattern to ppat (put
// back afterwards, so that the port never keeps a pixel pattern its owner may dispose of).
template <typename Draw> void WithFillPattern(const Pattern* pat, PixPatHandle ppat, Draw draw)
{
    if (!pat && !ppat)
        return;
    GrafPtr port = CurrentPort();
    PixPatHandle saved = port->fillPixPat;
    if (pat)
        port->fillPat = *pat;
    port->fillPixPat = ppat;
    draw();
    port->fillPixPat = pat ? nullptr : saved;
}

} // namespace toolbox
