#pragma once

// A colour bar drawn into a dialog's port inside the frame of its dialog item: the entries of a colour table
// side by side from left to right, with a marked range underlined in black.

#include "foundation/CCollaborator.h"
#include "toolbox/quickdraw/QuickDraw.h"

enum : short { kColourModeTable = 7 };

class CDialogColourBar : public CCollaborator {
public:
    // The pane covers frame in the port it draws into (null: it draws nothing).
    CDialogColourBar(CGrafPtr port, const Rect& frame);
    ~CDialogColourBar() override;
    CDialogColourBar(const CDialogColourBar&) = delete;
    CDialogColourBar& operator=(const CDialogColourBar&) = delete;

    void SetBorderStyle(short style) { borderStyle = style; }
    short GetBorderStyle() const { return borderStyle; }
    void SetColourMode(short mode) { colourMode = mode; }
    short GetColourMode() const { return colourMode; }
    // Keeps a copy of the table (null: none) and redraws.
    void SetColourTable(CTabHandle table);
    CTabHandle GetColourTable() const { return table; }
    // first < 0: nothing marked.
    void SetMarkedRange(long first, long last);
    long GetMarkFirst() const { return markFirst; }
    long GetMarkLast() const { return markLast; }
    void Draw() const;

private:
    void DrawEntry(long index, long count, const Rect& bar) const;

    CGrafPtr itsPort;
    Rect frame;
    CTabHandle table;
    short borderStyle;
    short colourMode;
    long markFirst;
    long markLast;
};
