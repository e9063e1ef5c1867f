#pragma once

// Line speeds the terminal interface has no constant for (28800 baud): set through the kernel's settings of an
// arbitrary rate on an open descriptor, after the rest of the settings are in place.

namespace arbitrary_line_speed {

// Whether the rate is one of those set this way.
bool IsArbitrary(long rate);
// Sets both directions of the line to the rate; the system's error number, or 0.
int Apply(int descriptor, long rate);

} // namespace arbitrary_line_speed
