#pragma once

// Saved states of one control of the current grabber; offered only while the control palette shows that control.

#include "plugin-host/MStateStrategy.h"

class MVideoStateStrategy : public MStateStrategy {
public:
    MVideoStateStrategy(long controlID, const CBetterString& name, const CBetterString& format);

    MState* MakeState() override;
    bool IsStateValidInContext() const override;

    // Whether the acquisition manager's control palette shows a pane for the control.
    static bool ControlShown(long controlID);

protected:
    SInt32 controlID;
    CBetterString format;
};
