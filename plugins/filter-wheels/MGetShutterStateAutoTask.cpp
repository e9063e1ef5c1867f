/*
 * Turns the shutter state into one of two list texts for parameter 2; a nonzero state counts as
 * open.
 */
#include "MGetShutterStateAutoTask.h"

MGetShutterStateAutoTask::MGetShutterStateAutoTask()
    : MGetFilterDeviceAutoTask(7, 7, 13, kShutterDevice, 3, 105)
{
}

void MGetShutterStateAutoTask::PutResult(CFilterwheel& device, MAutomatorTaskData* data)
{
    data->params.SetParamString(2, Text(kTaskTexts, device.GetShutterState() != 0 ? kOpenText : kClosedText));
}
