#include "app/UserLogIn.h"

Boolean DoUserLogInDialog()
{
    return true;
}
