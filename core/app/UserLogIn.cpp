#include "app/UserLogIn.h"

Boolean DoUserLogInDialog()
{
    return true;
}

short gCurrentUserID = 0;

void GetUserName(short, Str255)
{
    // No users are set up yet: every name is unknown.
}
