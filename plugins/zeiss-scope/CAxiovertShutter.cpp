/*
 * Gives a numbered shutter its name, command words and quick timeout, and adapts the set command
 * to the kind of stand.
 */
#include "CAxiovertShutter.h"

#include "CZeissCommand.h"
#include "CZeissHardware.h"
#include "ZeissFilterDevice.h"

CAxiovertShutter::CAxiovertShutter(int number)
    : CZeissShutter(number, 1)
{
    zeiss::NameDevice(*this, 'ZAs0', number, short(gRB + 8), short(number));
    itsQueryWord = "HPCk";
    itsSetWord = "HPCK";
    itsQueryTimeout = CZeissCommand::kQuickTimeout;
}

CBetterString CAxiovertShutter::SetCommand(ShutterState state)
{
    CBetterString text = CZeissShutter::SetCommand(state);
    // Without a module the stand's type cannot be asked, so the text goes out once.
    if (gModule && gModule->GetMicroscopeType() == CZeissHardware::kAxioskopStand) {
        CBetterString twice = text;
        twice += text;
        return twice;
    }
    return text;
}
