// Several instances in one process, each on its own audio thread: they must not share any
// running state, so two fed the same input give the same output sample for sample.
#include "CheckedProcess.h"
#include "HostedPlugin.h"
#include "StreamRenderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using namespace gouge::stress;

TEST (StressThreadsInstances, SeveralInstancesProcessSideBySideOnSeparateThreads)
{
    const int numInstances = 4 * soakFactor() > 8 ? 8 : 4 * soakFactor();
    const double rates[] = {48000.0, 44100.0};
    std::vector<std::unique_ptr<HostedPlugin>> instances;
    for (int i = 0; i < numInstances; ++i)
    {
        instances.push_back (std::make_unique<HostedPlugin>());
        ASSERT_TRUE (instances.back()->isLoaded()) << instances.back()->getLoadError();
        // Instances 0 and 1 are twins; the others differ in rate, sidechain and parameters.
        ASSERT_TRUE (instances.back()->setSidechainEnabled (i != 3));
        instances.back()->get().prepareToPlay (rates[i / 2 % 2], 64 + (i >= 2 ? 64 * i : 0));
        if (i >= 2)
            instances.back()->setParameter (0, 0.1f * (float)i);
    }

    const int totalSamples = 48000 * 4 * soakFactor();
    std::vector<RenderedStream> streams ((size_t)numInstances);
    std::vector<std::thread> threads;
    std::atomic<int> finished{0};
    for (int i = 0; i < numInstances; ++i)
        threads.emplace_back (
            [&, i]
            {
                const int blockSize = 64 + (i >= 2 ? 64 * i : 0);
                streams[(size_t)i] = renderStream (
                    *instances[(size_t)i], rates[i / 2 % 2], totalSamples, [blockSize] { return blockSize; },
                    "instance " + std::to_string (i));
                finished.fetch_add (1);
            });

    // The message thread keeps working meanwhile, as a host's does.
    while (finished.load() < numInstances)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    for (auto& thread : threads)
        thread.join();

    for (int i = 0; i < numInstances; ++i)
        EXPECT_TRUE (streams[(size_t)i].clean) << "instance " << i;
    EXPECT_EQ (findStreamDifference (streams[0], streams[1]), "") << "twin instances differ";
    std::cout << "[ instances ] " << numInstances << " instances, " << totalSamples << " samples each\n";
}
} // namespace
