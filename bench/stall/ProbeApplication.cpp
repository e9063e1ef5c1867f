/*
 * Runs an application that answers each probe event with its number and, when a visible progress
 * dialog is in front, the place of its Stop button. The constructor puts a switchboard of its own
 * in place of the current one; it holds the probe by reference, so the probe must outlive it.
 */
#include "ProbeApplication.h"

#include "EventProbe.h"

#include "controls/ProgressDialog.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Windows.h"
#include "views/CSwitchboard.h"

#include <optional>

namespace {

// The global centre of the Stop button of the progress window in front, when it shows.
std::optional<Point> StopButton()
{
    WindowRef front = FrontWindow();
    DialogRef dialog = front && gProgressUp && IsWindowVisible(front) ? GetDialogFromWindow(front) : nullptr;
    if (!dialog)
        return std::nullopt;
    Rect box {}, content {};
    GetDialogItem(dialog, kProgressButtonItem, nullptr, nullptr, &box);
    GetWindowBounds(front, kWindowContentRgn, &content);
    // The item's box is relative to the window's content, so the content's corner is added: a box
    // from 20 to 40 under a content top of 100 gives 130.
    return Point { SInt16(content.top + (box.top + box.bottom) / 2),
        SInt16(content.left + (box.left + box.right) / 2) };
}

class ProbeSwitchboard : public CSwitchboard {
public:
    explicit ProbeSwitchboard(EventProbe& probe)
        : probe(probe)
    {
    }
    void DoOtherEvent(EventRecord* event) override
    {
        if (event->what == EventProbe::kKind)
            probe.Served(event->message, StopButton());
        else
            CSwitchboard::DoOtherEvent(event);
    }

private:
    EventProbe& probe;
};

} // namespace

ProbeApplication::ProbeApplication(EventProbe& probe)
    : CApplication(0, 1000, 500, 200)
{
    delete itsSwitchboard;
    itsSwitchboard = new ProbeSwitchboard(probe);
    itsSwitchboard->InitAppleEvents();
}
