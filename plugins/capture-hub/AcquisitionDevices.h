#pragma once

// The devices and saved states the acquisition dialogs work with, each asked of the module that owns it by its
// signature: the focus-drive manager's current drive, the filter-wheel manager's device list and the saved-state
// module's list of states. Null when that module is not installed (or, for the drive, has no current drive).
// The modules keep what they hand out.

#include "foundation/CBetterString.h"
#include "shared/devices/FilterPositionInfo.h"
#include "toolbox/base/MacTypes.h"

class CArray;
class CFilterwheel;
class CFocusDrive;
class CVoidPtrArray;

enum : OSType { kFocusManager = 'focu', kFilterWheelManager = 'fwhl', kStateSaverModule = 'Stat' };
enum : short { kFocusMsgGetDrive = 9005, kFilterMsgGetDeviceList = 12703, kStateMsgGetStateList = 15300 };

bool FocusManagerInstalled();
CFocusDrive* CurrentFocusDrive();
// A CArray of CFilterwheel*: the manager's generic devices first, then the real ones.
CArray* FilterWheelDeviceList();
// Handles, each holding one flattened saved state.
CVoidPtrArray* SavedStateList();

// The filter the filter-wheel manager knows in a position of the wheel; not answered without the manager.
TFilterPositionInfo PositionFilter(CFilterwheel* wheel, short position);
// The n-th device of the list (1-based).
CFilterwheel* NthFilterDevice(const CArray& devices, long n);
// The name of the n-th saved state (1-based); empty when n lies outside the list.
CBetterString SavedStateName(const CVoidPtrArray& states, long n);
