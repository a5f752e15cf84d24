// The Windows lane's d2d1_3.h: Wine's (build/mingw-wine-headers, which MinGW-w64 10 lacks), plus the
// sprite batch and the colour-glyph device contexts JUCE's Direct2D renderer uses, which Wine 8's
// header does not declare yet. Methods are declared in the Windows SDK's vtable order (the order
// of the SDK's d2d1_3.h; Microsoft's documentation lists them alphabetically), IIDs as the SDK's.
#pragma once

#include_next <d2d1_3.h>
#include <dwrite_3.h>

typedef enum D2D1_COLOR_BITMAP_GLYPH_SNAP_OPTION
{
    D2D1_COLOR_BITMAP_GLYPH_SNAP_OPTION_DEFAULT = 0,
    D2D1_COLOR_BITMAP_GLYPH_SNAP_OPTION_DISABLE = 1,
    D2D1_COLOR_BITMAP_GLYPH_SNAP_OPTION_FORCE_DWORD = 0xffffffff
} D2D1_COLOR_BITMAP_GLYPH_SNAP_OPTION;

interface ID2D1SvgGlyphStyle;

DEFINE_GUID (IID_ID2D1SpriteBatch, 0x4dc583bf, 0x3a10, 0x438a, 0x87, 0x22, 0xe9, 0x76, 0x52, 0x24, 0xf1, 0xf1);
MIDL_INTERFACE ("4dc583bf-3a10-438a-8722-e9765224f1f1")
ID2D1SpriteBatch : public ID2D1Resource
{
    virtual HRESULT STDMETHODCALLTYPE AddSprites (
        UINT32 spriteCount, const D2D1_RECT_F* destinationRectangles, const D2D1_RECT_U* sourceRectangles = nullptr,
        const D2D1_COLOR_F* colors = nullptr, const D2D1_MATRIX_3X2_F* transforms = nullptr,
        UINT32 destinationRectanglesStride = sizeof (D2D1_RECT_F), UINT32 sourceRectanglesStride = sizeof (D2D1_RECT_U),
        UINT32 colorsStride = sizeof (D2D1_COLOR_F), UINT32 transformsStride = sizeof (D2D1_MATRIX_3X2_F)) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSprites (
        UINT32 startIndex, UINT32 spriteCount, const D2D1_RECT_F* destinationRectangles = nullptr,
        const D2D1_RECT_U* sourceRectangles = nullptr, const D2D1_COLOR_F* colors = nullptr,
        const D2D1_MATRIX_3X2_F* transforms = nullptr, UINT32 destinationRectanglesStride = sizeof (D2D1_RECT_F),
        UINT32 sourceRectanglesStride = sizeof (D2D1_RECT_U), UINT32 colorsStride = sizeof (D2D1_COLOR_F),
        UINT32 transformsStride = sizeof (D2D1_MATRIX_3X2_F)) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSprites (
        UINT32 startIndex, UINT32 spriteCount, D2D1_RECT_F * destinationRectangles,
        D2D1_RECT_U* sourceRectangles = nullptr, D2D1_COLOR_F* colors = nullptr,
        D2D1_MATRIX_3X2_F* transforms = nullptr) const = 0;
    virtual UINT32 STDMETHODCALLTYPE GetSpriteCount() const = 0;
    virtual void STDMETHODCALLTYPE Clear() = 0;
};
__CRT_UUID_DECL (ID2D1SpriteBatch, 0x4dc583bf, 0x3a10, 0x438a, 0x87, 0x22, 0xe9, 0x76, 0x52, 0x24, 0xf1, 0xf1)

DEFINE_GUID (IID_ID2D1DeviceContext3, 0x235a7496, 0x8351, 0x414c, 0xbc, 0xd4, 0x66, 0x72, 0xab, 0x2d, 0x8e, 0x00);
MIDL_INTERFACE ("235a7496-8351-414c-bcd4-6672ab2d8e00")
ID2D1DeviceContext3 : public ID2D1DeviceContext2
{
    virtual HRESULT STDMETHODCALLTYPE CreateSpriteBatch (ID2D1SpriteBatch * *spriteBatch) = 0;
    virtual void STDMETHODCALLTYPE DrawSpriteBatch (
        ID2D1SpriteBatch * spriteBatch, UINT32 startIndex, UINT32 spriteCount, ID2D1Bitmap * bitmap,
        D2D1_BITMAP_INTERPOLATION_MODE interpolationMode = D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
        D2D1_SPRITE_OPTIONS spriteOptions = D2D1_SPRITE_OPTIONS_NONE) = 0;

    // The SDK's convenience overload: every sprite of the batch.
    void DrawSpriteBatch (ID2D1SpriteBatch * spriteBatch, ID2D1Bitmap * bitmap,
                          D2D1_BITMAP_INTERPOLATION_MODE interpolationMode = D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                          D2D1_SPRITE_OPTIONS spriteOptions = D2D1_SPRITE_OPTIONS_NONE)
    {
        DrawSpriteBatch (spriteBatch, 0, spriteBatch->GetSpriteCount(), bitmap, interpolationMode, spriteOptions);
    }
};
__CRT_UUID_DECL (ID2D1DeviceContext3, 0x235a7496, 0x8351, 0x414c, 0xbc, 0xd4, 0x66, 0x72, 0xab, 0x2d, 0x8e, 0x00)

