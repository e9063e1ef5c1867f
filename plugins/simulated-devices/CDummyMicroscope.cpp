/*
 * Answers for a stand that has a name, flags and a menu but moves nothing. The light paths and the
 * menu come from the plug-in's resources, which are made current for the length of each call. The
 * beep command is enabled in one method and carried out in another.
 */
#include "CDummyMicroscope.h"

#include "CDummyHardware.h"
#include "controls/CMiniMBarPane.h"
#include "foundation/CStringTable.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/events/Events.h"

#include <optional>

CDummyMicroscope::CDummyMicroscope(short number)
{
    itsID = 'DmM1';
    itsName = CDummyHardware::Text(gRB, 2);
    itsName += " ";
    itsName += long(number);
}

void CDummyMicroscope::SetManualControlsEnable(unsigned char on)
{
    itsManualControls = on != 0;
}

void CDummyMicroscope::SetAutoLowering(unsigned char on, unsigned char)
{
    itsAutoLowering = on != 0;
}

void CDummyMicroscope::GetLightPathList(CStringTable& paths)
{
    // Emptied first, so the list ends up with this stand's paths alone.
    paths.DisposeItems();
    std::optional<CPlugLoader> own;
    CDummyHardware::UseOwnResources(own);
    paths.LoadStrings(short(gRB + 3));
}

void CDummyMicroscope::AddCustomMenu(CMiniMBarPane* menuBar)
{
    if (!menuBar)
        return;
    std::optional<CPlugLoader> own;
    CDummyHardware::UseOwnResources(own);
    menuBar->AddMenu(gRB, true, 0);
}

void CDummyMicroscope::UpdateCustomMenu(CMiniMBarPane* menuBar)
{
    if (menuBar)
        menuBar->EnableCmd(kBeepCommand);
}

void CDummyMicroscope::DoMenuCommand(long command)
{
    if (command == kBeepCommand)
        SysBeep(1);
}

void CDummyMicroscope::RemoveCustomMenu(CMiniMBarPane* menuBar)
{
    // Has to be the id that AddCustomMenu passed.
    if (menuBar)
        menuBar->RemoveMenu(gRB);
}

void CDummyMicroscope::MoveToWorkPos(unsigned char) { }

void CDummyMicroscope::MoveToLoadPos(unsigned char) { }
