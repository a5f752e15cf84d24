#include "TitleImages.h"

#include <BinaryData.h>

namespace
{
// The key JUCE's image cache gives an image decoded from memory: the address of its bytes.
juce::int64 cacheKeyOf (const void* data) { return (juce::int64)(juce::pointer_sized_int)data; }

juce::Image decode (const char* data, int size) { return juce::ImageFileFormat::loadFrom (data, (size_t)size); }
} // namespace

TitleImages::TitleImages()
{
    wordmark = juce::ImageCache::getFromHashCode (cacheKeyOf (BinaryData::wordmark_png));
    dog = juce::ImageCache::getFromHashCode (cacheKeyOf (BinaryData::dog_png));

    // Decoding both takes tens of milliseconds: on a worker, the editor's first opening does not wait for it.
    if (! wordmark.isValid() || ! dog.isValid())
        decoding = std::async (std::launch::async, []
                               {
                                   return std::pair{decode (BinaryData::wordmark_png, BinaryData::wordmark_pngSize),
                                                    decode (BinaryData::dog_png, BinaryData::dog_pngSize)};
                               });
}

TitleImages::~TitleImages()
{
    if (decoding.valid())
        decoding.wait();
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

    std::tie (wordmark, dog) = decoding.get();
    juce::ImageCache::addImageToCache (wordmark, cacheKeyOf (BinaryData::wordmark_png));
    juce::ImageCache::addImageToCache (dog, cacheKeyOf (BinaryData::dog_png));
}