DEFINE_GUID (IID_ID2D1DeviceContext4, 0x8c427831, 0x3d90, 0x4476, 0xb6, 0x47, 0xc4, 0xfa, 0xe3, 0x49, 0xe4, 0xdb);
MIDL_INTERFACE ("8c427831-3d90-4476-b647-c4fae349e4db")
ID2D1DeviceContext4 : public ID2D1DeviceContext3
{
    virtual HRESULT STDMETHODCALLTYPE CreateSvgGlyphStyle (ID2D1SvgGlyphStyle * *svgGlyphStyle) = 0;
    using ID2D1RenderTarget::DrawText;
    virtual void STDMETHODCALLTYPE DrawText (const WCHAR* string, UINT32 stringLength, IDWriteTextFormat* textFormat,
                                             const D2D1_RECT_F* layoutRect, ID2D1Brush* defaultFillBrush,
                                             ID2D1SvgGlyphStyle* svgGlyphStyle, UINT32 colorPaletteIndex,
                                             D2D1_DRAW_TEXT_OPTIONS options, DWRITE_MEASURING_MODE measuringMode) = 0;
    using ID2D1RenderTarget::DrawTextLayout;
    virtual void STDMETHODCALLTYPE DrawTextLayout (D2D1_POINT_2F origin, IDWriteTextLayout * textLayout,
                                                   ID2D1Brush * defaultFillBrush, ID2D1SvgGlyphStyle * svgGlyphStyle,
                                                   UINT32 colorPaletteIndex, D2D1_DRAW_TEXT_OPTIONS options) = 0;
    virtual void STDMETHODCALLTYPE DrawColorBitmapGlyphRun (
        DWRITE_GLYPH_IMAGE_FORMATS glyphImageFormat, D2D1_POINT_2F baselineOrigin, const DWRITE_GLYPH_RUN* glyphRun,
        DWRITE_MEASURING_MODE measuringMode = DWRITE_MEASURING_MODE_NATURAL,
        D2D1_COLOR_BITMAP_GLYPH_SNAP_OPTION bitmapSnapOption = D2D1_COLOR_BITMAP_GLYPH_SNAP_OPTION_DEFAULT) = 0;
    virtual void STDMETHODCALLTYPE DrawSvgGlyphRun (D2D1_POINT_2F baselineOrigin, const DWRITE_GLYPH_RUN* glyphRun,
                                                    ID2D1Brush* defaultFillBrush, ID2D1SvgGlyphStyle* svgGlyphStyle,
                                                    UINT32 colorPaletteIndex, DWRITE_MEASURING_MODE measuringMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColorBitmapGlyphImage (
        DWRITE_GLYPH_IMAGE_FORMATS glyphImageFormat, D2D1_POINT_2F glyphOrigin, IDWriteFontFace * fontFace,
        FLOAT fontEmSize, UINT16 glyphIndex, BOOL isSideways, const D2D1_MATRIX_3X2_F* worldTransform, FLOAT dpiX,
        FLOAT dpiY, D2D1_MATRIX_3X2_F* glyphTransform, ID2D1Image** glyphImage) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSvgGlyphImage (
        D2D1_POINT_2F glyphOrigin, IDWriteFontFace * fontFace, FLOAT fontEmSize, UINT16 glyphIndex, BOOL isSideways,
        const D2D1_MATRIX_3X2_F* worldTransform, ID2D1Brush* defaultFillBrush, ID2D1SvgGlyphStyle* svgGlyphStyle,
        UINT32 colorPaletteIndex, D2D1_MATRIX_3X2_F* glyphTransform, ID2D1CommandList** glyphImage) = 0;
};
__CRT_UUID_DECL (ID2D1DeviceContext4, 0x8c427831, 0x3d90, 0x4476, 0xb6, 0x47, 0xc4, 0xfa, 0xe3, 0x49, 0xe4, 0xdb)
