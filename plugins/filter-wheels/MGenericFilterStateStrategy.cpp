/*
 * Tests the device's actual class with dynamic_cast; a device of another class gives false.
 */
#include "MGenericFilterStateStrategy.h"

#include "shared/devices/MGenericFilterwheel.h"

bool MGenericFilterStateStrategy::IsStateValidInContext() const
{
    auto* generic = dynamic_cast<MGenericFilterwheel*>(itsDevice);
    return generic && generic->IsPresent();
}
