#pragma once

// The hands of a user at the keyboard and the mouse: posts the events a person's actions make, at
// global points. Tests drive the program through it and then run the program's own event loop; the
// X11 window posts what it receives through it as well. Every call only queues: nothing happens until
// the program takes the events.

#include "toolbox/events/Events.h"

#include <string>
#include <vector>

namespace toolbox {

// The mouse moves to where (no button change).
void PostMouseMove(Point where);
void PostMouseDown(Point where, UInt16 modifiers = 0);
void PostMouseUp(Point where, UInt16 modifiers = 0);
// Down and up at one place; a double click is two clicks at once (within the double-click time).
void PostClick(Point where, UInt16 modifiers = 0);
void PostDoubleClick(Point where, UInt16 modifiers = 0);
// Presses at the first point, moves through the others and releases at the last.
void PostDrag(const std::vector<Point>& path, UInt16 modifiers = 0);
// Key down and key up of one key (virtual key code) with modifiers; the character comes from the US
// layout. The modifier keys are held for the press only.
void PostKey(UInt16 keyCode, UInt16 modifiers = 0);
// Types Mac Roman text key by key through the US layout (shift and option as the characters need,
// return for '\r' and '\n'). False, with nothing posted, when a character has no key.
bool PostText(const std::string& macRomanText);
// A high-level event (kind 23): message the event class, where the event ID (high word in v).
void PostHighLevelEvent(UInt32 eventClass, UInt32 eventID);
// Makes Apple events sent to the program arrive as high-level events in the queue (done at start-up;
// again after the Apple Event Manager was reset).
void ConnectAppleEvents();
// An OS event: the application goes to the background (suspend) or comes back (resume).
void PostSuspendResume(bool resume);

// The mouse wheel turned by notches at where (negative: up, or left when sideways). The turns wait until the
// program next asks for events that clicks may answer (WaitNextEvent), and are then handed to the wheel handler, as
// the system hands them to an application's handler; without a handler they are dropped.
void PostMouseWheel(Point where, SInt16 notches, bool sideways, UInt16 modifiers = 0);
typedef void (*MouseWheelHandler)(Point where, SInt16 notches, bool sideways, UInt16 modifiers);
void SetMouseWheelHandler(MouseWheelHandler handler);
// Hands the waiting turns to the handler, in order.
void DispatchMouseWheel();

} // namespace toolbox
