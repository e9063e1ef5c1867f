#include "toolbox/Processes.h"

#include <cstdlib>

void ExitToShell()
{
    std::exit(EXIT_SUCCESS);
}
