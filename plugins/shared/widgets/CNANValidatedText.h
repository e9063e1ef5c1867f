#pragma once

// A validated number field that also takes an empty or non-numeric entry, which stands for no value.

#include "controls/CValidatedText.h"

class CNANValidatedText : public CValidatedText {
public:
    using CValidatedText::CValidatedText;

    // True when the field holds no number; otherwise the ordinary range check.
    Boolean Validate() override;
};
