#pragma once

#include "views/CBartender.h"

// The application's menu bar manager. Every menu item issues a command: the number after '#' in its text, or, for
// an item without one, -(menu id × 65536 + item).
class CQuorvexBartender : public CBartender {
public:
    explicit CQuorvexBartender(short menuBarID);

    long FindCmdNumber(short menuID, short item) override;
    // Once the plug-ins have added the New sub-menu (134): the New item opens it, and itself issues command 99.
    void RejigNewMenu() override;
};

enum : short { kNewSubMenuID = 134 };
enum : long { kNewSubMenuCommand = 99 };
