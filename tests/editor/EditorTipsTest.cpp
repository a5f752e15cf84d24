#include "EditorTestAccess.h"
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Access = VornikGougeEditorTestAccess;

struct ExpectedTip
{
    const char* english;
    const char* spanish;
};

// The twelve tips as the product writes them, in registration order.
const ExpectedTip expectedTips[] = {
    {"Language of these hover tips: English / Spanish", "Idioma de estos textos de ayuda: inglés / español"},
    {"32-band display. Top (left scale, dB): the cut Gouge applies to this track in each band. Bottom (right "
     "scale, dBFS): the level of the sidechain. Top right: the maximum cut right now and where. Hover a band for "
     "its exact values.",
     "Pantalla de 32 bandas. Arriba (escala de la izquierda, dB): el recorte que Gouge le aplica a esta pista en "
     "cada banda. Abajo (escala de la derecha, dBFS): el nivel del sidechain. Arriba a la derecha: el recorte "
     "máximo ahora y en qué frecuencia. Pasá el mouse por una banda para ver sus valores exactos."},
    {"Amount, 0 to 100 %: the maximum cut (100 % is about 24 dB in very loaded bands).",
     "Amount, 0 a 100 %: cuánto recorta como máximo (100 % son unos 24 dB en bandas muy cargadas)."},
    {"Sidechain gain, +/-24 dB: gain applied to the sidechain before measuring it. Louder = it cuts more.",
     "Ganancia del sidechain, +/-24 dB: ganancia antes de medirlo. Más fuerte = recorta más."},
    {"Mix, 0 to 100 %: dry / wet.", "Mix, 0 a 100 %: dry / wet."},
    {"Attack: how fast the cut closes in when the sidechain gets louder in a band.",
     "Attack: qué tan rápido entra el recorte cuando el sidechain sube en una banda."},
    {"Release: how fast the cut lets go when the sidechain gets quieter.",
     "Release: qué tan rápido suelta el recorte cuando el sidechain baja."},
    {"Smooth: spreads the cut to neighbouring bands for a more natural, less holey result.",
     "Smooth: reparte el recorte entre bandas vecinas para un resultado más natural y menos \"agujereado\"."},
    {"Cuts from this frequency up. Protects what is below it (for example the punch of the bass).",
     "Recorta desde esta frecuencia hacia arriba. Protege lo que está por debajo (por ejemplo la pegada del bajo)."},
    {"Cuts up to this frequency. Protects what is above it.",
     "Recorta hasta esta frecuencia. Protege lo que está por encima."},
    {"Output trim.", "Ganancia de salida."},
    {"Bypass: the audio passes through untouched (the dot goes grey).",
     "Bypass: el audio pasa sin tocarse (el punto se pone gris)."},
};

std::vector<juce::SettableTooltipClient*> tipHolders (VornikGougeEditor& editor)
{
    return {&Access::tooltips (editor).langSwitch, &Access::display (editor),
            &Access::knobFor (editor, "amount"),   &Access::knobFor (editor, "scGain"),
            &Access::knobFor (editor, "mix"),      &Access::knobFor (editor, "attack"),
            &Access::knobFor (editor, "release"),  &Access::knobFor (editor, "smooth"),
            &Access::knobFor (editor, "lowFreq"),  &Access::knobFor (editor, "highFreq"),
            &Access::outputSlider (editor),        &Access::bypassButton (editor)};
}

void expectEveryTipIn (VornikGougeEditor& editor, int language)
{
    const auto holders = tipHolders (editor);
    for (size_t i = 0; i < holders.size(); ++i)
        EXPECT_EQ (holders[i]->getTooltip(),
                   juce::String::fromUTF8 (language == 1 ? expectedTips[i].spanish : expectedTips[i].english))
            << "tip " << i + 1;
}
} // namespace

TEST (EditorTips, EveryControlShowsItsTipAndOneClickSwitchesThemAll)
{
    editortest::ScopedSettingsFolder settings;
    VornikGougeProcessor processor;
    VornikGougeEditor editor (processor);
    editor.addToDesktop (0);
    editor.setVisible (true);

    expectEveryTipIn (editor, 0);
    // Tips sit on the sliders, never on the captions.
    for (const auto& knob : Access::knobs (editor))
        EXPECT_TRUE (knob.caption.getTooltip().isEmpty()) << knob.parameterId;

    auto& langSwitch = Access::tooltips (editor).langSwitch;
    editortest::clickAt (langSwitch, {10.0f, 8.0f});
    expectEveryTipIn (editor, 1);
    EXPECT_EQ (settings.getSettingsFile().loadFileAsString(), "tooltips=es\r\n");

    editortest::clickAt (langSwitch, {50.0f, 8.0f});
    expectEveryTipIn (editor, 0);
    editor.removeFromDesktop();
}

TEST (EditorTips, ASpanishSettingOpensTheEditorInSpanish)
{
    editortest::ScopedSettingsFolder settings;
    settings.getSettingsFile().create();
    settings.getSettingsFile().replaceWithText ("tooltips=es\r\n");

    VornikGougeProcessor processor;
    VornikGougeEditor editor (processor);
    expectEveryTipIn (editor, 1);
    EXPECT_EQ (Access::tooltips (editor).langSwitch.getLanguage(), 1);
}
