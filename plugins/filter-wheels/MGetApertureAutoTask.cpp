/*
 * Writes the aperture as a float to parameter 2, the output set up by the base class's dialog.
 */
#include "MGetApertureAutoTask.h"

MGetApertureAutoTask::MGetApertureAutoTask()
    : MGetFilterDeviceAutoTask(6, 6, 12, kApertureDevice, 1, 125)
{
}

void MGetApertureAutoTask::PutResult(CFilterwheel& device, MAutomatorTaskData* data)
{
    data->params.SetParamFloat(2, float(device.GetAperture()));
}
