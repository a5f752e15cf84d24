#include "engine/StateTextGuard.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cctype>

namespace StateTextGuard
{
bool isWellFormedUtf8 (const unsigned char* text, int numBytes)
{
    for (int i = 0; i < numBytes;)
    {
        const unsigned lead = text[i];
        const int extra = lead < 0x80                      ? 0
                          : (lead >= 0xc2 && lead <= 0xdf) ? 1
                          : (lead >= 0xe0 && lead <= 0xef) ? 2
                          : (lead >= 0xf0 && lead <= 0xf4) ? 3
                                                           : -1;
        if (extra < 0 || i + extra >= numBytes)
            return false;

        unsigned codePoint = extra == 0 ? lead : lead & (0x3fu >> extra);
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned next = text[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3f);
        }

        const unsigned smallest[] = {0, 0x80, 0x800, 0x10000};
        if (codePoint < smallest[extra] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += extra + 1;
    }
    return true;
}

bool hasInstructionBeyondTheDeclaration (std::string_view text)
{
    const auto first = text.find ("<?");
    if (first == std::string_view::npos)
        return false;

    const bool firstLeads = text.find_first_not_of (" \t\r\n") == first;
    return ! firstLeads || text.find ("<?", first + 2) != std::string_view::npos;
}

// The parser steps over whatever ends a hexadecimal reference, so one left open at the end of the
// text made it read past the text's end. The framework writes only closed references.
bool hasOnlyClosedReferences (std::string_view text)
{
    const auto isDecimal = [] (char c) { return c >= '0' && c <= '9'; };
    const auto isHex = [] (char c)
    { return juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char)c) >= 0; };

    // The digits from `start` on, at most `maxDigits` of them, then ';'.
    const auto digitsThenSemicolon = [&text] (std::size_t start, std::size_t maxDigits, auto isDigit)
    {
        auto end = start;
        while (end < text.size() && end - start < maxDigits && isDigit (text[end]))
            ++end;
        return end > start && end < text.size() && text[end] == ';';
    };

    for (auto at = text.find ('&'); at != std::string_view::npos; at = text.find ('&', at + 1))
    {
        const auto rest = text.substr (at + 1);
        const auto startsWith = [&rest] (std::string_view prefix)
        {
            return rest.size() >= prefix.size() &&
                   std::equal (prefix.begin(), prefix.end(), rest.begin(),
                               [] (char a, char b)
                               { return std::tolower ((unsigned char)a) == std::tolower ((unsigned char)b); });
        };
        const bool named = startsWith ("amp;") || startsWith ("quot;") || startsWith ("apos;") || startsWith ("lt;") ||
                           startsWith ("gt;");
        const bool hex = startsWith ("#x") && digitsThenSemicolon (at + 3, 8, isHex);
        const bool decimal = startsWith ("#") && digitsThenSemicolon (at + 2, 12, isDecimal);

        if (! (named || hex || decimal))
            return false;
    }

    return true;
}

bool isPlausibleStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > maxStateBytes)
        return false;

    const auto* bytes = static_cast<const char*> (data);
    const auto* end = bytes + sizeInBytes;
    if (std::count (bytes, end, '<') > maxStateTags || std::count (bytes, end, '=') > maxStateAttributes)
        return false;

    // The text the framework reads: after the 8-byte header, up to the stored length.
    const auto storedLength = (int)juce::ByteOrder::littleEndianInt (bytes + 4);
    const int textLength = juce::jlimit (0, sizeInBytes - 8, storedLength);
    return isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (bytes + 8), textLength) &&
           ! hasInstructionBeyondTheDeclaration ({bytes + 8, (std::size_t)textLength}) &&
           hasOnlyClosedReferences ({bytes + 8, (std::size_t)textLength});
}
} // namespace StateTextGuard
