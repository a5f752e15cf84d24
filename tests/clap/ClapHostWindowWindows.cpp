#include "ClapHostWindow.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace gouge::claptest
{
struct HostWindow::Native
{
    HWND window = nullptr;
};

namespace
{
const wchar_t* windowClass()
{
    static const wchar_t* const name = []
    {
        WNDCLASSEXW description{};
        description.cbSize = sizeof description;
        description.lpfnWndProc = DefWindowProcW;
        description.hInstance = GetModuleHandleW (nullptr);
        description.lpszClassName = L"GougeClapTestHostWindow";
        RegisterClassExW (&description);
        return description.lpszClassName;
    }();
    return name;
}
} // namespace

const char* HostWindow::api() { return CLAP_WINDOW_API_WIN32; }

std::string HostWindow::unavailableReason() { return {}; } // a Windows session always has a desktop

std::string HostWindow::closingUnsupportedReason()
{
    const auto ntdll = GetModuleHandleW (L"ntdll.dll");
    if (ntdll == nullptr || GetProcAddress (ntdll, "wine_get_version") == nullptr)
        return {};
    return "under Wine: its IDXGIOutput::WaitForVBlank is a stub that fails, so JUCE's VBlankThread (started "
           "for the editor's window) never reads its exit flag and the editor's destroy waits for it forever";
}

HostWindow::HostWindow (uint32_t width, uint32_t height)
    : native (std::make_unique<Native>())
{
    // A popup has no frame: its window size is its inner size, as an X11 window's is.
    native->window = CreateWindowExW (0, windowClass(), L"gouge CLAP test host", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                                      (int)width, (int)height, nullptr, nullptr, GetModuleHandleW (nullptr), nullptr);
    if (native->window != nullptr)
        ShowWindow (native->window, SW_SHOWNOACTIVATE);
}

HostWindow::~HostWindow()
{
    if (native->window != nullptr)
        DestroyWindow (native->window);
}

bool HostWindow::isOpen() const { return native->window != nullptr; }

clap_window HostWindow::asParent() const
{
    clap_window window{};
    window.api = CLAP_WINDOW_API_WIN32;
    window.win32 = native->window;
    return window;
}

std::vector<WindowSize> HostWindow::children() const
{
    std::vector<WindowSize> found;
    if (native->window == nullptr)
        return found;

    for (HWND child = GetWindow (native->window, GW_CHILD); child != nullptr; child = GetWindow (child, GW_HWNDNEXT))
    {
        RECT bounds{};
        GetWindowRect (child, &bounds);
        found.push_back ({(uint32_t)(bounds.right - bounds.left), (uint32_t)(bounds.bottom - bounds.top)});
    }
    return found;
}

// The windows belong to this thread: every call on them has taken effect when it returns.
void HostWindow::sync() const {}
} // namespace gouge::claptest
