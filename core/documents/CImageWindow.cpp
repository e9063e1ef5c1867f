/*
 * Builds an image window with erasing on update turned off.
 */
#include "documents/CImageWindow.h"

CImageWindow::CImageWindow(short windowID, Boolean isFloating, CDirector* supervisor)
    : CBetterWindow(windowID, isFloating, supervisor)
{
    eraseOnUpdate = false;
}
