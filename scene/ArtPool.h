#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <vector>

// One named worker thread that runs queued jobs one after another, in the
// order they were added: a thread pool of one whose thread carries a name
// that shows in debuggers and profilers. The owner's thread adds and removes
// jobs; only the worker runs them. Nothing here takes a lock: jobs travel
// through a single-producer ring, and removing them is a generation count
// that the worker compares before it starts each job.
class ArtPool
{
public:
    using Job = std::function<void()>;

    // Starts the worker at once; it sleeps until a job arrives.
    explicit ArtPool (const juce::String& threadName, int queueCapacity = 512);

    // Drops the queued jobs, waits for the running one (at most 5000 ms),
    // then stops the worker.
    ~ArtPool();

    // Queues a job behind the others. A job that does not fit in the queue
    // is dropped.
    void addJob (Job job);

    // Drops every job that has not started and waits up to timeoutMs for a
    // running one to finish. A running job cannot be interrupted: jobs here
    // are single function calls. True when no job is running on return.
    bool removeAllJobs (int timeoutMs);

    bool isRunningJob() const noexcept { return running.load(); }
    juce::String getThreadName() const { return worker.getThreadName(); }
    bool isThreadRunning() const { return worker.isThreadRunning(); }

private:
    struct Slot
    {
        Job job;
        std::uint32_t generation = 0;
    };

    class Worker : public juce::Thread
    {
    public:
        Worker (ArtPool& owner, const juce::String& name)
            : juce::Thread (name)
            , pool (owner)
        {}
        void run() override { pool.runJobs(); }

    private:
        ArtPool& pool;
    };

    void runJobs();

    juce::AbstractFifo fifo;
    std::vector<Slot> slots;
    std::atomic<std::uint32_t> generation { 0 };
    std::atomic<bool> running { false };
    juce::WaitableEvent jobAdded;
    juce::WaitableEvent jobFinished;
    Worker worker;

    JUCE_DECLARE_NON_COPYABLE (ArtPool)
};
