/*
 * Drives the application from inside its own event loop: once enough running passes have gone by,
 * one pass calls the script, which chooses menu items and pumps further passes. Those inner passes
 * come back through the same Process1Event, and depth tells them apart: at zero a pass may start
 * the script, above zero it looks for a dialog to cancel. Alerts, dialog titles and logged errors
 * are gathered as passes run, so a choice can report what its command opened.
 */
#include "ScriptedApplication.h"

#include "app/CSessionLog.h"
#include "controls/CDialogDirector.h"
#include "foundation/CBureaucrat.h"
#include "foundation/Failure.h"
#include "toolbox/base/MacRoman.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/MenuBar.h"
#include "toolbox/ui/Menus.h"
#include "views/CBartender.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

#include <optional>

namespace {

enum : UInt16 { kEscapeKey = 0x35 };
// Start-up has settled after these passes of the loop (the session log's alert comes on the third).
constexpr int kSettlingPasses = 20;
// A dialog is given these passes to draw and start its previews before Escape is pressed, and these many more to
// go before it is cancelled by its command.
constexpr int kPassesBeforeEscape = 3;
constexpr int kPassesBeforeCancel = 40;

// A Mac Roman text of the system as UTF-8.
std::string Text(ConstStr255Param text)
{
    // Byte 0 holds the length and the characters follow it: a 4 and then "Edit" gives a view of
    // four characters from text + 1.
    return toolbox::MacRomanToUtf8(std::string_view(reinterpret_cast<const char*>(text + 1), text[0]));
}

std::string TitleOf(CWindow* window)
{
    if (!window)
        return {};
    Str255 title;
    window->GetTitle(title);
    return Text(title);
}

MenuRef MenuTitled(const std::string& title)
{
    for (MenuRef menu : toolbox::MenuBar::Shared().Menus()) {
        Str255 text;
        if (Text(GetMenuTitle(menu, text)) == title)
            return menu;
    }
    return nullptr;
}

// Items count from 1, so 0 is free to mean not found. Where two items share a text, the first
// wins.
short ItemNamed(MenuRef menu, const std::string& text)
{
    for (short item = 1; item <= short(CountMenuItems(menu)); ++item) {
        Str255 itemText;
        GetMenuItemText(menu, item, itemText);
        if (Text(itemText) == text)
            return item;
    }
    return 0;
}

struct MenuPlace {
    MenuRef menu = nullptr;
    short item = 0;
    bool enabled = true;
};

// The item at the end of the path, and whether it can be chosen: its menu, every item on the way and it enabled.
std::optional<MenuPlace> Find(const std::vector<std::string>& path)
{
    // For {"File", "New", "Text"}, step 1 finds New in File and moves on to its submenu; step 2
    // finds Text and stays, so menu and item together name the last entry. A path of one title
    // never enters the loop, and its item of 0 gives no result.
    MenuPlace place;
    place.menu = path.empty() ? nullptr : MenuTitled(path[0]);
    for (size_t step = 1; place.menu && step < path.size(); ++step) {
        // Item 0 stands for the menu as a whole.
        place.enabled = place.enabled && IsMenuItemEnabled(place.menu, 0);
        place.item = ItemNamed(place.menu, path[step]);
        if (place.item == 0)
            return std::nullopt;
        place.enabled = place.enabled && IsMenuItemEnabled(place.menu, MenuItemIndex(place.item));
        MenuID submenu = 0;
        if (step + 1 < path.size()) {
            if (GetMenuItemHierarchicalID(place.menu, MenuItemIndex(place.item), &submenu) != noErr || submenu == 0)
                return std::nullopt;
            place.menu = toolbox::MenuBar::Shared().Find(submenu);
        }
    }
    if (!place.menu || place.item == 0)
        return std::nullopt;
    return place;
}

} // namespace

ScriptedApplication::ScriptedApplication(Script script)
    : script(std::move(script))
{
}

void ScriptedApplication::Process1Event()
{
    // The answer must be set before the inherited pass, since an alert may open and close within
    // it.
    toolbox::AnswerNextAlert(1);
    CDoranthApp::Process1Event();
    NoteAlert();
    LoggedErrors();
    if (depth > 0)
        CancelDialogInFront();
    else
        RunScriptWhenSettled();
}

void ScriptedApplication::Idle(EventRecord* event)
{
    CDoranthApp::Idle(event);
    if (!scriptDone)
        gSleepTime = 0;
}

void ScriptedApplication::Exit()
{
    toolbox::AnswerNextAlert(1);
    LoggedErrors();
    CDoranthApp::Exit();
    NoteAlert();
}

