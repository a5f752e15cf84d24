#include "base/FilePaths.h"

namespace gouge::render
{
namespace
{
/** The length of the UTF-8 sequence starting at text[index], or 0 when none starts there. */
size_t utf8SequenceLength (std::string_view text, size_t index)
{
    const auto lead = (unsigned char)text[index];
    if (lead < 0x80)
        return 1; // and no second byte to look at: this may be the last

    const size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
    if (length == 0 || index + length > text.size() || (length == 2 && lead < 0xc2))
        return 0;

    for (size_t i = 1; i < length; ++i)
        if (((unsigned char)text[index + i] >> 6) != 0x2)
            return 0;

    const auto second = (unsigned char)text[index + 1];
    if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second >= 0xa0) || (lead == 0xf0 && second < 0x90) ||
        (lead == 0xf4 && second >= 0x90) || lead > 0xf4)
        return 0; // overlong forms, UTF-16 surrogates, beyond U+10FFFF

    return length;
}
} // namespace

std::filesystem::path resolveAgainst (const std::filesystem::path& folder, const std::filesystem::path& name)
{
    return name.is_absolute() || folder.empty() ? name : folder / name;
}

juce::String describePath (const std::filesystem::path& path)
{
    const auto bytes = pathBytes (path);
    std::string shown;
    const auto escape = [&shown] (unsigned char byte)
    {
        static constexpr char hexDigits[] = "0123456789ABCDEF";
        shown += "\\x";
        shown += hexDigits[byte >> 4];
        shown += hexDigits[byte & 0xf];
    };

    for (size_t index = 0; index < bytes.size();)
    {
        const auto length = utf8SequenceLength (bytes, index);
        const auto lead = (unsigned char)bytes[index];
        // A control character would act on the terminal that shows the message (an escape clears it,
        // a carriage return writes over it, a newline forges a line): C0, DEL and C1 (U+0080-U+009F,
        // which some terminals read as escapes too) are shown as their bytes.
        const bool control = (length == 1 && (lead < 0x20 || lead == 0x7f)) ||
                             (length == 2 && lead == 0xc2 && (unsigned char)bytes[index + 1] < 0xa0);
        if (length > 0 && ! control)
        {
            shown.append (bytes, index, length);
            index += length;
            continue;
        }

        for (const auto end = index + juce::jmax ((size_t)1, length); index < end; ++index)
            escape ((unsigned char)bytes[index]);
    }

    return juce::String::fromUTF8 (shown.data(), (int)shown.size());
}

} // namespace gouge::render
