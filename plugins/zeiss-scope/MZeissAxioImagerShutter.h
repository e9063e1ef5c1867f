#pragma once

// A shutter of the AxioImager, fluorescence or transmitted light: position 1 closed, 2 open.

#include "MZeissAxioImagerChanger.h"

class MZeissAxioImagerShutter : public MZeissAxioImagerChanger {
public:
    enum : long { kFluoShutter = 29, kTransShutter = 30 };

    MZeissAxioImagerShutter(long device, const CBetterString& name);

    void SetShutterState(ShutterState state, long mode) override;
    ShutterState GetShutterState() override;
    void SignalPositionRecieved(short position) override;

    // Each makes its shutter and registers it; null when the stand lacks it.
    static MZeissAxioImagerShutter* MakeFluoShutter();
    static MZeissAxioImagerShutter* MakeTransShutter();

private:
    static MZeissAxioImagerShutter* Make(long device, short nameItem);
    void Tell();

    ShutterState itsState = kShutterClosed;
};
