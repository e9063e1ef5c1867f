// quorvex_xdnd_drop: drops files on the program's X window as a file manager does (XDND), for trying the program by
// hand and in scripted runs. Usage: quorvex_xdnd_drop [-window <id>] <file>...; without -window the window whose
// class is "quorvex" is found. Exits 0 when the program took the drop.

#include "support/XdndSource.h"

#include <X11/Xutil.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// The window of class "quorvex" among the root's children (and theirs: a window manager reparents).
Window FindProgramWindow(Display* display, Window parent)
{
    Window root;
    Window up;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XClassHint hint {};
        if (XGetClassHint(display, children[i], &hint)) {
            if (hint.res_name && std::strcmp(hint.res_name, "quorvex") == 0)
                found = children[i];
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        if (!found)
            found = FindProgramWindow(display, children[i]);
    }
    if (children)
        XFree(children);
    return found;
}

// A file URI of a path, every byte outside the unreserved set escaped.
std::string FileUri(const std::string& path)
{
    std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
    std::string uri = "file://";
    for (unsigned char c : absolute) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            uri += char(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

} // namespace

int main(int argc, char** argv)
{
    Window target = 0;
    std::vector<std::string> uris;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-window") == 0 && i + 1 < argc)
            target = Window(std::strtoul(argv[++i], nullptr, 0));
        else
            uris.push_back(FileUri(argv[i]));
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display || uris.empty()) {
        std::fprintf(stderr, "usage: quorvex_xdnd_drop [-window <id>] <file>... (with DISPLAY set)\n");
        return 2;
    }
    if (!target)
        target = FindProgramWindow(display, DefaultRootWindow(display));
    if (!target) {
        std::fprintf(stderr, "quorvex_xdnd_drop: no Quorvex window on the display\n");
        return 2;
    }
    XWindowAttributes attributes {};
    XGetWindowAttributes(display, target, &attributes);
    int x = 0;
    int y = 0;
    Window child;
    XTranslateCoordinates(display, target, DefaultRootWindow(display), attributes.width / 2, attributes.height / 2,
        &x, &y, &child);

    bool taken = false;
    {
        quorvex_test::XdndSource source(display, uris);
        source.Enter(target);
        source.Position(target, x, y);
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool dropped = false;
        while (!source.finished && std::chrono::steady_clock::now() < giveUp) {
            source.Serve();
            if (!dropped && source.statusCount > 0) {
                if (!source.statusAccepted)
                    break;
                source.Drop(target);
                dropped = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::printf("status %s, drop %s\n", source.statusAccepted ? "accepted" : "refused",
            source.finished ? (source.finishedAccepted ? "taken" : "refused") : "unanswered");
        taken = source.finished && source.finishedAccepted;
    }
    XCloseDisplay(display);
    return taken ? 0 : 1;
}
