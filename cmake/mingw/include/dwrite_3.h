// The Windows lane's dwrite_3.h: MinGW-w64's, plus the flag operators the Windows SDK defines for
// DWRITE_GLYPH_IMAGE_FORMATS, constexpr as the SDK's are (JUCE combines the formats in a constant);
// MinGW-w64's DEFINE_ENUM_FLAG_OPERATORS is not constexpr.
#pragma once

#include_next <dwrite_3.h>

#ifdef __cplusplus
constexpr DWRITE_GLYPH_IMAGE_FORMATS operator| (DWRITE_GLYPH_IMAGE_FORMATS a, DWRITE_GLYPH_IMAGE_FORMATS b)
{
    return DWRITE_GLYPH_IMAGE_FORMATS (UINT32 (a) | UINT32 (b));
}
constexpr DWRITE_GLYPH_IMAGE_FORMATS operator& (DWRITE_GLYPH_IMAGE_FORMATS a, DWRITE_GLYPH_IMAGE_FORMATS b)
{
    return DWRITE_GLYPH_IMAGE_FORMATS (UINT32 (a) & UINT32 (b));
}
constexpr DWRITE_GLYPH_IMAGE_FORMATS operator~(DWRITE_GLYPH_IMAGE_FORMATS a)
{
    return DWRITE_GLYPH_IMAGE_FORMATS (~UINT32 (a));
}
#endif
