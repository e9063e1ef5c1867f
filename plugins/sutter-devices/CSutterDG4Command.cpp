#include "CSutterDG4Command.h"

CSutterDG4Command::CSutterDG4Command()
    : CSutterCommand(0)
{
}
