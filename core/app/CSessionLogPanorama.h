#pragma once

#include "toolbox/quickdraw/Icons.h"
#include "views/CPanorama.h"

#include <array>

class CSessionLog;
class CTimeStampMsg;

// The view of the session log window: a header with the session's start, the application's version and the user,
// then every message as a block with its kind's icon and colour, wrapped to the pane's width and separated by a
// dotted rule. Message blocks are placed as the messages arrive ('amss' from the log), from the first new one on.
class CSessionLogPanorama : public CPanorama {
public:
    // Scales: 10 pixels across, 17 down.
    enum : short { kHScale = 10, kVScale = 17, kBestWidth = 406 };

    CSessionLogPanorama(CSessionLog* log, CView* enclosure, CBureaucrat* supervisor, short width, short height,
        short hEncl, short vEncl, SizingOption hSizing, SizingOption vSizing);
    ~CSessionLogPanorama() override;

    // Places the messages from first (1-based) to the last, sets the bounds and scrolls to the bottom.
    virtual void CalcMessageHeights(long first);
    // The messages within area (QuickDraw coordinates).
    virtual void DrawPostedMessages(const Rect* area);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    // 406 wide; as high as the bounds' rows and one more, at most 32767.
    void BestDataSize(Rect* size) override;
    void Draw(const Rect* area) override;

    short GetLineHeight() const { return lineHeight; }

    // How a message of level is drawn: its QuickDraw colour and its 'cicn' (0 for none).
    struct Look {
        long colour;
        short icon;
    };
    static Look LookOf(UInt16 level);

private:
    // What a message shows: its text, prefixed in debug mode by its time since launch.
    static CBetterString ShownText(CTimeStampMsg* message);
    // The box of a message's text within its block (QuickDraw coordinates), in the current port's font.
    Rect MessageTextBox(const Rect& block) const;
    void DrawHeader();

    CSessionLog* itsLog;
    short lineHeight;
    // The icons of the message kinds, 230 to 235, loaded once.
    std::array<CIconHandle, 6> icons;
};
