#pragma once

// The system's application object driven by a script from inside its own event loop, as a user would drive it:
// menu items are looked up in the menu bar and chosen after the menus were brought up to date, every modal dialog
// a command opens is noted and cancelled with the Escape key, every alert is noted and answered with its first
// button, and what the session log was told at the error level is kept.

#include "app/CDoranthApp.h"

#include <functional>
#include <string>
#include <vector>

class CDialogDirector;

class ScriptedApplication : public CDoranthApp {
public:
    using Script = std::function<void(ScriptedApplication&)>;

    // The script runs once start-up has settled: the start-up documents are open and the idle passes that follow
    // start-up have run.
    explicit ScriptedApplication(Script script);

    void Process1Event() override;
    // While the script runs the loop never sleeps: nothing but the script would wake it.
    void Idle(EventRecord* event = nullptr) override;
    // The alerts of the application's end are answered and noted too.
    void Exit() override;

    // What became of choosing a menu item.
    struct Choice {
        bool present = false;
        bool enabled = false;
        std::vector<std::string> dialogs; // the titles of the modal dialogs it opened
        std::string frontWindow; // the title of the window in front afterwards
        std::vector<std::string> menuItems; // when the item is missing: the items of its menu
    };
    // Chooses the item named by its path (the menu's title, a submenu's item text, ..., the item's text) as a click
    // in the menu bar does; a disabled item is only looked at. Then lets the loop run a few passes.
    Choice Choose(const std::vector<std::string>& path);
    // The texts of the items of the menu in the bar with the title, separators as "-".
    std::vector<std::string> ItemsOf(const std::string& title);
    // Lets the loop handle what is waiting, then passes times more.
    void Pump(int passes);

    // The alerts shown so far, each as the texts of its items joined by " | ".
    const std::vector<std::string>& Alerts() const { return alerts; }
    // The session log's messages at the error level so far (kept when the log is gone).
    const std::vector<std::string>& LoggedErrors();

private:
    void RunScriptWhenSettled();
    void NoteAlert();
    void CancelDialogInFront();

    Script script;
    bool scriptDone = false;
    int settledPasses = 0;
    int depth = 0;
    CDialogDirector* dialogInFront = nullptr;
    int dialogPasses = 0;
    std::vector<std::string> dialogsSeen;
    std::vector<std::string> alerts;
    std::vector<std::string> loggedErrors;
    long messagesRead = 0;
};
