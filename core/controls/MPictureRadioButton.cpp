/*
 * Draws the standard control first and then lays the picture over its right end, and follows each
 * change of value with a redraw.
 */
#include "controls/MPictureRadioButton.h"

#include "toolbox/quickdraw/Pictures.h"
#include "views/CDrawingEnvironment.h"
#include "views/RedrawPane.h"

MPictureRadioButton::MPictureRadioButton(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight,
    short hEncl, short vEncl, short aPictureID, ConstStr255Param title, Boolean isVisible)
    : CRadioControl(aWidth, aHeight, hEncl, vEncl, title, isVisible, kControlRadioButtonProc, enclosure, supervisor)
    , pictureID(aPictureID)
{
}

void MPictureRadioButton::Draw(const Rect* area)
{
    CControl::Draw(area);
    PicHandle picture = GetPicture(pictureID);
    if (!picture)
        return;
    {
        CDrawingEnvironment saved;
        CPane::Prepare(true);
        Rect bounds;
        QDGetPictureBounds(picture, &bounds);
        SInt32 pictureWidth = bounds.right - bounds.left;
        SInt32 pictureHeight = bounds.bottom - bounds.top;
        // Negative when the picture is taller than the pane. A spare of 7 moves the top down by 3;
        // a spare of -5 gives -((1 + 5) / 2) = -3, so the picture starts 3 above the frame.
        SInt32 spare = (frame.bottom - frame.top) - pictureHeight;
        // The vertical spare is halved toward minus infinity.
        SInt32 top = frame.top + (spare >= 0 ? spare / 2 : -((1 - spare) / 2));
        LongRect place { top, frame.right - pictureWidth, top + pictureHeight, frame.right };
        Rect box;
        FrameToQDR(&place, &box);
        DrawPicture(picture, &box);
    }
    // The block above has ended, so the saved drawing environment is already destroyed when the
    // pane is prepared again.
    Prepare(true);
}

void MPictureRadioButton::SetValue(short value)
{
    CRadioControl::SetValue(value);
    RedrawPane(this);
}

void MPictureRadioButton::TurnOff()
{
    // Going through SetValue, and not straight to the base class, is what brings the redraw.
    SetValue(0);
}
