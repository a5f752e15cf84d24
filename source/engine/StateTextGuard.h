#pragma once

#include <string_view>

/** The checks a saved state passes before the framework's XML parser reads it. Shapes far beyond
    any state we write (about 450 bytes, a dozen tags, 21 attributes) are refused: the parser
    recurses once per nesting level (a deep block overflows the stack), its time grows faster than
    the size with depth and attribute count, and some texts send it into an endless loop or past
    the end of the text. */
namespace StateTextGuard
{
/** Largest state block accepted; the states we write are about 450 bytes. */
inline constexpr int maxStateBytes = 64 * 1024;
inline constexpr int maxStateTags = 128;
inline constexpr int maxStateAttributes = 512;

/** Strict UTF-8 (RFC 3629): the framework's own check accepts bytes that are not continuation bytes. */
bool isWellFormedUtf8 (const unsigned char* text, int numBytes);

/** Whether "<?" appears anywhere but in the declaration leading the text (after white space only):
    a processing instruction inside an element followed by text loops the parser forever. */
bool hasInstructionBeyondTheDeclaration (std::string_view text);

/** Whether every '&' in the text starts a reference the framework's XML parser reads safely: one of
    the five named ones, or a decimal or hexadecimal character reference closed by ';'. */
bool hasOnlyClosedReferences (std::string_view text);

/** Whether a block handed to setStateInformation (the framework's 8-byte header, then the XML text
    of the stated length) may go to the framework's XML parser. */
bool isPlausibleStateBlock (const void* data, int sizeInBytes);
} // namespace StateTextGuard
