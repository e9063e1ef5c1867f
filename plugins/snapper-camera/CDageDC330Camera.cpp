/*
 * Gives the board 910 pixels per line under standard 2; other standards change nothing.
 */
#include "CDageDC330Camera.h"

#include "CSnapper24FrameGrabber.h"
#include "SnapperGlue.h"
#include "SnapperLibrary.h"

void CDageDC330Camera::InputStandardChanged(short standard)
{
    if (standard == 2)
        FailASLError(SNP24_set_pix_per_line(grabber->GetSnapper(), 910));
}