void ScriptedApplication::RunScriptWhenSettled()
{
    // The count moves only while the application is running, and the twentieth such pass goes on
    // to the script.
    if (scriptDone || !IsRunning() || ++settledPasses < kSettlingPasses)
        return;
    scriptDone = true;
    ++depth;
    try {
        script(*this);
    } catch (...) {
        // Nothing escapes from here, so depth is lowered again even when the script throws.
        alerts.emplace_back("the script failed");
    }
    --depth;
}

void ScriptedApplication::NoteAlert()
{
    const toolbox::ShownAlert& shown = toolbox::LastAlert();
    if (shown.alertID == 0)
        return;
    std::string texts;
    for (const std::string& text : shown.itemTexts)
        texts += (texts.empty() ? "" : " | ") + text;
    alerts.push_back(texts);
    // Without this the next pass would record the same alert again.
    toolbox::ForgetLastAlert();
}

void ScriptedApplication::CancelDialogInFront()
{
    CWindow* top = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    auto* director = top ? dynamic_cast<CDialogDirector*>(top->GetSupervisor()) : nullptr;
    if (!director || !top->IsVisible()) {
        // Forgetting the director makes the next dialog count from zero, even if it is the same
        // object shown again.
        dialogInFront = nullptr;
        return;
    }
    if (director != dialogInFront) {
        dialogInFront = director;
        dialogPasses = 0;
        dialogsSeen.push_back(TitleOf(top));
    }
    ++dialogPasses;
    // Testing for equality makes each step happen once per showing: Escape on pass 3, the cancel
    // command on pass 40.
    if (dialogPasses == kPassesBeforeEscape)
        toolbox::PostKey(kEscapeKey);
    else if (dialogPasses == kPassesBeforeCancel)
        director->DoCommand(kCancelCommand);
}

void ScriptedApplication::Pump(int passes)
{
    ++depth;
    for (int pass = 0; pass < passes; ++pass) {
        try {
            Process1Event();
        } catch (...) {
            // A failing pass is recorded and the remaining passes still run.
            alerts.emplace_back("an event failed");
        }
    }
    --depth;
}

std::vector<std::string> ScriptedApplication::ItemsOf(const std::string& title)
{
    std::vector<std::string> items;
    if (MenuRef menu = MenuTitled(title)) {
        for (short item = 1; item <= short(CountMenuItems(menu)); ++item) {
            Str255 text;
            GetMenuItemText(menu, item, text);
            items.push_back(Text(text));
        }
    }
    return items;
}

ScriptedApplication::Choice ScriptedApplication::Choose(const std::vector<std::string>& path)
{
    Choice choice;
    // Find reads the enabled state from the menus, so they are updated first.
    if (gBartender)
        gBartender->UpdateAllMenus();
    std::optional<MenuPlace> place = Find(path);
    choice.present = place.has_value();
    if (!place)
        choice.menuItems = ItemsOf(path.empty() ? std::string() : path[0]);
    choice.enabled = place && place->enabled;
    if (choice.enabled && gGopher && gBartender) {
        // Cleared so that the result lists only dialogs seen during this command and the passes
        // pumped after it.
        dialogsSeen.clear();
        dialogInFront = nullptr;
        ++depth;
        // The command runs outside the inherited pass, so its alerts need an answer set here.
        toolbox::AnswerNextAlert(1);
        try {
            gGopher->DoCommand(gBartender->FindCmdNumber(GetMenuID(place->menu), place->item));
        } catch (const CException& failure) {
            // As the loop reports what reaches it.
            if (failure.error != kSilentFailure && failure.error != userCanceledErr)
                ReportException(short(failure.error), failure.message);
        }
        HiliteMenu(0);
        NoteAlert();
        --depth;
        Pump(5);
        choice.dialogs = dialogsSeen;
    }
    choice.frontWindow = TitleOf(gDesktop ? gDesktop->GetTopWindow() : nullptr);
    return choice;
}

const std::vector<std::string>& ScriptedApplication::LoggedErrors()
{
    // messagesRead counts the messages already examined, while GetMessage counts from 1: after 3
    // read, the next is number 4. With no log the loop is skipped and the texts kept so far are
    // returned.
    for (; gSessionLog && messagesRead < gSessionLog->CountMessages(); ++messagesRead) {
        CTimeStampMsg* message = gSessionLog->GetMessage(messagesRead + 1);
        if (message->GetLevel() & CSessionLog::kErrorLevelBit)
            loggedErrors.emplace_back(message->GetText().View());
    }
    return loggedErrors;
}
