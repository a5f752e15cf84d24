// The editor played from the keyboard: Tab's order, the knobs' keys (each one gesture), Space and
// Enter on the buttons, the display's band cursor, the keys left to the host, and the focus ring,
// which is the only thing keyboard focus changes in the picture.

#include "EditorAccessTestSupport.h"

#include "engine/ParameterIds.h"

#include <gtest/gtest.h>

namespace
{
using Access = VornikGougeEditorTestAccess;
using Key = juce::KeyPress;
const juce::ModifierKeys none{};
const juce::ModifierKeys shift{juce::ModifierKeys::shiftModifier};

class EditorKeyboardTest : public editortest::EditorInWindow
{
protected:
    /** Tab's whole cycle, as the user should meet it. */
    std::vector<juce::Component*> tabOrder()
    {
        std::vector<juce::Component*> order{&Access::bypassButton (*editor), &Access::display (*editor)};
        for (const auto* id : {ParameterIds::amount, ParameterIds::scGain, ParameterIds::mix, ParameterIds::attack,
                               ParameterIds::release, ParameterIds::smooth, ParameterIds::lowFreq,
                               ParameterIds::highFreq, ParameterIds::outputTrim})
            order.push_back (&Access::knobFor (*editor, id));
        order.push_back (&Access::tooltips (*editor).langSwitch);
        return order;
    }

    juce::Image picture() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    static juce::Label* valueEntryOf (juce::Slider& slider)
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return nullptr;
    }
};

struct KnobKeyCase
{
    const char* id;
    float from;
    int key;
    juce::ModifierKeys modifiers;
    float expected;
};
} // namespace

TEST_F (EditorKeyboardTest, TabAndShiftTabCycleTheControlsInTheirOrder)
{
    const auto order = tabOrder();

    // From the window itself Tab enters at the first control, then walks the cycle and wraps round.
    for (size_t step = 0; step <= order.size(); ++step)
    {
        EXPECT_TRUE (press (Key::tabKey));
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), order[step % order.size()]) << "Tab " << step;
    }

    // Back on the first control: Shift+Tab wraps to the last and walks the cycle backwards.
    for (size_t step = 0; step <= order.size(); ++step)
    {
        EXPECT_TRUE (press (Key::tabKey, shift));
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), order[(2 * order.size() - 1 - step) % order.size()])
            << "Shift+Tab " << step;
    }
}

TEST_F (EditorKeyboardTest, EachKnobKeyMakesItsValueAsOneGesture)
{
    const KnobKeyCase cases[] = {
        {ParameterIds::amount, 60.0f, Key::rightKey, none, 61.0f},  // 1 % of the travel
        {ParameterIds::amount, 60.0f, Key::downKey, none, 59.0f},   //
        {ParameterIds::amount, 60.0f, Key::upKey, shift, 60.1f},    // one step
        {ParameterIds::scGain, 0.0f, Key::leftKey, shift, -0.1f},   //
        {ParameterIds::amount, 60.0f, Key::pageUpKey, none, 70.0f}, // 10 %
        {ParameterIds::outputTrim, 0.0f, Key::pageDownKey, none, -3.6f},
        {ParameterIds::amount, 60.0f, Key::homeKey, none, 0.0f},       // the ends
        {ParameterIds::mix, 40.0f, Key::endKey, none, 100.0f},         //
        {ParameterIds::release, 700.0f, Key::deleteKey, none, 150.0f}, // the default
        {ParameterIds::attack, 8.0f, Key::rightKey, none, 8.6f},       // 1 % of a skewed travel
        {ParameterIds::attack, 8.0f, Key::leftKey, none, 7.5f},        //
        {ParameterIds::release, 150.0f, Key::pageUpKey, none, 241.0f}, //
        {ParameterIds::highFreq, 20000.0f, Key::leftKey, none, 19358.0f},
        {ParameterIds::lowFreq, 20.0f, Key::rightKey, none, 21.0f}, // 1 % rounds to nothing here: one step
        {ParameterIds::smooth, 100.0f, Key::upKey, none, 100.0f},   // at the end it stays, still one gesture
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.id) + " from " + juce::String (c.from) + ", key " +
                          Key (c.key, c.modifiers, 0).getTextDescription();
        setParameter (c.id, c.from);
        ASSERT_TRUE (focus (Access::knobFor (*editor, c.id))) << what;

        editortest::GestureCounter gestures (parameter (c.id));
        EXPECT_TRUE (press (c.key, c.modifiers)) << what;
        EXPECT_NEAR (rawValue (c.id), c.expected, 1.0e-3f) << what;
        EXPECT_EQ (gestures.begins, 1) << what;
        EXPECT_EQ (gestures.ends, 1) << what;
    }
}

