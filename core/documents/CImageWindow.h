#pragma once

#include "documents/CBetterWindow.h"

// The window of an image document. Its frame view covers every pixel it updates, so update areas are not
// erased first.
class CImageWindow : public CBetterWindow {
public:
    CImageWindow(short windowID, Boolean floating, CDirector* supervisor);
};
