#pragma once

#include "engine/ParameterTable.h"

// The hover tips in English and Spanish, UTF-8. Only the tips follow the language switch.
// The knobs' tips live in the parameter table; the fader's and the switch's are named here as well.
namespace TipTexts
{
using Pair = gouge::TipText;

inline constexpr Pair languageSwitch{"Language of these hover tips: English / Spanish",
                                     "Idioma de estos textos de ayuda: inglés / español"};

inline constexpr Pair spectrumDisplay{
    "32-band display. Top (left scale, dB): the cut Gouge applies to this track in each band. Bottom (right scale, "
    "dBFS): the level of the sidechain. Top right: the maximum cut right now and where. Hover a band for its exact "
    "values.",
    "Pantalla de 32 bandas. Arriba (escala de la izquierda, dB): el recorte que Gouge le aplica a esta pista en cada "
    "banda. Abajo (escala de la derecha, dBFS): el nivel del sidechain. Arriba a la derecha: el recorte máximo ahora y "
    "en qué frecuencia. Pasá el mouse por una banda para ver sus valores exactos."};

inline constexpr Pair outputTrim = gouge::describeParameter (ParameterIds::outputTrim).tip;
inline constexpr Pair bypass = gouge::describeParameter (ParameterIds::bypass).tip;
} // namespace TipTexts
