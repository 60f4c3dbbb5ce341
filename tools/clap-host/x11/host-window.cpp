/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "plenna/testhost/host-window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>

namespace plenna::testhost
{
namespace
{
// The header keeps the Display pointer as void *; this casts it back.
Display *dpy(void *display) { return static_cast<Display *>(display); }

// Logs each X protocol error to stderr and returns, so Xlib carries on instead of running its
// default handler.
int logAndContinue(Display *, XErrorEvent *event)
{
    std::fprintf(stderr, "X error %d (request %d) ignored\n", event->error_code, event->request_code);
    return 0;
}
} // namespace

// Replaces the Xlib error handler for the whole process, so it covers every display connection the
// process opens.
void installTolerantXErrorHandler() { XSetErrorHandler(logAndContinue); }

// Opens the default display, creates and maps a top-level window of the given size, and returns
// the object that owns both. With no display it returns null and sets *error when one is given.
std::unique_ptr<HostWindow> HostWindow::open(uint32_t width, uint32_t height, std::string *error)
{
    installTolerantXErrorHandler();
    Display *display = XOpenDisplay(nullptr);
    if (!display)
    {
        if (error)
            *error = "no X display";
        return nullptr;
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                              BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, "Plenna test host");
    // Substructure notifications report child windows created inside this one.
    XSelectInput(display, window, StructureNotifyMask | SubstructureNotifyMask);
    XMapWindow(display, window);
    // Waits until the server has handled the map request, so the window exists on the server
    // before the caller uses its id.
    XSync(display, False);
    return std::unique_ptr<HostWindow>(new HostWindow(display, window));
}

// The window id is kept in the CLAP window struct, tagged as X11, so the struct can be handed on
// as is.
HostWindow::HostWindow(void *display, unsigned long window) : _display(display)
{
    _clapWindow.api = CLAP_WINDOW_API_X11;
    _clapWindow.x11 = window;
}

// Destroys the window before closing the connection that created it.
HostWindow::~HostWindow()
{
    XDestroyWindow(dpy(_display), _clapWindow.x11);
    XCloseDisplay(dpy(_display));
}

// The caller can poll this descriptor for readability and then call processEvents to drain it.
int HostWindow::connectionFd() const { return ConnectionNumber(dpy(_display)); }

// Reads and throws away every queued event so the queue does not grow; nothing is dispatched.
void HostWindow::processEvents()
{
    while (XPending(dpy(_display)) > 0)
    {
        XEvent event;
        XNextEvent(dpy(_display), &event);
    }
}

// Simulates a left click at (x, y) inside child. It first moves the real pointer there, then sends
// motion, press and release events to child.
void HostWindow::sendClick(unsigned long child, int x, int y)
{
    Display *d = dpy(_display);
    const Window root = DefaultRootWindow(d);
    Window inside = 0;
    int rootX = 0, rootY = 0;
    // Turns child-relative coordinates into root coordinates: (10, 20) in a child at (100, 50) on
    // screen gives (110, 70).
    XTranslateCoordinates(d, child, root, x, y, &rootX, &rootY, &inside);
    // Toolkits ask the server where the pointer is (menus follow it): it must be where the click is.
    XWarpPointer(d, None, root, 0, 0, 0, 0, rootX, rootY);
    // Motion and button events share their layout (is_hint where button is, 0 for motion).
    struct Step
    {
        int type;
        long mask;
        unsigned int state, button;
    };
    // The release step has Button1Mask in its state because the button is still held at that
    // moment; the press step's state is empty.
    for (const auto &step : {Step{MotionNotify, PointerMotionMask, 0, 0}, Step{ButtonPress, ButtonPressMask, 0, Button1},
                             Step{ButtonRelease, ButtonReleaseMask, Button1Mask, Button1}})
    {
        XEvent event{};
        auto &b = event.xbutton;
        b.type = step.type;
        b.display = d;
        b.window = child;
        b.root = root;
        b.time = CurrentTime;
        b.x = x;
        b.y = y;
        b.x_root = rootX;
        b.y_root = rootY;
        b.state = step.state;
        b.button = step.button;
        b.same_screen = True;
        // Propagate is True: if child does not select the mask, the event goes up to the nearest
        // ancestor that does.
        XSendEvent(d, child, True, step.mask, &event);
    }
    // Waits until the server has handled the sent events before returning.
    XSync(d, False);
}

// Sends a press and a release of the key named by keySymbol to child. An unknown name gives
// NoSymbol, and its keycode lookup yields 0.
void HostWindow::sendKey(unsigned long child, const char *keySymbol)
{
    Display *d = dpy(_display);
    for (const int type : {KeyPress, KeyRelease})
    {
        XEvent event{};
        auto &k = event.xkey;
        k.type = type;
        k.display = d;
        k.window = child;
        k.root = DefaultRootWindow(d);
        k.time = CurrentTime;
        k.keycode = XKeysymToKeycode(d, XStringToKeysym(keySymbol));
        k.same_screen = True;
        XSendEvent(d, child, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XSync(d, False);
}

// Gives keyboard focus to the host window. If the window stops being viewable, RevertToParent
// hands the focus to its parent.
void HostWindow::takeFocus()
{
    XSetInputFocus(dpy(_display), _clapWindow.x11, RevertToParent, CurrentTime);
    XSync(dpy(_display), False);
}

void HostWindow::resize(uint32_t width, uint32_t height)
{
    XResizeWindow(dpy(_display), _clapWindow.x11, width, height);
    XSync(dpy(_display), False);
}

// Asks the server each time, so the result reflects any resize, whether from resize() or from the
// window manager.
std::pair<uint32_t, uint32_t> HostWindow::size() const
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(dpy(_display), _clapWindow.x11, &attributes);
    return {uint32_t(attributes.width), uint32_t(attributes.height)};
}

// Lists the direct children of the host window with their size and whether each is viewable. If
// the tree query fails, the list is empty.
std::vector<HostWindow::Child> HostWindow::children() const
{
    Window root = 0, parent = 0, *list = nullptr;
    unsigned int count = 0;
    std::vector<Child> result;
    // Syncing first makes sure children created by requests already sent are included.
    XSync(dpy(_display), False);
    if (!XQueryTree(dpy(_display), _clapWindow.x11, &root, &parent, &list, &count))
        return result;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(dpy(_display), list[i], &attributes);
        result.push_back({list[i], uint32_t(attributes.width), uint32_t(attributes.height),
                          attributes.map_state == IsViewable});
    }
    // XQueryTree allocates the list, and it must be released with XFree.
    if (list)
        XFree(list);
    return result;
}

namespace
{
// Reads the window's on-screen pixels into packed RGB rows, three bytes per pixel. Through width
// and height it reports the area actually read, which can be smaller than the window.
std::vector<uint8_t> capture(Display *display, Window window, uint32_t &width, uint32_t &height)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    // X has pixels only for what is on the screen: a window reaching past its right or
    // bottom edge is read up to there.
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
    const int screenWidth = WidthOfScreen(attributes.screen), screenHeight = HeightOfScreen(attributes.screen);
    // A 400-wide window at x = 1800 on a 1920-wide screen gives min(400, 120) = 120. A window
    // wholly past the right edge gives a negative value, which is clamped to 0.
    width = uint32_t(std::clamp(std::min(attributes.width, screenWidth - x), 0, attributes.width));
    height = uint32_t(std::clamp(std::min(attributes.height, screenHeight - y), 0, attributes.height));
    std::vector<uint8_t> rgb;
    if (width == 0 || height == 0)
        return rgb;
    XImage *image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image)
        return rgb;
    rgb.reserve(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const unsigned long pixel = XGetPixel(image, int(x), int(y));
            // Each pixel is masked per channel and shifted, so pixel bits 16-23, 8-15 and 0-7
            // become the red, green and blue bytes.
            rgb.push_back(uint8_t((pixel & image->red_mask) >> 16));
            rgb.push_back(uint8_t((pixel & image->green_mask) >> 8));
            rgb.push_back(uint8_t(pixel & image->blue_mask));
        }
    XDestroyImage(image);
    return rgb;
}
} // namespace

