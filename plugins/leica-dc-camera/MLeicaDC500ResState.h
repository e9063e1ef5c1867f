#pragma once

// The Leica DC500's scan mode as a saved state.

#include "foundation/TCL_CClassInfo.h"
#include "shared/cameras/MC14ResState.h"

class MLeicaDC500ResState : public MC14ResState {
public:
    using MC14ResState::MC14ResState;

protected:
    CC14BaseFrameGrabber* OwnGrabber(CFrameGrabber* grabber) const override;
    CModule* Module() const override;
    short DescriptionList() const override;
};

TCL_DECLARE_CLASS_INFO(MLeicaDC500ResState)
