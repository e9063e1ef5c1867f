#pragma once

struct EventRecord;

// A mix-in that sees every event the application fetches, null events included, before it is dispatched.
// Registered with the application's switchboard for exactly its lifetime; making or destroying one while the
// application has no such switchboard is a failed assertion.
class MEventHook {
public:
    MEventHook();
    virtual ~MEventHook();
    MEventHook(const MEventHook&) = delete;
    MEventHook& operator=(const MEventHook&) = delete;

    // True lets the event go on to dispatch; false swallows it.
    virtual bool HandleEvent(EventRecord* event) = 0;

    // The hooks' registry is the application's switchboard, which lies above: it installs how hooks join and
    // leave it. Each answers false when the application has no such switchboard.
    struct Registry {
        bool (*add)(MEventHook* hook) = nullptr;
        bool (*remove)(MEventHook* hook) = nullptr;
    };
    static void InstallRegistry(Registry registry);

private:
    static Registry sRegistry;
};