TEST_F (EditorKeyboardTest, EnterOpensAKnobsValueEntryAndTheValueTypedThereIsOneGesture)
{
    auto& release = Access::knobFor (*editor, ParameterIds::release);
    ASSERT_TRUE (focus (release));
    auto* entry = valueEntryOf (release);
    ASSERT_NE (entry, nullptr);
    EXPECT_FALSE (entry->isBeingEdited());

    EXPECT_TRUE (press (Key::returnKey));
    ASSERT_TRUE (entry->isBeingEdited());

    // A value typed and entered is one gesture, and the keyboard comes back to the knob.
    editortest::GestureCounter gestures (parameter (ParameterIds::release));
    auto* textEditor = entry->getCurrentTextEditor();
    ASSERT_NE (textEditor, nullptr);
    textEditor->selectAll();

    for (const auto character : juce::String ("320"))
        EXPECT_TRUE (press ((int)character, none, character));
    EXPECT_TRUE (press (Key::returnKey));

    // The text editor hands its Enter on through a message.
    EXPECT_TRUE (editortest::pumpMessagesUntil ([entry] { return ! entry->isBeingEdited(); }));
    EXPECT_NEAR (rawValue (ParameterIds::release), 320.0f, 1.0e-3f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_TRUE (release.hasKeyboardFocus (false));
}

TEST_F (EditorKeyboardTest, SpaceAndEnterToggleBypassAndFlipTheLanguage)
{
    auto& bypass = Access::bypassButton (*editor);
    ASSERT_TRUE (focus (bypass));
    editortest::GestureCounter gestures (parameter (ParameterIds::bypass));

    EXPECT_TRUE (press (Key::spaceKey, none, ' '));
    EXPECT_TRUE (editortest::pumpMessagesUntil ([&] { return rawValue (ParameterIds::bypass) > 0.5f; }));
    EXPECT_TRUE (press (Key::returnKey));
    EXPECT_TRUE (editortest::pumpMessagesUntil ([&] { return rawValue (ParameterIds::bypass) < 0.5f; }));
    editortest::pumpMessages (50);
    EXPECT_EQ (gestures.begins, 2);
    EXPECT_EQ (gestures.ends, 2);

    auto& langSwitch = Access::tooltips (*editor).langSwitch;
    ASSERT_TRUE (focus (langSwitch));
    EXPECT_TRUE (press (Key::spaceKey, none, ' '));
    EXPECT_TRUE (editortest::pumpMessagesUntil ([&] { return langSwitch.getTitle() == "Tip language: Spanish"; }));
    EXPECT_TRUE (press (Key::returnKey));
    EXPECT_TRUE (editortest::pumpMessagesUntil ([&] { return langSwitch.getTitle() == "Tip language: English"; }));
    EXPECT_EQ (Access::tooltips (*editor).getLanguage(), 0);
}

TEST_F (EditorKeyboardTest, KeysTheEditorDoesNotUseGoOnToTheHost)
{
    const struct
    {
        juce::Component* focused;
        int key;
        juce::ModifierKeys modifiers;
        juce::juce_wchar character;
    } cases[] = {
        {editor.get(), Key::spaceKey, none, ' '}, // the host's play
        {editor.get(), Key::rightKey, none, 0},
        {&Access::knobFor (*editor, ParameterIds::amount), Key::spaceKey, none, ' '},
        {&Access::knobFor (*editor, ParameterIds::amount), 'z', juce::ModifierKeys::ctrlModifier, 'z'}, // undo
        {&Access::knobFor (*editor, ParameterIds::amount), Key::rightKey, juce::ModifierKeys::ctrlModifier, 0},
        {&Access::display (*editor), Key::spaceKey, none, ' '},
        {&Access::display (*editor), Key::upKey, none, 0},
        {&Access::bypassButton (*editor), 'a', none, 'a'},
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (focus (*c.focused));
        const auto amount = rawValue (ParameterIds::amount);
        EXPECT_FALSE (press (c.key, c.modifiers, c.character))
            << c.focused->getTitle() << ": " << Key (c.key, c.modifiers, c.character).getTextDescription();
        EXPECT_EQ (rawValue (ParameterIds::amount), amount);
    }

    editortest::pumpMessages (50);
    EXPECT_EQ (rawValue (ParameterIds::bypass), 0.0f);
}

TEST_F (EditorKeyboardTest, AClickNeverTakesTheKeyboard)
{
    for (auto* control : tabOrder())
    {
        editortest::clickAt (*control, control->getLocalBounds().toFloat().getCentre());
        EXPECT_TRUE (editor->hasKeyboardFocus (false)) << control->getTitle() << " took the keyboard";
    }

    // Keyboard focus on a control stays there when another one is clicked.
    auto& amount = Access::knobFor (*editor, ParameterIds::amount);
    ASSERT_TRUE (focus (amount));
    auto& mix = Access::knobFor (*editor, ParameterIds::mix);
    editortest::clickAt (mix, mix.getLocalBounds().toFloat().getCentre());
    EXPECT_TRUE (amount.hasKeyboardFocus (false));
}

TEST_F (EditorKeyboardTest, LeftAndRightMoveTheDisplaysBandCursorAndItsTitleReadsTheBand)
{
    auto& display = Access::display (*editor);
    display.sidechainActive = true;
    display.bandCutDb[0] = 3.24f;
    display.bandLevelDb[0] = -70.0f;
    display.bandCutDb[31] = 1.0f;
    display.bandLevelDb[31] = -12.0f;
    ASSERT_TRUE (focus (display));
    auto* handler = display.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getTitle(), "Spectrum: largest cut 3.2 dB at 25 Hz");

    EXPECT_TRUE (press (Key::rightKey));
    EXPECT_EQ (display.getHoverBand(), 0);
    EXPECT_EQ (handler->getTitle(), "Spectrum: 25 Hz, cut 3.2 dB, sidechain -60.0 dB");
    EXPECT_TRUE (press (Key::leftKey));
    EXPECT_EQ (display.getHoverBand(), 0) << "the cursor stops at the first band";
    EXPECT_TRUE (press (Key::rightKey));
    EXPECT_EQ (display.getHoverBand(), 1);

    // Leaving the display takes the cursor away; Left on coming back enters at the top band.
    EXPECT_TRUE (press (Key::tabKey));
    EXPECT_EQ (display.getHoverBand(), -1);
    ASSERT_TRUE (focus (display));
    EXPECT_TRUE (press (Key::leftKey));
    EXPECT_EQ (display.getHoverBand(), 31);
    EXPECT_EQ (handler->getTitle(), "Spectrum: 18.0 kHz, cut 1.0 dB, sidechain -12.0 dB");
}

