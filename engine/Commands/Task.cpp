#include "engine/Commands/Task.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace zorva {

namespace {

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Executor& Executor::main() {
    thread_local Executor executor;
    return executor;
}

Executor::~Executor() {
    // Frames still parked belong to owners that never ended them; their
    // locals are released without resuming them.
    auto roots = roots_;
    for (auto& r : roots) destroy(JoinHandle(r));
    finished_.clear();
}

Task<void> Executor::wrap(Task<void> body, std::weak_ptr<detail::RootState> state, Executor* ex) {
    std::exception_ptr error;
    try {
        co_await std::move(body);
    } catch (...) {
        error = std::current_exception();
    }
    if (auto s = state.lock()) {
        s->error = error;
        ex->finish(s);
    }
}

JoinHandle Executor::spawn(Task<void> task) {
    auto state = std::make_shared<detail::RootState>();
    state->task = wrap(std::move(task), state, this);
    roots_.push_back(state);
    schedule(state->task.handle(), state);
    return JoinHandle(state);
}

void Executor::schedule(std::coroutine_handle<> h, std::weak_ptr<detail::RootState> root) {
    if (readyHead_ > 0 && readyHead_ == ready_.size()) {
        ready_.clear();
        readyHead_ = 0;
    }
    ready_.emplace_back(h, std::move(root));
}

void Executor::finish(const std::shared_ptr<detail::RootState>& root) {
    root->done = true;
    for (auto& [h, r] : root->waiters) schedule(h, r);
    root->waiters.clear();
    finished_.push_back(root);
    std::erase(roots_, root);
}

void Executor::resumeIn(std::coroutine_handle<> h, const std::shared_ptr<detail::RootState>& root) {
    auto saved = std::exchange(current_, root);
    h.resume();
    current_ = std::move(saved);
}

bool Executor::step(bool waitForTimers) {
    if (readyHead_ == ready_.size() && !timers_.empty()) {
        std::int64_t now = nowMs();
        if (timers_.front().due > now) {
            if (!waitForTimers) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(timers_.front().due - now));
        }
        now = nowMs();
        while (!timers_.empty() && timers_.front().due <= now) {
            std::pop_heap(timers_.begin(), timers_.end(), TimerLater{});
            Timer t = std::move(timers_.back());
            timers_.pop_back();
            schedule(t.h, std::move(t.root));
        }
    }
    if (readyHead_ == ready_.size()) return false;
    auto [h, weakRoot] = std::move(ready_[readyHead_]);
    ++readyHead_;
    auto root = weakRoot.lock();
    // A frame of a destroyed task is gone; its queue entry is stale.
    if (root && !root->destroyed && !root->done) {
        root->started = true;
        resumeIn(h, root);
    }
    while (!finished_.empty()) {
        auto f = std::move(finished_.back());
        finished_.pop_back();
        Task<void> frame = std::move(f->task);  // at its final suspend; destroyed here
    }
    return true;
}

void Executor::runUntilIdle(bool waitForTimers) {
    if (current_) throw std::logic_error("runUntilIdle inside a task");
    while (step(waitForTimers)) {
    }
}

void Executor::destroy(const JoinHandle& handle) {
    auto s = handle.state();
    if (!s || s->done) return;
    if (s == current_) {  // a task cannot free its own running frame
        s->cancelRequested = true;
        return;
    }
    s->destroyed = true;
    s->done = true;
    s->error = std::make_exception_ptr(TaskCancelled());
    std::erase(roots_, s);
    Task<void> frame = std::move(s->task);
    frame = Task<void>();
    for (auto& [h, r] : s->waiters) schedule(h, r);
    s->waiters.clear();
}

void Executor::checkCancellation() const {
    if (isCancelled()) throw TaskCancelled();
}

bool Executor::isCancelled() const { return current_ && current_->cancelRequested; }

void Executor::SleepAwaiter::await_suspend(std::coroutine_handle<> h) {
    root = ex.current_;
    std::int64_t delay = std::clamp<std::int64_t>(ms, 0, std::int64_t(1) << 40);
    ex.timers_.push_back(Timer{nowMs() + delay, ex.timerSeq_++, h, root});
    std::push_heap(ex.timers_.begin(), ex.timers_.end(), TimerLater{});
}

void Executor::SleepAwaiter::await_resume() const {
    auto r = root.lock();
    if (r && r->cancelRequested) throw TaskCancelled();
}

void JoinHandle::Awaiter::await_suspend(std::coroutine_handle<> h) {
    s->waiters.emplace_back(h, Executor::main().current_);
}

}  // namespace zorva
