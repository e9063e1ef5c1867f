#include "foundation/UMainThread.h"

UMainThread* UMainThread::sMainThread = nullptr;

UMainThread::UMainThread()
{
    if (!sMainThread)
        sMainThread = this;
}

UMainThread::~UMainThread()
{
    if (sMainThread == this)
        sMainThread = nullptr;
}
