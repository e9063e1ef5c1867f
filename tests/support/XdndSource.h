#pragma once

// A file manager's side of a drag onto another program's window (the XDND protocol, version 5): a window of its
// own that offers "text/uri-list", sends enter, position and drop, hands over the list when the target asks for
// it, and reads the target's status and finished answers. The caller drives it step by step (Enter, Position, Drop)
// and lets it Serve the server's events between steps, so that one process can hold both sides.

#define Cursor XCursor
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Cursor

#include <string>
#include <vector>

namespace quorvex_test {

class XdndSource {
public:
    // The list handed over on a drop: one URI a line, each ending in CR LF.
    XdndSource(Display* display, std::vector<std::string> uris, bool offerFiles = true)
        : mDisplay(display)
        , mUris(std::move(uris))
        , mOfferFiles(offerFiles)
    {
        mWindow = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display, Atom("XdndSelection"), mWindow, CurrentTime);
        XFlush(display);
    }
    ~XdndSource()
    {
        XDestroyWindow(mDisplay, mWindow);
        XFlush(mDisplay);
    }
    XdndSource(const XdndSource&) = delete;
    XdndSource& operator=(const XdndSource&) = delete;

    void Enter(Window target)
    {
        long types[3] = { long(mOfferFiles ? Atom("text/uri-list") : Atom("text/plain")), 0, 0 };
        Send(target, "XdndEnter", { long(mWindow), 5L << 24, types[0], types[1], types[2] });
    }
    // (x, y) on the root window.
    void Position(Window target, int x, int y)
    {
        Send(target, "XdndPosition", { long(mWindow), 0, (long(x) << 16) | y, long(CurrentTime),
                                          long(Atom("XdndActionCopy")) });
    }
    void Drop(Window target) { Send(target, "XdndDrop", { long(mWindow), 0, long(CurrentTime), 0, 0 }); }
    void Leave(Window target) { Send(target, "XdndLeave", { long(mWindow), 0, 0, 0, 0 }); }

    // Takes the events waiting for the source: answers a request for the list, and notes the target's answers.
    void Serve()
    {
        while (XPending(mDisplay)) {
            XEvent event;
            XNextEvent(mDisplay, &event);
            if (event.type == SelectionRequest) {
                HandOver(event.xselectionrequest);
            } else if (event.type == ClientMessage && event.xclient.message_type == Atom("XdndStatus")) {
                statusAccepted = (event.xclient.data.l[1] & 1) != 0;
                ++statusCount;
            } else if (event.type == ClientMessage && event.xclient.message_type == Atom("XdndFinished")) {
                finished = true;
                finishedAccepted = (event.xclient.data.l[1] & 1) != 0;
            }
        }
    }

    Window WindowID() const { return mWindow; }

    int statusCount = 0;
    bool statusAccepted = false;
    bool finished = false;
    bool finishedAccepted = false;
    int listsHandedOver = 0;

private:
    ::Atom Atom(const char* name) const { return XInternAtom(mDisplay, name, False); }

    void Send(Window target, const char* type, std::vector<long> data)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.display = mDisplay;
        event.xclient.window = target;
        event.xclient.message_type = Atom(type);
        event.xclient.format = 32;
        for (size_t i = 0; i < data.size() && i < 5; ++i)
            event.xclient.data.l[i] = data[i];
        XSendEvent(mDisplay, target, False, NoEventMask, &event);
        XFlush(mDisplay);
    }

    void HandOver(const XSelectionRequestEvent& request)
    {
        XEvent reply {};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = mDisplay;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        if (request.target == Atom("text/uri-list") && request.property != None) {
            std::string list;
            for (const std::string& uri : mUris)
                list += uri + "\r\n";
            XChangeProperty(mDisplay, request.requestor, request.property, request.target, 8, PropModeReplace,
                reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
            reply.xselection.property = request.property;
            ++listsHandedOver;
        }
        XSendEvent(mDisplay, request.requestor, False, NoEventMask, &reply);
        XFlush(mDisplay);
    }

    Display* mDisplay;
    std::vector<std::string> mUris;
    bool mOfferFiles;
    Window mWindow = 0;
};

} // namespace quorvex_test
