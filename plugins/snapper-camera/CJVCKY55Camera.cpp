/*
 * Sets the pixels per line for standards 1 and 2 and rewrites the active area.
 */
#include "CJVCKY55Camera.h"

#include "CSnapper24FrameGrabber.h"
#include "SnapperGlue.h"
#include "SnapperLibrary.h"

#include <algorithm>

void CJVCKY55Camera::InputStandardChanged(short standard)
{
    const ASLHandle snapper = grabber->GetSnapper();
    std::int16_t area[4];
    // The area is read before the line length changes and written back afterwards, so only
    // standard 2 replaces it.
    FailASLError(SNP24_get_active_area(snapper, area));
    if (standard == 1) {
        FailASLError(SNP24_set_pix_per_line(snapper, 858));
    } else if (standard == 2) {
        FailASLError(SNP24_set_pix_per_line(snapper, 908));
        const std::int16_t wide[4] = { 48, 46, 751, 575 };
        std::copy(wide, wide + 4, area);
    }
    FailASLError(SNP24_set_active_area(snapper, area));
}
