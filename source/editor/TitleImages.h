#pragma once

#include <juce_graphics/juce_graphics.h>

#include <future>
#include <utility>

/** The title row's two images, the wordmark and the dog. They are decoded once per process and
    kept in JUCE's image cache; when they are not there yet, a worker thread decodes them while the
    editor builds its window, and the first paint takes them over. */
class TitleImages
{
public:
    TitleImages();

    /** The images, waiting for the worker if it has not finished. Call on the message thread. */
    const juce::Image& getWordmark();
    const juce::Image& getDog();

private:
    void takeDecodedImages();
    void keep (std::pair<juce::Image, juce::Image> decoded);

    // A future from std::async waits for its worker when destroyed, so an editor closed before
    // the decoding ends waits for it rather than leaving the worker behind.
    std::future<std::pair<juce::Image, juce::Image>> decoding;
    juce::Image wordmark, dog;

    JUCE_DECLARE_NON_COPYABLE (TitleImages)
};
