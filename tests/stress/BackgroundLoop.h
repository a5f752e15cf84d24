#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace gouge::stress
{
/** Runs a step over and over on its own thread until stopped (or destroyed); counts the rounds. */
class BackgroundLoop
{
public:
    explicit BackgroundLoop (std::function<void()> stepToRun)
        : step (std::move (stepToRun))
        , thread (
              [this]
              {
                  while (! stopRequested.load())
                  {
                      step();
                      rounds.fetch_add (1);
                  }
              })
    {
    }

    ~BackgroundLoop() { stop(); }

    /** Asks the loop to end after the current round and waits for it. */
    void stop()
    {
        stopRequested.store (true);
        if (thread.joinable())
            thread.join();
    }

    /** Rounds finished so far. */
    long getRounds() const noexcept { return rounds.load(); }

private:
    std::function<void()> step;
    std::atomic<bool> stopRequested{false};
    std::atomic<long> rounds{0};
    std::thread thread;
};
} // namespace gouge::stress
