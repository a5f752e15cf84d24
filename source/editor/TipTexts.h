#pragma once

// The hover tips in English and Spanish, UTF-8. Only the tips follow the language switch.
namespace TipTexts
{
struct Pair
{
    const char* english;
    const char* spanish;
};

inline constexpr Pair languageSwitch{"Language of these hover tips: English / Spanish",
                                     "Idioma de estos textos de ayuda: inglés / español"};

inline constexpr Pair spectrumDisplay{
    "32-band display. Top (left scale, dB): the cut Gouge applies to this track in each band. Bottom (right scale, "
    "dBFS): the level of the sidechain. Top right: the maximum cut right now and where. Hover a band for its exact "
    "values.",
    "Pantalla de 32 bandas. Arriba (escala de la izquierda, dB): el recorte que Gouge le aplica a esta pista en cada "
    "banda. Abajo (escala de la derecha, dBFS): el nivel del sidechain. Arriba a la derecha: el recorte máximo ahora y "
    "en qué frecuencia. Pasá el mouse por una banda para ver sus valores exactos."};

inline constexpr Pair amount{
    "Amount, 0 to 100 %: the maximum cut (100 % is about 24 dB in very loaded bands).",
    "Amount, 0 a 100 %: cuánto recorta como máximo (100 % son unos 24 dB en bandas muy cargadas)."};

inline constexpr Pair scGain{
    "Sidechain gain, +/-24 dB: gain applied to the sidechain before measuring it. Louder = it cuts more.",
    "Ganancia del sidechain, +/-24 dB: ganancia antes de medirlo. Más fuerte = recorta más."};

inline constexpr Pair mix{"Mix, 0 to 100 %: dry / wet.", "Mix, 0 a 100 %: dry / wet."};

inline constexpr Pair attack{"Attack: how fast the cut closes in when the sidechain gets louder in a band.",
                             "Attack: qué tan rápido entra el recorte cuando el sidechain sube en una banda."};

inline constexpr Pair release{"Release: how fast the cut lets go when the sidechain gets quieter.",
                              "Release: qué tan rápido suelta el recorte cuando el sidechain baja."};

inline constexpr Pair smooth{
    "Smooth: spreads the cut to neighbouring bands for a more natural, less holey result.",
    "Smooth: reparte el recorte entre bandas vecinas para un resultado más natural y menos \"agujereado\"."};

inline constexpr Pair lowFreq{
    "Cuts from this frequency up. Protects what is below it (for example the punch of the bass).",
    "Recorta desde esta frecuencia hacia arriba. Protege lo que está por debajo (por ejemplo la pegada del bajo)."};

inline constexpr Pair highFreq{"Cuts up to this frequency. Protects what is above it.",
                               "Recorta hasta esta frecuencia. Protege lo que está por encima."};

inline constexpr Pair outputTrim{"Output trim.", "Ganancia de salida."};

inline constexpr Pair bypass{"Bypass: the audio passes through untouched (the dot goes grey).",
                             "Bypass: el audio pasa sin tocarse (el punto se pone gris)."};
} // namespace TipTexts
