#include "editor/TitleImages.h"

#include <gtest/gtest.h>

TEST (TitleImages, AreDecodedOnceAndComeFromTheImageCacheForTheNextWindow)
{
    juce::ImageCache::releaseUnusedImages();

    TitleImages first;
    const auto dog = first.getDog();
    const auto wordmark = first.getWordmark();
    ASSERT_EQ (dog.getBounds(), juce::Rectangle<int> (0, 0, 900, 1017));
    ASSERT_EQ (wordmark.getBounds(), juce::Rectangle<int> (0, 0, 895, 232));

    // The same pixel data, not a second decoding of the same bytes.
    TitleImages second;
    EXPECT_EQ (second.getDog(), dog);
    EXPECT_EQ (second.getWordmark(), wordmark);
}
