#pragma once

// The density calibration editor's window: it tells its dependants of every click in it, with the click's point
// in window coordinates, before the click goes to the view under it, so that an edit in progress elsewhere can
// end.

#include "controls/CQuorvexDLOGDialog.h"

class CClickBroadcastingDialog : public CQuorvexDLOGDialog {
public:
    using CQuorvexDLOGDialog::CQuorvexDLOGDialog;

    void DispatchClick(EventRecord* event) override;
};
