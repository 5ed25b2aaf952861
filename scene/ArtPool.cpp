#include "scene/ArtPool.h"

ArtPool::ArtPool (const juce::String& threadName, int queueCapacity)
    : fifo (juce::jmax (2, queueCapacity))
    , slots ((size_t) juce::jmax (2, queueCapacity))
    , worker (*this, threadName)
{
    worker.startThread();
}

ArtPool::~ArtPool()
{
    removeAllJobs (5000);

    // A decode always ends, so waiting for it is bounded; killing the thread
    // in the middle of one would not be.
    worker.signalThreadShouldExit();
    worker.notify();
    worker.waitForThreadToExit (-1);
}

void ArtPool::addJob (Job job)
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToWrite (1, start1, size1, start2, size2);

    if (size1 + size2 == 0)
        return;

    auto& slot = slots[(size_t) (size1 > 0 ? start1 : start2)];
    slot.job = std::move (job);
    slot.generation = generation.load();
    fifo.finishedWrite (1);

    worker.notify();
}

bool ArtPool::removeAllJobs (int timeoutMs)
{
    // Queued jobs of the old generation are skipped by the worker when it
    // reaches them. The worker marks itself running before it compares
    // generations and this side bumps the generation before it looks at the
    // mark, so a job either sees the new generation or is waited for.
    generation.fetch_add (1);

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (running.load())
    {
        const auto remaining = deadline - juce::Time::getMillisecondCounterHiRes();

        if (remaining <= 0.0)
            return false;

        jobFinished.wait (juce::jmax (1, (int) remaining));
    }

    return true;
}

void ArtPool::runJobs()
{
    while (! worker.threadShouldExit())
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToRead (1, start1, size1, start2, size2);

        if (size1 + size2 == 0)
        {
            worker.wait (-1);
            continue;
        }

        auto& slot = slots[(size_t) (size1 > 0 ? start1 : start2)];
        auto job = std::move (slot.job);
        const auto jobGeneration = slot.generation;
        slot.job = nullptr;
        fifo.finishedRead (1);

        running.store (true);

        if (jobGeneration == generation.load() && ! worker.threadShouldExit() && job)
            job();

        job = nullptr; // the captures go before the job counts as finished
        running.store (false);
        jobFinished.signal();
    }
}
