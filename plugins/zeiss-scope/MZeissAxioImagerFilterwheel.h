#pragma once

// A turret or wheel of the AxioImager: the reflector turret, the fluorescence and transmitted-light virtual
// filter wheels and the condenser.

#include "MZeissAxioImagerChanger.h"

class MZeissAxioImagerFilterwheel : public MZeissAxioImagerChanger {
public:
    enum : long { kReflectorTurret = 1, kFluoWheel = 4, kTransWheel = 10, kCondenser = 34 };

    MZeissAxioImagerFilterwheel(long device, const CBetterString& name);

    void SetFilterPosition(short position, long mode) override;
    short GetFilterPosition() override;
    void SignalPositionRecieved(short position) override;

    // Each makes its wheel and registers it; null when the stand lacks it.
    static MZeissAxioImagerFilterwheel* MakeReflectorTurret();
    static MZeissAxioImagerFilterwheel* MakeFluoVirtualFilterwheel();
    static MZeissAxioImagerFilterwheel* MakeTransVirtualFilterwheel();
    static MZeissAxioImagerFilterwheel* MakeCondensorFilterwheel();

private:
    static MZeissAxioImagerFilterwheel* Make(long device, short nameItem);

    short itsPosition = 1;
};
