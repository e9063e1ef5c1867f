#pragma once

// The main thread's object: there is one per process, reachable as UMainThread::sMainThread once made.
class UMainThread {
public:
    UMainThread();
    ~UMainThread();
    UMainThread(const UMainThread&) = delete;
    UMainThread& operator=(const UMainThread&) = delete;

    static UMainThread* sMainThread;
};
