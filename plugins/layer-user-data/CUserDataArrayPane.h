#pragma once

// The user-data palette's list: one row pane per variable on the theme's list background.

#include "controls/CViewArrayPane.h"

class CUserDataArrayPane : public CViewArrayPane {
public:
    CUserDataArrayPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);

    void SetupThemeState() override;
};
