#include "BareXServer.h"

#if defined(__linux__)
#include <X11/Xlib.h>
#endif

namespace gouge
{
void surviveBareXServerErrors()
{
#if defined(__linux__)
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
#endif
}
} // namespace gouge
