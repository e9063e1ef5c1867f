/*
 * Keeps the registered components and their open instances in one process-wide registry.
 * RegisterComponent adds a record, FindNextComponent walks the records in order of registration,
 * and OpenComponent asks a record's opener for an implementation, which ImplementationOf later
 * finds from the instance. Components and instances are handed out as the addresses of their
 * records. Nothing locks the registry, so calls must come from one thread at a time.
 */
#include "toolbox/events/Components.h"

#include "toolbox/base/MacErrors.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

struct ComponentRecord {
    ComponentDescription description;
    std::string name;
    toolbox::ComponentOpener open;
};

// Holds no link to its component, so the component can be unregistered while the instance lives
// on.
struct ComponentInstanceRecord {
    std::unique_ptr<toolbox::ComponentImplementation> implementation;
};

namespace {

// The records sit behind unique_ptr so that their addresses, which callers hold, stay the same
// when a vector grows or closes a gap.
struct Registry {
    std::vector<std::unique_ptr<ComponentRecord>> components;
    std::vector<std::unique_ptr<ComponentInstanceRecord>> instances;
};

// Built on first use, so components may be registered even while other static objects are being
// initialised.
Registry& Components()
{
    static Registry registry;
    return registry;
}

// A zero type, subtype or manufacturer matches anything; flags are compared only where the mask
// has bits. Looking for flags 1 under mask 3, a component with 5 matches, as (5 ^ 1) & 3 is 0,
// while one with 6 leaves 3 and doesn't.
bool Matches(const ComponentDescription& found, const ComponentDescription& looking)
{
    return (!looking.componentType || looking.componentType == found.componentType)
        && (!looking.componentSubType || looking.componentSubType == found.componentSubType)
        && (!looking.componentManufacturer || looking.componentManufacturer == found.componentManufacturer)
        && ((found.componentFlags ^ looking.componentFlags) & looking.componentFlagsMask) == 0;
}

// Compares addresses without following the caller's pointer, so the value of an unregistered
// component can still be passed in.
ComponentRecord* Known(Component component)
{
    for (const auto& record : Components().components) {
        if (record.get() == component)
            return record.get();
    }
    return nullptr;
}

} // namespace

Component FindNextComponent(Component previous, ComponentDescription* looking)
{
    auto& components = Components().components;
    auto at = components.begin();
    // If previous has been unregistered meanwhile, the search ends instead of starting over, which
    // could keep a caller's loop running forever.
    if (previous) {
        at = std::find_if(components.begin(), components.end(), [previous](const auto& c) { return c.get() == previous; });
        if (at == components.end())
            return nullptr;
        ++at;
    }
    for (; at != components.end(); ++at) {
        if (!looking || Matches((*at)->description, *looking))
            return at->get();
    }
    return nullptr;
}

// Each step looks up the previous component again from the front, so the time grows with the
// square of the number registered.
long CountComponents(ComponentDescription* looking)
{
    long count = 0;
    for (Component c = FindNextComponent(nullptr, looking); c; c = FindNextComponent(c, looking))
        ++count;
    return count;
}

ComponentInstance OpenComponent(Component component)
{
    ComponentRecord* record = Known(component);
    if (!record || !record->open)
        return nullptr;
    // The opener runs before anything is recorded, so a refusal leaves no trace in the registry.
    std::unique_ptr<toolbox::ComponentImplementation> implementation = record->open();
    if (!implementation)
        return nullptr;
    auto instance = std::make_unique<ComponentInstanceRecord>();
    instance->implementation = std::move(implementation);
    Components().instances.push_back(std::move(instance));
    return Components().instances.back().get();
}

// Destroys the implementation as well, so pointers obtained from ImplementationOf end with this
// call.
OSErr CloseComponent(ComponentInstance instance)
{
    auto& instances = Components().instances;
    auto at = std::find_if(instances.begin(), instances.end(), [instance](const auto& i) { return i.get() == instance; });
    if (at == instances.end())
        return invalidComponentID;
    instances.erase(at);
    return noErr;
}

OSErr GetComponentInfo(Component component, ComponentDescription* description, Handle name, Handle, Handle)
{
    ComponentRecord* record = Known(component);
    if (!record)
        return invalidComponentID;
    if (description)
        *description = record->description;
    if (name) {
        // The length must fit into the one byte in front of the text. A name of 4 characters makes
        // a handle of 5 bytes, while longer names are cut at 255.
        const size_t length = std::min<size_t>(record->name.size(), 255);
        SetHandleSize(name, Size(length + 1));
        if (OSErr err = MemError(); err != noErr)
            return err;
        (*name)[0] = char(length);
        std::memcpy(*name + 1, record->name.data(), length);
    }
    return noErr;
}

namespace toolbox {

// The same description may be registered more than once; each call makes a component of its own.
Component RegisterComponent(const ComponentDescription& description, ConstStr255Param name, ComponentOpener open)
{
    auto record = std::make_unique<ComponentRecord>();
    record->description = description;
    if (name)
        record->name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    record->open = std::move(open);
    Components().components.push_back(std::move(record));
    return Components().components.back().get();
}

OSErr UnregisterComponent(Component component)
{
    auto& components = Components().components;
    auto at = std::find_if(
        components.begin(), components.end(), [component](const auto& c) { return c.get() == component; });
    if (at == components.end())
        return invalidComponentID;
    components.erase(at);
    return noErr;
}

ComponentImplementation* ImplementationOf(ComponentInstance instance)
{
    for (const auto& open : Components().instances) {
        if (open.get() == instance)
            return open->implementation.get();
    }
    return nullptr;
}

} // namespace toolbox
