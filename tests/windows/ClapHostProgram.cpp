// The CLAP test host as a Windows program: the Linux suite runs it under wine
// on the Windows build of Vesk.clap, one command per run, and compares what
// it prints and writes with the Linux bundle's.
//
//   describe                       the description, on stdout
//   render <knob> <in> <out>       audio files (see ClapSession.h)
//   state <knob> <out>             a fresh instance's state block
//   reload <in> <out>              load a block, print "loaded <0|1> knob <value>", save again
//   embed                          the editor in a top-level window of ours, resized; facts on stdout
#include "ClapSession.h"
#include "ClapTestHost.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>

using namespace vesk::clap::test;

namespace
{
struct ClientSize
{
    long width = 0, height = 0;
};

ClientSize clientSize (HWND window)
{
    RECT r {};
    GetClientRect (window, &r);
    return { r.right - r.left, r.bottom - r.top };
}

/** Distinct colours on screen in the window. */
size_t distinctColours (HWND window)
{
    const auto size = clientSize (window);
    auto* screen = GetDC (window);
    auto* memory = CreateCompatibleDC (screen);
    auto* bitmap = CreateCompatibleBitmap (screen, (int) size.width, (int) size.height);
    auto* previous = SelectObject (memory, bitmap);
    BitBlt (memory, 0, 0, (int) size.width, (int) size.height, screen, 0, 0, SRCCOPY);
    SelectObject (memory, previous);

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = (LONG) size.width;
    info.bmiHeader.biHeight = -(LONG) size.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels ((size_t) (size.width * size.height));
    GetDIBits (memory, bitmap, 0, (UINT) size.height, pixels.data(), &info, DIB_RGB_COLORS);

    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (window, screen);

    std::set<uint32_t> colours;

    for (auto p : pixels)
        colours.insert (p & 0xffffffu);

    return colours.size();
}

int embed()
{
    TestHost host;
    Instance vesk (host);
    const auto& plugin = vesk.plugin();
    const auto& gui = vesk.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);

    const char* api = nullptr;
    bool floating = true;
    gui.get_preferred_api (&plugin, &api, &floating);
    std::cout << "preferred " << (api != nullptr ? api : "-") << " " << floating << "\n"
              << "supported " << gui.is_api_supported (&plugin, CLAP_WINDOW_API_WIN32, false)
              << " floating " << gui.is_api_supported (&plugin, CLAP_WINDOW_API_WIN32, true)
              << " x11 " << gui.is_api_supported (&plugin, CLAP_WINDOW_API_X11, false) << "\n";

    // Windows hosts deliver the editor's messages in their own loop; one
    // that offers no timer gets an editor all the same.
    {
        TestHost timerless (false);
        Instance other (timerless);
        std::cout << "timerless " << other.extension<clap_plugin_gui_t> (CLAP_EXT_GUI).is_api_supported (&other.plugin(), CLAP_WINDOW_API_WIN32, false) << "\n";
    }

    WNDCLASSA windowClass {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA (nullptr);
    windowClass.lpszClassName = "VeskTestHostWindow";
    RegisterClassA (&windowClass);
    auto* parent = CreateWindowExA (0, windowClass.lpszClassName, "Vesk test host",
                                    WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE,
                                    0, 0, 1200, 1000, nullptr, nullptr, windowClass.hInstance, nullptr);

    clap_window_t window {};
    window.api = CLAP_WINDOW_API_WIN32;
    window.win32 = parent;

    const auto created = gui.create (&plugin, CLAP_WINDOW_API_WIN32, false);
    const auto parented = created && gui.set_parent (&plugin, &window);
    const auto shown = parented && gui.show (&plugin);
    std::cout << "created " << created << " parented " << parented << " shown " << shown << "\n";

    if (! shown)
        return 1;

    uint32_t width = 0, height = 0;
    gui.get_size (&plugin, &width, &height);
    auto* child = GetWindow (parent, GW_CHILD);

    // The first paint decodes the art, which on a loaded machine takes
    // seconds; a drawn scene has thousands of colours, a blank one a few.
    size_t colours = 0;

    for (int waited = 0; child != nullptr && colours <= 1000 && waited < 20000; waited += 250)
    {
        host.runLoop (plugin, 250);
        colours = distinctColours (child);
    }

    const auto first = clientSize (child);
    std::cout << "size " << width << " " << height << "\n"
              << "child " << (child != nullptr && GetParent (child) == parent) << " visible "
              << (child != nullptr && IsWindowVisible (child)) << " " << first.width << " " << first.height << "\n"
              << "colours " << colours << "\n";

    // Half as large again, as the editor accepts it.
    uint32_t newWidth = width * 3 / 2, newHeight = height * 3 / 2;
    const auto adjusted = gui.can_resize (&plugin) && gui.adjust_size (&plugin, &newWidth, &newHeight);
    const auto resized = adjusted && gui.set_size (&plugin, newWidth, newHeight);
    host.runLoop (plugin, 500);

    uint32_t reportedWidth = 0, reportedHeight = 0;
    gui.get_size (&plugin, &reportedWidth, &reportedHeight);
    const auto second = clientSize (child);
    std::cout << "resized " << resized << " to " << newWidth << " " << newHeight << " reported "
              << reportedWidth << " " << reportedHeight << " child " << second.width << " " << second.height << "\n";

    gui.destroy (&plugin);
    std::cout << "children after destroy " << (GetWindow (parent, GW_CHILD) != nullptr) << "\n";
    DestroyWindow (parent);
    return 0;
}

int run (int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";

    if (command == "describe" && argc == 2)
    {
        std::cout << describePlugin();
        return 0;
    }

    if (command == "render" && argc == 5)
        return writeFile (argv[4], toBytes (render (fromBytes (readFile (argv[3])), std::stod (argv[2])))) ? 0 : 1;

    if (command == "state" && argc == 4)
        return writeFile (argv[3], stateAt (std::stod (argv[2]))) ? 0 : 1;

    if (command == "reload" && argc == 4)
    {
        const auto result = reload (readFile (argv[2]));
        std::cout.precision (17);
        std::cout << "loaded " << result.loaded << " knob " << result.knob << "\n";
        return writeFile (argv[3], result.saved) ? 0 : 1;
    }

    if (command == "embed" && argc == 2)
        return embed();

    std::cerr << "usage: describe | render <knob> <in> <out> | state <knob> <out> | reload <in> <out> | embed\n";
    return 2;
}
}

int main (int argc, char** argv)
{
    // Lines end as on Linux, so that the two sides' text compares as it is.
    _setmode (_fileno (stdout), _O_BINARY);

    try
    {
        return run (argc, argv);
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
