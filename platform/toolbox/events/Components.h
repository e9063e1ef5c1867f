#pragma once

// The Component Manager over the components registered in this process. The system has no component of its own
// (no video digitizer, no codec): FindNextComponent finds only what a program or a test registered with
// toolbox::RegisterComponent. An open instance is the component's implementation object, which its calls reach.

#include "toolbox/base/MacTypes.h"
#include "toolbox/storage/MacMemory.h"

#include <functional>
#include <memory>

typedef SInt32 ComponentResult;

struct ComponentDescription {
    OSType componentType;
    OSType componentSubType;
    OSType componentManufacturer;
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
};

struct ComponentRecord;
typedef ComponentRecord* Component;
struct ComponentInstanceRecord;
typedef ComponentInstanceRecord* ComponentInstance;

enum : OSErr { invalidComponentID = -3000 };

// The next registered component after previous (null: the first) whose type, subtype and manufacturer match the
// description's non-zero ones and whose flags match under the mask; null when there is none.
Component FindNextComponent(Component previous, ComponentDescription* looking);
long CountComponents(ComponentDescription* looking);
// A new instance, or null when the component is unknown or refuses to open.
ComponentInstance OpenComponent(Component component);
// invalidComponentID for an instance that is not open.
OSErr CloseComponent(ComponentInstance instance);
// The description, and the name into name (a length-prefixed string; the handle is resized) when given; info
// and icon are left alone. invalidComponentID for an unknown component.
OSErr GetComponentInfo(Component component, ComponentDescription* description, Handle name, Handle info, Handle icon);

namespace toolbox {

// What an open instance of a component is: the calls of its kind reach it through ImplementationOf.
class ComponentImplementation {
public:
    virtual ~ComponentImplementation() = default;
};

using ComponentOpener = std::function<std::unique_ptr<ComponentImplementation>()>;

// Registers a component; open makes each instance (a null result refuses the opening).
Component RegisterComponent(const ComponentDescription& description, ConstStr255Param name, ComponentOpener open);
// Instances still open keep working; the component is no longer found or opened.
OSErr UnregisterComponent(Component component);
// The implementation of an open instance; null for an unknown or closed one.
ComponentImplementation* ImplementationOf(ComponentInstance instance);

} // namespace toolbox