TEST_F (EditorKeyboardTest, FocusChangesThePictureOnlyInsideTheRing)
{
    // Bypassed, the switch's light stops pulsing with the clock: the pictures differ only by focus.
    parameter (ParameterIds::bypass).setValueNotifyingHost (1.0f);
    const auto unfocused = picture();

    for (auto* control : tabOrder())
    {
        ASSERT_TRUE (focus (*control));
        ASSERT_TRUE (editortest::pumpMessagesUntil (
            [&]
            {
                if (! control->hasKeyboardFocus (false)) // taken by another test's window meanwhile
                    control->grabKeyboardFocus();
                return Access::focusRing (*editor).getSurrounded() == control;
            }))
            << control->getTitle();
        const auto focused = picture();
        const auto ring = control->getBounds().expanded (FocusRing::thickness + FocusRing::gap);
        const auto inside = control->getBounds().expanded (FocusRing::gap);
        int changed = 0, changedOutsideRing = 0;

        for (int y = 0; y < focused.getHeight(); ++y)
            for (int x = 0; x < focused.getWidth(); ++x)
                if (focused.getPixelAt (x, y) != unfocused.getPixelAt (x, y))
                {
                    ++changed;
                    if (! ring.contains (x, y) || inside.contains (x, y))
                        ++changedOutsideRing;
                }

        // The ring's length in pixels, two deep.
        EXPECT_GT (changed, 2 * (ring.getWidth() + ring.getHeight())) << control->getTitle();
        EXPECT_EQ (changedOutsideRing, 0) << control->getTitle();
    }

    // Focus back on the window itself: the picture is the unfocused one again, pixel for pixel.
    ASSERT_TRUE (focus (*editor));
    ASSERT_TRUE (editortest::pumpMessagesUntil ([&] { return ! Access::focusRing (*editor).isVisible(); }));
    const auto again = picture();
    int differing = 0;
    for (int y = 0; y < again.getHeight(); ++y)
        for (int x = 0; x < again.getWidth(); ++x)
            differing += again.getPixelAt (x, y) != unfocused.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}
