#include "editor/TitleImages.h"

#include <BinaryData.h>

#include <system_error>
#include <tuple>

namespace
{
// The key JUCE's image cache gives an image decoded from memory: the address of its bytes.
juce::int64 cacheKeyOf (const void* data) { return (juce::int64) (juce::pointer_sized_int)data; }

juce::Image decode (const char* data, int size) { return juce::ImageFileFormat::loadFrom (data, (size_t)size); }
} // namespace

TitleImages::TitleImages()
{
    wordmark = juce::ImageCache::getFromHashCode (cacheKeyOf (BinaryData::wordmark_png));
    dog = juce::ImageCache::getFromHashCode (cacheKeyOf (BinaryData::dog_png));

    if (wordmark.isValid() && dog.isValid())
        return;

    const auto decodeBoth = []
    {
        return std::pair{decode (BinaryData::wordmark_png, BinaryData::wordmark_pngSize),
                         decode (BinaryData::dog_png, BinaryData::dog_pngSize)};
    };

    // Decoding both takes tens of milliseconds: on a worker, the editor's first opening does not wait for it.
    try
    {
        decoding = std::async (std::launch::async, decodeBoth);
    }
    catch (const std::system_error&)
    {
        // No thread to be had (the host's process is at its limit): decode here instead.
        keep (decodeBoth());
    }
}

const juce::Image& TitleImages::getWordmark()
{
    takeDecodedImages();
    return wordmark;
}

const juce::Image& TitleImages::getDog()
{
    takeDecodedImages();
    return dog;
}

void TitleImages::takeDecodedImages()
{
    if (! decoding.valid())
        return;

    keep (decoding.get());
}

void TitleImages::keep (std::pair<juce::Image, juce::Image> decoded)
{
    std::tie (wordmark, dog) = std::move (decoded);
    juce::ImageCache::addImageToCache (wordmark, cacheKeyOf (BinaryData::wordmark_png));
    juce::ImageCache::addImageToCache (dog, cacheKeyOf (BinaryData::dog_png));
}
