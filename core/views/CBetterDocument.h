#pragma once

// The base of the system's documents: one link of the chain of command that file filters are asked about
// (CanWriteDocument). Only what the file layer needs so far.

#include "foundation/CBureaucrat.h"

class CBetterDocument : public CBureaucrat {
public:
    explicit CBetterDocument(CBureaucrat* supervisor)
        : CBureaucrat(supervisor)
    {
    }
};
