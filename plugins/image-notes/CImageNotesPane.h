#pragma once

// The styled-text pane of a notes window: wraps at its frame, with pictures and sounds, undo and a margin of 4
// pixels, in 12-point Helvetica; its activation enables its window's menu bar.

#include "CWASTEText.h"

class CImageNotesDirector;

class CImageNotesPane : public CWASTEText {
public:
    CImageNotesPane(CView* enclosure, CImageNotesDirector* director);

    void Activate() override;
    void Deactivate() override;

private:
    CImageNotesDirector* director;
};
