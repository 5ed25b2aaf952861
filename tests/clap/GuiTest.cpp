// The editor embedded in a host's X11 window, with the host running the
// plug-in's timer and descriptors. Needs an X server: ctest runs these under
// xvfb-run; without a display they are skipped.

#include "ClapTestHost.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <memory>
#include <thread>

using namespace vesk::clap::test;

namespace
{
// Like the toolkits hosts are built on, keep X errors from ending the
// process: without a window manager (as under Xvfb) the framework asks
// for window-manager properties the server has never heard of.
int xErrors = 0;
int countXError (Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}

/** A plain top-level X11 window standing in for the host's plug-in frame. */
struct HostWindow
{
    HostWindow()
    {
        XSetErrorHandler (countXError);
        display = XOpenDisplay (nullptr);

        if (display != nullptr)
        {
            window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 900, 0, 0, 0);
            XMapWindow (display, window);
            XSync (display, False);
        }
    }

    ~HostWindow()
    {
        if (display != nullptr)
        {
            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }
    }

    std::vector<Window> children() const
    {
        Window root = 0, parent = 0, *list = nullptr;
        unsigned int n = 0;
        XSync (display, False);
        XQueryTree (display, window, &root, &parent, &list, &n);
        std::vector<Window> result (list, list + n);

        if (list != nullptr)
            XFree (list);

        return result;
    }

    XWindowAttributes attributes (Window w) const
    {
        XWindowAttributes a {};
        XSync (display, False);
        XGetWindowAttributes (display, w, &a);
        return a;
    }

    /** Whether anything but black has been drawn at the window's centre. */
    bool isPainted (Window w) const
    {
        const auto a = attributes (w);
        auto* image = XGetImage (display, w, a.width / 2, a.height / 2, 1, 1, AllPlanes, ZPixmap);

        if (image == nullptr)
            return false;

        const auto pixel = XGetPixel (image, 0, 0);
        XDestroyImage (image);
        return (pixel & 0xffffffu) != 0;
    }

    /** Presses the first button at one point, moves to another and lets go. */
    void drag (Window w, int fromX, int fromY, int toX, int toY) const
    {
        auto send = [&] (int type, int x, int y, unsigned int state, long mask) {
            XEvent e {};
            e.type = type;
            e.xbutton.display = display;
            e.xbutton.window = w;
            e.xbutton.root = DefaultRootWindow (display);
            e.xbutton.x = x;
            e.xbutton.y = y;
            e.xbutton.state = state;
            e.xbutton.same_screen = True;

            if (type == MotionNotify)
                e.xmotion.is_hint = NotifyNormal;
            else
                e.xbutton.button = Button1;

            XSendEvent (display, w, True, mask, &e);
            XFlush (display);
        };

        send (ButtonPress, fromX, fromY, 0, ButtonPressMask);

        for (int step = 1; step <= 4; ++step)
            send (MotionNotify, fromX + (toX - fromX) * step / 4, fromY + (toY - fromY) * step / 4,
                  Button1Mask, ButtonMotionMask | PointerMotionMask);

        send (ButtonRelease, toX, toY, Button1Mask, ButtonReleaseMask);
    }

    Display* display = nullptr;
    Window window = 0;
};

struct GuiFixture : ::testing::Test
{
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr || frame.display == nullptr)
            GTEST_SKIP() << "no X display";
    }

    HostWindow frame;
    TestHost host;
    Instance vesk { host };
    const clap_plugin_t& p = vesk.plugin();
    const clap_plugin_gui_t& gui = vesk.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);

    std::pair<uint32_t, uint32_t> size() const
    {
        uint32_t w = 0, h = 0;
        EXPECT_TRUE (gui.get_size (&p, &w, &h));
        return { w, h };
    }

    Window embedded() const
    {
        const auto children = frame.children();
        return children.size() == 1 ? children.front() : 0;
    }

    /** Runs the host's loop until the editor has painted itself inside
            the host's window, for up to 90 s: a first paint decodes the art.
            Alone it takes a second or two; a sanitizer build sharing the
            machine with a full parallel test run has taken over 20 s. */
    void waitForFirstPaint()
    {
        for (int waited = 0; waited < 90000 && (embedded() == 0 || ! frame.isPainted (embedded())); waited += 100)
            host.runLoop (p, 100);
    }

    /** Creates the editor and shows it inside the host's window. */
    void openEditor()
    {
        ASSERT_TRUE (gui.create (&p, CLAP_WINDOW_API_X11, false));
        clap_window_t parent { CLAP_WINDOW_API_X11, {} };
        parent.x11 = frame.window;
        ASSERT_TRUE (gui.set_parent (&p, &parent));
        ASSERT_TRUE (gui.show (&p));
    }
};
}

