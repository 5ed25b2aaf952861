/*
 * Tests the pool's single worker queue. Jobs added with addJob run one at a time, in order, on a
 * thread carrying the pool's name. removeAllJobs drops queued jobs and waits, up to a time-out,
 * for the running one. Destruction does the same and stops the thread, and a bounded queue drops
 * what does not fit. Gate parks a job on the worker so a test can queue work behind it or time a
 * wait, then lets it go.
 */
#include "scene/ArtPool.h"

#include "EditorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

// A job that holds the worker until the test lets it go.
struct Gate
{
    // entered is signalled once the worker is inside the job. release lets the job finish, and
    // after 10 s the job finishes anyway.
    juce::WaitableEvent entered, release;
    std::atomic<bool> finished { false };

    ArtPool::Job job()
    {
        return [this] {
            entered.signal();
            release.wait (10000);
            finished = true;
        };
    }
};

TEST (ArtPool, RunsJobsOneAfterAnotherInQueueOrderOnItsNamedThread)
{
    ArtPool pool ("Vesk art");
    std::mutex guard;
    std::vector<int> order;
    std::vector<juce::String> runningOn;
    juce::WaitableEvent done;

    for (int i = 0; i < 20; ++i)
        pool.addJob ([&, i] {
            const std::lock_guard<std::mutex> lock (guard);
            order.push_back (i);
            // The thread name is recorded inside each job, so the check covers every job rather
            // than just the pool's thread.
            runningOn.push_back (juce::Thread::getCurrentThread()->getThreadName());

            if (i == 19)
                done.signal();
        });

    ASSERT_TRUE (done.wait (5000));
    EXPECT_EQ (order, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 }));

    for (const auto& name : runningOn)
        EXPECT_EQ (name, "Vesk art");

    EXPECT_TRUE (vesk::test::threadNames().contains ("Vesk art"));
}

TEST (ArtPool, RemovingJobsDropsTheQueuedOnesAndWaitsForTheRunningOne)
{
    Gate gate; // outlives the pool, whose worker may still be inside it
    ArtPool pool ("Vesk art");
    std::atomic<int> queuedRuns { 0 };

    pool.addJob (gate.job());

    for (int i = 0; i < 5; ++i)
        pool.addJob ([&] { ++queuedRuns; });

    ASSERT_TRUE (gate.entered.wait (5000));

    // The job is let go 50 ms later from another thread, so removeAllJobs has to wait for it.
    std::thread releaser ([&] { juce::Thread::sleep (50); gate.release.signal(); });
    EXPECT_TRUE (pool.removeAllJobs (5000));
    EXPECT_TRUE (gate.finished); // the call came back only after the running job ended
    releaser.join();

    // Jobs added afterwards run; the dropped ones never do.
    juce::WaitableEvent later;
    pool.addJob ([&] { later.signal(); });
    ASSERT_TRUE (later.wait (5000));
    EXPECT_EQ (queuedRuns, 0);
}

TEST (ArtPool, RemovingJobsGivesUpWaitingAfterTheTimeOut)
{
    Gate gate; // outlives the pool, whose worker may still be inside it
    ArtPool pool ("Vesk art");
    pool.addJob (gate.job());
    ASSERT_TRUE (gate.entered.wait (5000));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    // The running job stays parked, so the call returns false once its 100 ms time-out has passed.
    EXPECT_FALSE (pool.removeAllJobs (100));
    const auto waited = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_GE (waited, 95.0);
    EXPECT_LT (waited, 2000.0);
    EXPECT_FALSE (gate.finished);

    gate.release.signal();
}

TEST (ArtPool, DestructionLetsTheRunningJobFinishAndStopsTheThread)
{
    Gate gate;
    std::atomic<int> queuedRuns { 0 };

    {
        ArtPool pool ("Vesk art");
        pool.addJob (gate.job());
        pool.addJob ([&] { ++queuedRuns; });
        ASSERT_TRUE (gate.entered.wait (5000));

        std::thread releaser ([&] { juce::Thread::sleep (50); gate.release.signal(); });
        // Detached so the releaser can still be sleeping when the pool's destructor starts
        // waiting; it only touches gate, which outlives the block.
        releaser.detach();
    }

    EXPECT_TRUE (gate.finished);
    EXPECT_EQ (queuedRuns, 0);
    EXPECT_TRUE (vesk::test::threadRetires ("Vesk art"));
}

TEST (ArtPool, AFullQueueDropsFurtherJobsAndKeepsWorking)
{
    Gate gate;
    // A queue capacity of 4 here.
    ArtPool pool ("Vesk art", 4);
    std::atomic<int> runs { 0 };

    pool.addJob (gate.job());
    ASSERT_TRUE (gate.entered.wait (5000));

    for (int i = 0; i < 10; ++i)
        pool.addJob ([&] { ++runs; });

    gate.release.signal();
    juce::WaitableEvent done;
    // This pumps messages until the worker is idle and three queued jobs have run.
    ASSERT_TRUE (vesk::test::runMessagesUntil ([&] { return ! pool.isRunningJob() && runs == 3; }, 5000));

    pool.addJob ([&] { done.signal(); });
    EXPECT_TRUE (done.wait (5000));
    EXPECT_EQ (runs, 3); // the queue holds three behind the running job
}

} // namespace
