/*
 * Tunes by storing the wavelength and broadcasting it at once; settings are read at construction
 * and written back at destruction.
 */
#include "CDummyPolychromDevice.h"

#include "CDummyHardware.h"
#include "foundation/CException.h"
#include "toolbox/events/Threads.h"

CDummyPolychromDevice::CDummyPolychromDevice(short number)
    : itsNumber(number)
{
    // Both monochromators use the id gRB, so the type keeps their records apart.
    itsPrefsType = number == 1 ? 'DMpl' : 'DMpm';
    SetPrefsID(gRB);
    itsLowerWavelength = 300.0;
    itsUpperWavelength = 800.0;
    itsWavelengthStep = 1.0;
    itsCanSwitchOff = true;
    LoadPrefs();
}

CDummyPolychromDevice::~CDummyPolychromDevice()
{
    // An exception leaving a destructor would end the program.
    try {
        SavePrefs();
    } catch (const toolbox::ThreadDisposal&) {
    } catch (const CException&) {
    }
}

void CDummyPolychromDevice::GetDeviceName(CBetterString& name)
{
    name = "Dummy Poly. ";
    name += long(itsNumber);
}

void CDummyPolychromDevice::SetWavelength(double wavelength)
{
    itsWavelength = wavelength;
    BroadcastChange(kWavelengthChanged, &itsWavelength);
}

double CDummyPolychromDevice::GetCurrentWavelength()
{
    return itsWavelength;
}
