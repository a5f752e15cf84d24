#pragma once

// For the programs that open JUCE windows where no window manager runs (Xvfb in the tests, the
// editor speed tool, gouge-render's pictures): some atoms the windowing code asks for do not exist
// there, and Xlib's default handler would end the process on those harmless errors.

namespace gouge
{
/** Lets the process live through the X errors a bare X server raises; call it first in main.
    Does nothing where there is no X. */
void surviveBareXServerErrors();
} // namespace gouge
