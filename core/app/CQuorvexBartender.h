#pragma once

#include "foundation/CBartender.h"

// The application's menu bar manager.
class CQuorvexBartender : public CBartender {
public:
    explicit CQuorvexBartender(short menuBarID);
};
