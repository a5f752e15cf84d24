#pragma once

namespace gouge::render
{
/** Gives each standard stream that was closed when the program started (descriptor 0, 1 or 2) the
    null device, so that nothing the program opens later (JUCE's internal socket, an output file)
    takes its number and receives what is meant for the stream. A closed standard output or error
    gets it read-only and a closed standard input write-only: using them still fails ("Bad file
    descriptor"), as it did while they were closed, so a program whose output goes nowhere says so.
    Call it first thing in main, before anything opens a file. False when the null device cannot
    be opened. One per system (StandardStreamsPosix.cpp, StandardStreamsWindows.cpp). */
bool guardStandardStreams() noexcept;

/** Whether standard error shows on a terminal (the progress line is drawn only there). */
bool standardErrorIsTerminal() noexcept;
} // namespace gouge::render
