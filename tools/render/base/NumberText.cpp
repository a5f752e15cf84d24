#include "base/NumberText.h"

#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace gouge::render
{
juce::String formatNumber (double value, int maxDecimals)
{
    // juce::String (x, 0) would print every digit, so at least one decimal is asked for.
    auto text = juce::String (value, juce::jmax (maxDecimals, 1));
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    return text == "-0" ? juce::String ("0") : text;
}

namespace
{
/** -?([0-9]+(\.[0-9]*)?|\.[0-9]+), checked in one pass: a regular expression engine recurses per
    character and overflows the stack on a long enough number. */
bool isPlainDecimal (std::string_view text)
{
    if (text.starts_with ('-'))
        text.remove_prefix (1);

    bool seenPoint = false;
    bool seenDigit = false;
    for (const char c : text)
    {
        if (c >= '0' && c <= '9')
            seenDigit = true;
        else if (c == '.' && ! seenPoint)
            seenPoint = true;
        else
            return false;
    }
    return seenDigit;
}
} // namespace

std::optional<double> parsePlainDecimal (std::string_view text)
{
    if (! isPlainDecimal (text))
        return std::nullopt;

    // The classic locale's reader (strtod under the C locale): the point is '.' whatever the
    // user's locale says, and the standard library's from_chars for doubles is not everywhere.
    std::istringstream stream{std::string (text)};
    stream.imbue (std::locale::classic());
    double value = 0.0;
    stream >> value;
    if (! stream.fail() && stream.eof() && std::isfinite (value))
        return value;

    // The grammar holds, so the value is beyond a double's range: too large is refused, too small
    // is 0 (which some standard libraries report as a failure and others do not).
    const auto digits = text.substr (text.starts_with ('-') ? 1 : 0);
    if (digits.substr (0, digits.find ('.')).find_first_not_of ('0') == std::string_view::npos)
        return 0.0;
    return std::nullopt;
}

std::string roundTripText (double value)
{
    const auto written = [value] (bool fixed, int precision)
    {
        std::ostringstream stream;
        stream.imbue (std::locale::classic());
        if (fixed)
            stream << std::fixed;
        stream.precision (precision);
        stream << value;
        return stream.str();
    };
    const auto readsBack = [value] (const std::string& text)
    {
        std::istringstream stream (text);
        stream.imbue (std::locale::classic());
        double read = 0.0;
        return static_cast<bool> (stream >> read) && read == value;
    };

    // Plain digits where they are few ("150", "0.0001"), an exponent beyond; 17 significant digits
    // always read back exactly.
    if (std::abs (value) < 1.0e15 && (value == 0.0 || std::abs (value) >= 1.0e-5))
        for (int decimals = 0; decimals <= 22; ++decimals)
            if (const auto text = written (true, decimals); readsBack (text))
                return text;
    for (int digits = 1; digits < 17; ++digits)
        if (const auto text = written (false, digits); readsBack (text))
            return text;
    return written (false, 17);
}
} // namespace gouge::render
