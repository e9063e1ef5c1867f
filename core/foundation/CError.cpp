#include "foundation/CError.h"

#include "foundation/AlertFunctions.h"
#include "foundation/ApplicationServices.h"
#include "toolbox/base/BigEndianWriter.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Processes.h"
#include "toolbox/events/Sound.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Dialogs.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

CError* gError = nullptr;

namespace {

constexpr short kMissingWidth = 255;
constexpr short kMissingHeight = 115;
constexpr short kMissingTextInset = 20;
constexpr short kMenuBarClearance = 7;
constexpr char kMissingResourcesText[] = "Some resources were not found.  Is there a resource file named "
                                         "'<ProjectFileName>.rsrc' in your project folder? ";

// A 'DITL' of one disabled static text item.
Handle MakeTextItemList(const Rect& box, const char* text)
{
    std::vector<UInt8> bytes;
    toolbox::BigEndianWriter out(bytes);
    out.Word(0); // one item
    out.Zeros(4);
    out.WriteRect(box);
    size_t length = std::min<size_t>(std::strlen(text), 255);
    out.Byte(statText | itemDisable);
    out.Byte(UInt8(length));
    out.Bytes(text, length);
    if (bytes.size() % 2)
        out.Byte(0);
    Handle items = NewHandle(Size(bytes.size()));
    if (items)
        std::memcpy(*items, bytes.data(), bytes.size());
    return items;
}

Rect MissingWindowBounds()
{
    const Rect& screen = (**GetMainDevice()).gdRect;
    short left = short((screen.right - kMissingWidth) / 2);
    short top = short(std::max((screen.bottom - kMissingHeight) / 3, GetMBarHeight() + kMenuBarClearance));
    return Rect { top, left, short(top + kMissingHeight), short(left + kMissingWidth) };
}

void WaitForMouseOrKey()
{
    EventRecord event;
    while (!EventAvail(mDownMask | keyDownMask, &event)) {
        UInt32 ticks;
        Delay(1, &ticks);
    }
}

[[noreturn]] void ExitApplication()
{
    if (gApplicationServices)
        gApplicationServices->Exit();
    ExitToShell();
}

} // namespace

void CError::PostAlert(short strListID, short index)
{
    ShowAlert(kMessageAlertID, strListID, index);
}

void CError::MissingResources()
{
    const Rect textBox = { kMissingTextInset, kMissingTextInset, kMissingHeight, kMissingWidth };
    Handle items = MakeTextItemList(textBox, kMissingResourcesText);
    SysBeep(1);
    if (!items)
        ExitApplication();
    Rect bounds = MissingWindowBounds();
    const Str255 noTitle = { 0 };
    DialogRef dialog = NewDialog(nullptr, &bounds, noTitle, true, dBoxProc, WindowRef(-1), false, 0, items);
    if (dialog) {
        DrawDialog(dialog);
        WaitForMouseOrKey();
        DisposeDialog(dialog);
    }
    DisposeHandle(items);
    ExitApplication();
}
