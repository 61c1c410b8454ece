#include "engine/Commands/Task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorva {
namespace {

Executor& ex() { return Executor::main(); }

Task<int> constant(int v) { co_return v; }

Task<int> sumOfConstants(int n) {
    // Every await completes inline; the stack must not grow with n.
    int total = 0;
    for (int i = 0; i < n; ++i) total += co_await constant(1);
    co_return total;
}

Task<void> thrower() {
    throw std::runtime_error("boom");
    co_return;
}

Task<std::string> catches() {
    try {
        co_await thrower();
    } catch (const std::runtime_error& e) {
        co_return std::string(e.what());
    }
    co_return std::string("no error");
}

TEST(TaskTest, ValuesAndErrorsReachTheAwaiter) {
    EXPECT_EQ(ex().blockOn(constant(7)), 7);
    EXPECT_EQ(ex().blockOn(catches()), "boom");
    EXPECT_THROW(ex().blockOn(thrower()), std::runtime_error);
}

TEST(TaskTest, LongChainsOfInlineCompletionsKeepTheStackFlat) {
    EXPECT_EQ(ex().blockOn(sumOfConstants(1'000'000)), 1'000'000);
}

Task<void> recordAfterYields(std::vector<std::string>* out, std::string name, int yields) {
    for (int i = 0; i < yields; ++i) co_await ex().yield();
    out->push_back(name);
}

Task<void> awaitJoin(JoinHandle h, std::vector<std::string>* out, std::string name) {
    co_await h;
    out->push_back(name);
}

TEST(TaskTest, SpawnedTasksRunInOrderAndCanBeAwaitedBySeveral) {
    std::vector<std::string> out;
    JoinHandle slow = ex().spawn(recordAfterYields(&out, "slow", 3));
    JoinHandle fast = ex().spawn(recordAfterYields(&out, "fast", 1));
    JoinHandle w1 = ex().spawn(awaitJoin(slow, &out, "w1"));
    JoinHandle w2 = ex().spawn(awaitJoin(slow, &out, "w2"));
    EXPECT_TRUE(out.empty());  // spawning runs nothing
    ex().runUntilIdle();
    EXPECT_EQ(out, (std::vector<std::string>{"fast", "slow", "w1", "w2"}));
    EXPECT_TRUE(slow.isDone() && fast.isDone() && w1.isDone() && w2.isDone());
}

Task<void> sleeper(std::vector<std::string>* out, std::string name, std::int64_t ms) {
    co_await ex().sleep(ms);
    out->push_back(name);
}

TEST(TaskTest, TimersFireInDueOrderAndCancelledSleepsThrow) {
    std::vector<std::string> out;
    ex().spawn(sleeper(&out, "later", 3));
    ex().spawn(sleeper(&out, "sooner", 1));
    ex().runUntilIdle(true);
    EXPECT_EQ(out, (std::vector<std::string>{"sooner", "later"}));

    JoinHandle h = ex().spawn(sleeper(&out, "never", 1));
    h.cancel();
    ex().runUntilIdle(true);
    EXPECT_TRUE(h.isDone());
    EXPECT_THROW(std::rethrow_exception(h.error()), TaskCancelled);
    EXPECT_EQ(out.size(), 2u);
}

Task<void> parkInto(Continuation<int>* slot, int* got) { *got = co_await Continuation<int>::park(*slot); }

TEST(TaskTest, ContinuationResumesThroughTheQueueNeverInline) {
    Continuation<int> slot;
    int got = 0;
    JoinHandle h = ex().spawn(parkInto(&slot, &got));
    ex().runUntilIdle();
    ASSERT_TRUE(slot);
    EXPECT_TRUE(slot.resume(5));
    EXPECT_EQ(got, 0);  // not yet: the resumer returns first
    EXPECT_FALSE(slot.resume(6));
    ex().runUntilIdle();
    EXPECT_EQ(got, 5);
    EXPECT_TRUE(h.isDone());
}

struct Flag {
    bool* flag;
    ~Flag() { *flag = true; }
};

Task<void> parkedForever(Continuation<int>* slot, bool* released) {
    Flag f{released};
    co_await Continuation<int>::park(*slot);
    ADD_FAILURE() << "a destroyed task ran on";
}

TEST(TaskTest, DestroyFreesTheFramesAndWakesWaiters) {
    Continuation<int> slot;
    bool released = false;
    std::vector<std::string> out;
    JoinHandle h = ex().spawn(parkedForever(&slot, &released));
    ex().spawn(awaitJoin(h, &out, "woken"));
    ex().runUntilIdle();
    ex().destroy(h);
    EXPECT_TRUE(released);
    slot.resume(1);  // stale: skipped by the executor
    ex().runUntilIdle();
    EXPECT_EQ(out, std::vector<std::string>{"woken"});
}

Task<void> nestedBlockOn() {
    ex().blockOn(constant(1));
    co_return;
}

TEST(TaskTest, BlockOnRefusesInsideTasksAndStalledTasks) {
    EXPECT_THROW(ex().blockOn(nestedBlockOn()), std::logic_error);
    Continuation<int> slot;
    int got = 0;
    EXPECT_THROW(ex().blockOn(parkInto(&slot, &got)), std::logic_error);
}

}  // namespace
}  // namespace zorva
