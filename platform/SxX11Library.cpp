/*
 * Loads the X library by name on first use and resolves five Xlib entry points into one static
 * table that lives until the process ends.
 */
#include "SxX11Library.h"

#include <dlfcn.h>
#include <type_traits>

const SxX11Library* SxX11Library::get()
{
    // A function-local static is initialised once; a concurrent first call from another thread
    // waits for it to finish.
    static const SxX11Library* const library = []() -> const SxX11Library*
    {
        // Never closed: the framework and the handlers set here use it until the end.
        auto* handle = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
            return nullptr;

        static SxX11Library calls;
        bool complete = true;

        const auto resolve = [&] (auto& entry, const char* name)
        {
            entry = reinterpret_cast<std::remove_reference_t<decltype (entry)>> (dlsym (handle, name));
            // Once any lookup returns null, complete stays false, so a library missing even one
            // call yields null from get.
            complete = complete && entry != nullptr;
        };

        resolve (calls.openDisplay, "XOpenDisplay");
        resolve (calls.closeDisplay, "XCloseDisplay");
        resolve (calls.bell, "XBell");
        resolve (calls.flush, "XFlush");
        resolve (calls.setIOErrorHandler, "XSetIOErrorHandler");
        return complete ? &calls : nullptr;
    }();

    return library;
}
