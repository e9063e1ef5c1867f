#pragma once

// One motion command of a Märzhäuser stage controller: the joystick off ("0 j"), the command, the status ("st")
// asked until no axis moves (bit 0; other bits are errors, which "ge" then tells), the error ("ge") read, and the
// joystick on again ("1 j"), also when anything on the way failed. The wait for the stop is bounded by the
// command's time-out: 12503 when the stage still moves then. A controller error e fails the command with the
// module's error gRB + m (ErrorOffset).

#include "shared/serial/CSerialCommand.h"

class CMartzhauserCommand : public CSerialCommand {
public:
    enum : SInt32 { kMotionTimeout = 1800, kJoystickPause = 6, kAnswerTimeout = 60 };

    CMartzhauserCommand();

    void Execute(CSerialPort& port) override;

    // The offset from the module's resource base of the error for the controller's error number.
    static long ErrorOffset(long controllerError);

private:
    // Writes the text, then reads the answer line as a number: 12501 when it does not come by the limit, or
    // within a second of asking once the limit is nearer.
    long Ask(CSerialPort& port, const char* text, UInt32 limit);
    void Write(CSerialPort& port, const char* text);
};
