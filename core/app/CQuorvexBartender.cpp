#include "app/CQuorvexBartender.h"

CQuorvexBartender::CQuorvexBartender(short menuBarID)
    : CBartender(menuBarID)
{
}
