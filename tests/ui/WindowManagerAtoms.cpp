#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
// The framework's windows name window-manager atoms that only exist once some client has
// created them. On a bare virtual display nobody has, and the first window then dies of a
// BadAtom error. Create them before any test opens a window, and keep this connection open so
// the server does not reset and drop them again.
class WindowManagerAtoms : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!x11.open("libX11.so.6"))
            return;
        using OpenDisplay = void* (*)(const char*);
        using InternAtom = unsigned long (*)(void*, const char*, int);
        const auto openDisplay = reinterpret_cast<OpenDisplay>(x11.getFunction("XOpenDisplay"));
        const auto internAtom = reinterpret_cast<InternAtom>(x11.getFunction("XInternAtom"));
        if (openDisplay == nullptr || internAtom == nullptr)
            return;
        display = openDisplay(nullptr);
        if (display == nullptr)
            return;
        for (const char* name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW",
                                 "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                                 "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"})
            internAtom(display, name, 0);
    }

    // Every test is done: the atoms may go with the connection now.
    void TearDown() override
    {
        using CloseDisplay = int (*)(void*);
        if (const auto closeDisplay =
                reinterpret_cast<CloseDisplay>(x11.getFunction("XCloseDisplay"));
            display != nullptr && closeDisplay != nullptr)
            closeDisplay(display);
        display = nullptr;
    }

private:
    juce::DynamicLibrary x11;
    void* display = nullptr;
};

[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new WindowManagerAtoms);
} // namespace