std::vector<uint8_t> HostWindow::captureRgb(uint32_t &width, uint32_t &height) const
{
    return capture(dpy(_display), _clapWindow.x11, width, height);
}

// Opens its own connection for one capture of any window id and closes it afterwards, so no
// HostWindow is needed.
std::vector<uint8_t> captureWindowRgb(unsigned long window, uint32_t &width, uint32_t &height)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    auto rgb = capture(display, window, width, height);
    XCloseDisplay(display);
    return rgb;
}

// Returns the share of pixels that are neither pure black nor pure white; greys count as painted.
// Pixels black, red, white and (128,128,128) give 2 / 4 = 0.5, and empty input gives 0.
double paintedShare(const std::vector<uint8_t> &rgb)
{
    size_t painted = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        painted += !(rgb[i] == rgb[i + 1] && rgb[i + 1] == rgb[i + 2] && (rgb[i] == 0 || rgb[i] == 255));
    return rgb.empty() ? 0.0 : double(painted) / double(rgb.size() / 3);
}

// Returns false when nothing was captured, as for a window wholly off screen, or when writing the
// PNG fails.
bool HostWindow::savePng(const std::filesystem::path &path) const
{
    uint32_t width = 0, height = 0;
    const auto rgb = captureRgb(width, height);
    return !rgb.empty() && writeRgbPng(path, rgb, width, height);
}
} // namespace plenna::testhost
