#pragma once

// The shutter n of an Axiovert stand ("HPCk" n): on the stands of type 4 its set command goes out twice in one
// write, which those stands need to act on it.

#include "CZeissShutter.h"

class CAxiovertShutter : public CZeissShutter {
public:
    explicit CAxiovertShutter(int number);

protected:
    CBetterString SetCommand(ShutterState state) override;
};