TEST_F (GuiFixture, EmbedsShowsResizesAndDestroysTheEditor)
{
    EXPECT_TRUE (gui.is_api_supported (&p, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui.is_api_supported (&p, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui.is_api_supported (&p, "cocoa", false));

    ASSERT_TRUE (gui.create (&p, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui.create (&p, CLAP_WINDOW_API_X11, false)) << "a second editor";
    EXPECT_TRUE (gui.set_scale (&p, 1.0));

    const auto [width, height] = size();
    EXPECT_GT (width, 0u);
    EXPECT_GT (height, 0u);

    clap_window_t wrongApi { "win32", {} };
    wrongApi.x11 = frame.window;
    EXPECT_FALSE (gui.set_parent (&p, &wrongApi));
    EXPECT_FALSE (gui.set_parent (&p, nullptr));

    clap_window_t parent { CLAP_WINDOW_API_X11, {} };
    parent.x11 = frame.window;
    ASSERT_TRUE (gui.set_parent (&p, &parent));
    ASSERT_TRUE (gui.show (&p));
    host.runLoop (p, 600);

    waitForFirstPaint();

    EXPECT_GT (host.timerCallbacks, 0);
    EXPECT_GT (host.fdCallbacks, 0) << "the framework's messages never came through the host";

    const auto child = embedded();
    ASSERT_NE (child, 0u) << "the editor is not inside the host's window";
    auto attributes = frame.attributes (child);
    EXPECT_EQ (attributes.map_state, IsViewable);
    EXPECT_EQ ((uint32_t) attributes.width, width);
    EXPECT_EQ ((uint32_t) attributes.height, height);
    EXPECT_TRUE (frame.isPainted (child)) << "the editor was never painted";

    // Resizing as a host does: ask, adjust, set.
    ASSERT_TRUE (gui.can_resize (&p));
    clap_gui_resize_hints_t hints {};
    ASSERT_TRUE (gui.get_resize_hints (&p, &hints));
    EXPECT_TRUE (hints.can_resize_horizontally && hints.can_resize_vertically);

    uint32_t w = width + 120, h = height + 60;
    ASSERT_TRUE (gui.adjust_size (&p, &w, &h));
    ASSERT_TRUE (gui.set_size (&p, w, h));
    EXPECT_EQ (size(), std::make_pair (w, h));
    host.runLoop (p, 200);
    attributes = frame.attributes (child);
    EXPECT_EQ ((uint32_t) attributes.width, w);
    EXPECT_EQ ((uint32_t) attributes.height, h);

    ASSERT_TRUE (gui.hide (&p));
    host.runLoop (p, 100);
    EXPECT_NE (frame.attributes (child).map_state, IsViewable);
    ASSERT_TRUE (gui.show (&p));
    host.runLoop (p, 100);
    EXPECT_EQ (frame.attributes (child).map_state, IsViewable);

    gui.destroy (&p);
    host.runLoop (p, 100);
    EXPECT_TRUE (frame.children().empty()) << "the editor's window outlived destroy()";

    EXPECT_FALSE (gui.get_size (&p, &w, &h));
    EXPECT_FALSE (gui.show (&p));
    EXPECT_FALSE (gui.set_parent (&p, &parent));
    gui.destroy (&p);
}

TEST_F (GuiFixture, EditorGesturesReachTheHostAsFramedValues)
{
    ASSERT_NO_FATAL_FAILURE (openEditor());
    host.runLoop (p, 400);

    // Turn the blower's dial up: it sits at (13, 329, 46, 46) on the
    // 560 x 420 design canvas, scaled to the editor's size.
    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui.get_size (&p, &width, &height));
    const auto scale = (double) width / 560.0;
    const auto centreX = (int) (36.0 * scale), centreY = (int) (352.0 * scale);
    frame.drag (embedded(), centreX, centreY, centreX, centreY - (int) (60.0 * scale));

    // Give a loaded machine time to deliver the events.
    for (int waited = 0; waited < 4000 && host.flushRequests == 0; waited += 100)
        host.runLoop (p, 100);

    ASSERT_GT (host.flushRequests, 0) << "the editor's change was not announced";
    OutputEvents out;
    InputEvents none;
    vesk.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS).flush (&p, none.list(), out.list());

    ASSERT_GE (out.received.size(), 3u);
    EXPECT_EQ (out.received.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ (out.received.back().type, CLAP_EVENT_PARAM_GESTURE_END);

    for (const auto& e : out.received)
        EXPECT_EQ (e.paramId, vesk.knobId());

    const auto lastValue = std::find_if (out.received.rbegin(), out.received.rend(), [] (const auto& e) {
        return e.type == CLAP_EVENT_PARAM_VALUE;
    });
    ASSERT_NE (lastValue, out.received.rend());
    EXPECT_NEAR (lastValue->value, vesk.knob(), 1.0e-4);
    EXPECT_NE (vesk.knob(), 35.0);

    gui.destroy (&p);
}

TEST_F (GuiFixture, AutomationWithTheEditorOpenTakesNoLockAndAllocatesNothingOnTheAudioThread)
{
    ASSERT_NO_FATAL_FAILURE (openEditor());
    ASSERT_TRUE (vesk.activate());
    host.runLoop (p, 300);

    // Blocks with a ramp of values each, on a thread of their own as a host's
    // audio thread, while this thread runs the host's loop in between.
    std::vector<float> left (256), right (256);
    size_t allocations = 0, locks = 0;
    double lastValue = 0.0;

    for (int block = 0; block < 20; ++block)
    {
        InputEvents events;

        for (uint32_t i = 0; i < 4; ++i)
        {
            lastValue = 10.0 + block * 4.0 + i;
            events.paramValue (i * 64, vesk.knobId(), lastValue);
        }

        std::thread audio ([&] {
            const ScopedAllocationCounter allocationCounter;
            const ScopedLockCounter lockCounter;
            vesk.process (left, right, events);
            allocations += allocationCounter.count();
            locks += lockCounter.count();
        });
        audio.join();
        host.runLoop (p, 20);
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
    EXPECT_NEAR (vesk.knob(), lastValue, 1.0e-4);
    gui.destroy (&p);
}

TEST_F (GuiFixture, ScaleChangesTheReportedSize)
{
    ASSERT_TRUE (gui.create (&p, CLAP_WINDOW_API_X11, false));
    const auto [width, height] = size();

    if (! gui.set_scale (&p, 2.0))
        GTEST_SKIP() << "the framework scales from the desktop on this display";

    const auto [w2, h2] = size();
    EXPECT_NEAR (w2, 2.0 * width, 2.0);
    EXPECT_NEAR (h2, 2.0 * height, 2.0);
    gui.destroy (&p);
}

TEST_F (GuiFixture, ScalesThatAreNoScaleOrAbsurdAreRefused)
{
    ASSERT_TRUE (gui.create (&p, CLAP_WINDOW_API_X11, false));
    const auto before = size();
    constexpr auto infinity = std::numeric_limits<double>::infinity();

    for (const double scale : { 0.0, -1.0, -2.0, 1.0e-6, 0.25, 8.5, 32.0, 64.0, 1.0e300,
                                std::numeric_limits<double>::quiet_NaN(), infinity, -infinity })
    {
        EXPECT_FALSE (gui.set_scale (&p, scale)) << scale;
        EXPECT_EQ (size(), before) << scale;
    }

    gui.destroy (&p);
}

TEST_F (GuiFixture, TheWindowStaysWithinTheEditorsLimitsWhateverTheHostAsks)
{
    ASSERT_NO_FATAL_FAILURE (openEditor());

    // The editor spans 560 x 420 to 6000 x 6000 of its own pixels; a scale
    // enlarges its pixels, and the window never outgrows 6000 x 6000.
    constexpr uint32_t most = std::numeric_limits<uint32_t>::max();
    const std::pair<uint32_t, uint32_t> requests[] {
        { 1, 1 },
        { 0, 0 },
        { 100000, 100000 },
        { most, most },
        { 100000, 1 },
        { 1, 100000 },
        { 1500, 1000 },
    };

    for (const double scale : { 0.5, 1.0, 2.0, 6.0, 8.0 })
    {
        SCOPED_TRACE (scale);

        if (! gui.set_scale (&p, scale))
            GTEST_SKIP() << "the framework scales from the desktop on this display";

        const auto smallest = std::make_pair ((uint32_t) (560 * scale), (uint32_t) (420 * scale));
        const auto largestSide = (uint32_t) std::min (6000.0, 6000.0 * scale);

        auto expectWithinLimits = [&] (std::pair<uint32_t, uint32_t> s) {
            EXPECT_GE (s.first, smallest.first);
            EXPECT_GE (s.second, smallest.second);
            EXPECT_LE (s.first, largestSide);
            EXPECT_LE (s.second, largestSide);
        };

        expectWithinLimits (size());

        for (const auto& [w, h] : requests)
        {
            SCOPED_TRACE (testing::Message() << w << " x " << h);
            uint32_t adjustedW = w, adjustedH = h;
            ASSERT_TRUE (gui.adjust_size (&p, &adjustedW, &adjustedH));
            expectWithinLimits ({ adjustedW, adjustedH });

            // set_size lands where adjust_size said, and says whether that
            // was the size asked for.
            EXPECT_EQ (gui.set_size (&p, w, h), adjustedW == w && adjustedH == h);
            EXPECT_EQ (size(), std::make_pair (adjustedW, adjustedH));
        }

        uint32_t w = 1, h = 1;
        ASSERT_TRUE (gui.adjust_size (&p, &w, &h));
        EXPECT_EQ (std::make_pair (w, h), smallest);
        w = h = most;
        ASSERT_TRUE (gui.adjust_size (&p, &w, &h));
        EXPECT_EQ (std::make_pair (w, h), std::make_pair (largestSide, largestSide));
    }

    // Painted at the largest size of the largest scale.
    EXPECT_TRUE (gui.set_size (&p, 6000, 6000));
    host.runLoop (p, 300);
    EXPECT_EQ (frame.attributes (embedded()).width, 6000);
    gui.destroy (&p);
}

namespace
{
/** Forks as a host may: the child serves the plug-in's main-thread calls
        (its loop) for a while and leaves with the code `child` returns; the
        parent waits for it. The framework's timers post while nobody runs the
        loop, so messages wait in its queue at the fork. */
template <typename ChildWork>
void forkAChildThatRunsTheLoop (TestHost& host, const clap_plugin_t& p, ChildWork child)
{
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    const auto pid = fork();
    ASSERT_NE (pid, -1);

    if (pid == 0)
    {
        alarm (20);
        host.runLoop (p, 300);
        _exit (child());
    }

    int status = 0;
    ASSERT_EQ (waitpid (pid, &status, 0), pid);
    EXPECT_TRUE (WIFEXITED (status)) << "the child did not finish";
    EXPECT_EQ (WEXITSTATUS (status), 0) << "the child's check failed";
}
}

TEST_F (GuiFixture, AHostThatForkedStillGetsAWorkingEditor)
{
#if VESK_ADDRESS_SANITIZER
    // This compiler's AddressSanitizer takes no lock around fork(): a child
    // forked while another thread is inside its allocator waits for ever on
    // the first allocation, whatever the plug-in does.
    GTEST_SKIP() << "a forked child of a threaded process cannot allocate safely under this AddressSanitizer";
#endif

    const struct
    {
        const char* name;
        bool editorBeforeTheFork;
    } cases[] {
        { "no editor before the fork", false },
        { "an editor before the fork", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.editorBeforeTheFork)
        {
            ASSERT_TRUE (gui.create (&p, CLAP_WINDOW_API_X11, false));
            gui.destroy (&p);
        }

        host.runLoop (p, 100);

        // A child that inherited the framework's X11 connection must leave it
        // to the parent: no editor there.
        forkAChildThatRunsTheLoop (host, p, [&] {
            return c.editorBeforeTheFork && gui.create (&p, CLAP_WINDOW_API_X11, false) ? 1 : 0;
        });

        // A hang ends the test program here instead of the whole run.
        alarm (60);
        ASSERT_NO_FATAL_FAILURE (openEditor());

        waitForFirstPaint();

        ASSERT_NE (embedded(), 0u);
        EXPECT_TRUE (frame.isPainted (embedded())) << "the editor was never painted";
        gui.destroy (&p);
        host.runLoop (p, 100);
        alarm (0);
    }
}

TEST_F (GuiFixture, DestroyingTheInstanceTakesTheEditorWithIt)
{
    TestHost otherHost;
    {
        Instance other (otherHost);
        const auto& q = other.plugin();
        const auto& otherGui = other.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
        ASSERT_TRUE (otherGui.create (&q, CLAP_WINDOW_API_X11, false));
        clap_window_t parent { CLAP_WINDOW_API_X11, {} };
        parent.x11 = frame.window;
        ASSERT_TRUE (otherGui.set_parent (&q, &parent));
        ASSERT_TRUE (other.activate());
        otherHost.runLoop (q, 200);
        ASSERT_EQ (frame.children().size(), 1u);
    }

    host.runLoop (p, 200);
    EXPECT_TRUE (frame.children().empty());
    EXPECT_TRUE (otherHost.timers.empty());
    EXPECT_TRUE (otherHost.fds.empty());
}

//==============================================================================
TEST (ClapGuiRefusals, NoEditorWithoutTheHostsLoopOrBeforeCreate)
{
    TestHost hostWithoutLoop (false);
    Instance vesk (hostWithoutLoop);
    const auto& p = vesk.plugin();
    const auto& gui = vesk.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);

    EXPECT_FALSE (gui.is_api_supported (&p, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui.create (&p, CLAP_WINDOW_API_X11, false));

    uint32_t w = 0, h = 0;
    clap_window_t parent { CLAP_WINDOW_API_X11, {} };
    parent.x11 = 1;
    EXPECT_FALSE (gui.get_size (&p, &w, &h));
    EXPECT_FALSE (gui.set_size (&p, 100, 100));
    EXPECT_FALSE (gui.adjust_size (&p, &w, &h));
    EXPECT_FALSE (gui.set_parent (&p, &parent));
    EXPECT_FALSE (gui.show (&p));
    EXPECT_FALSE (gui.hide (&p));
    EXPECT_FALSE (gui.can_resize (&p));
    gui.destroy (&p);
    EXPECT_TRUE (hostWithoutLoop.timers.empty());
}

TEST (ClapGuiRefusals, LoopRegistrationsEndWithTheInstance)
{
    TestHost host;
    {
        Instance vesk (host);
        EXPECT_EQ (host.timers.size(), 1u);
        EXPECT_FALSE (host.fds.empty()) << "the framework's message queue was not handed to the host";
    }
    EXPECT_TRUE (host.timers.empty());
    EXPECT_TRUE (host.fds.empty());
}

TEST (ClapGuiRefusals, TheFrameworksDescriptorsMoveToAHostThatRemains)
{
    // The descriptors are the process's, not an instance's: they live with one
    // host at a time and must move on when that host's instance goes.
    TestHost first, second;
    auto firstVesk = std::make_unique<Instance> (first);
    Instance secondVesk (second);
    ASSERT_FALSE (first.fds.empty());
    EXPECT_TRUE (second.fds.empty()) << "one descriptor watched by two hosts";

    const auto fds = first.fds;
    firstVesk.reset();
    EXPECT_TRUE (first.fds.empty());
    EXPECT_EQ (second.fds, fds);
}
