#pragma once

// The colour mode of a SPOT camera as a saved video state; only its description is its own.

#include "MVideoState.h"

class MSpotColourState : public MVideoState {
public:
    MSpotColourState() = default;
    explicit MSpotColourState(const CBetterString& name);

    CBetterString GetStateDescription() const override;
};

TCL_DECLARE_CLASS_INFO(MSpotColourState)
