#include "ArbitraryLineSpeed.h"

// The kernel's own terminal structures: they cannot be seen together with those of <termios.h>.
#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

namespace arbitrary_line_speed {

bool IsArbitrary(long rate)
{
    return rate == 28800;
}

int Apply(int descriptor, long rate)
{
    struct termios2 settings { };
    if (::ioctl(descriptor, TCGETS2, &settings) != 0)
        return errno;
    settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = speed_t(rate);
    settings.c_ospeed = speed_t(rate);
    if (::ioctl(descriptor, TCSETS2, &settings) != 0)
        return errno;
    return 0;
}

} // namespace arbitrary_line_speed
