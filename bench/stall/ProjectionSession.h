#pragma once

// The stack projector's dialog on a document of its own holding a grey stack, set to render 60 oblique frames.

#include <memory>

class CPlugIn;

class ProjectionSession {
public:
    ProjectionSession(CPlugIn& record, short base, short width, short height, int planes);
    ~ProjectionSession();
    // Render, as the dialog's OK runs it.
    void Run();

private:
    struct Parts;
    std::unique_ptr<Parts> parts;
};
