/*
 * Lets a field whose value is NaN skip the inherited check.
 */
#include "shared/widgets/CNANValidatedText.h"

#include <cmath>

Boolean CNANValidatedText::Validate()
{
    if (std::isnan(GetFPValue()))
        return true;
    return CValidatedText::Validate();
}
