#pragma once
// Tasks: the coroutines that command bodies are written as, and the small
// single-threaded executor that runs them (the one "main" thread of the
// editor; nothing here is synchronised).
//
//   Task<int> twice(Editor& ed) {
//       auto a = co_await ed.getInteger("First", std::nullopt);   // may suspend
//       co_return a.value_or(0) * 2;
//   }
//
// A Task is lazy: nothing runs until it is awaited or spawned. Awaiting a task
// starts it inline; when it finishes without suspending, the awaiting task
// goes on inline too (await_suspend answers false), so a long loop of prompts
// answered from queued input never deepens the stack. A task that did suspend
// is resumed later by the executor (its ready queue, a timer or a
// Continuation), and on finishing resumes its awaiter directly.
//
// Rules that keep g++ 12 from double-freeing frames: never write a capturing
// lambda as a temporary in the same expression as co_await (name it first);
// no co_await inside ?: or a braced initialiser; never make a capturing
// lambda a coroutine; take coroutine parameters by value (no const&, no
// string_view); re-read any reference into shared state after each co_await.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zorva {

class Executor;

// Thrown at a cancellation check or a sleep of a task whose cancel flag is set.
struct TaskCancelled : std::runtime_error {
    TaskCancelled() : std::runtime_error("Task cancelled") {}
};

namespace detail {

struct RootState;

// What every task promise shares: the awaiting coroutine and the hand-over
// flag that says whether that awaiter has actually suspended.
struct PromiseBase {
    std::coroutine_handle<> continuation;
    bool awaiterSuspended = false;
    std::exception_ptr error;

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            PromiseBase& p = h.promise();
            // An awaiter still inside its await_suspend sees done() and goes on
            // by itself; resuming it here would run it twice.
            if (p.awaiterSuspended && p.continuation) return p.continuation;
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <class T>
struct Promise : PromiseBase {
    std::optional<T> value;
    template <class U>
    void return_value(U&& v) {
        value.emplace(std::forward<U>(v));
    }
};

template <>
struct Promise<void> : PromiseBase {
    void return_void() noexcept {}
};

}  // namespace detail

template <class T = void>
class [[nodiscard]] Task {
public:
    struct promise_type : detail::Promise<T> {
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    bool valid() const { return bool(handle_); }
    bool done() const { return handle_ && handle_.done(); }

    struct Awaiter {
        Handle h;
        bool await_ready() const noexcept { return !h || h.done(); }
        bool await_suspend(std::coroutine_handle<> awaiting) {
            auto& p = h.promise();
            p.continuation = awaiting;
            p.awaiterSuspended = false;
            h.resume();
            if (h.done()) return false;  // finished inline: carry on without suspending
            p.awaiterSuspended = true;
            return true;
        }
        T await_resume() {
            if (!h) throw std::logic_error("awaiting an empty task");
            auto& p = h.promise();
            if (p.error) std::rethrow_exception(p.error);
            if constexpr (!std::is_void_v<T>) return std::move(*p.value);
        }
    };
    Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }
    Awaiter operator co_await() & noexcept { return Awaiter{handle_}; }

    // For the executor: the frame, ownership kept.
    Handle handle() const { return handle_; }

private:
    explicit Task(Handle h) : handle_(h) {}
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {

// One spawned task: the root of a chain of awaiting frames.
struct RootState {
    Task<void> task;  // the wrapper frame; owns the whole chain through its locals
    bool started = false;
    bool done = false;
    bool destroyed = false;
    bool cancelRequested = false;
    std::exception_ptr error;
    std::vector<std::pair<std::coroutine_handle<>, std::weak_ptr<RootState>>> waiters;
};

}  // namespace detail

// A spawned task: several tasks may await it; cancel() sets its cancel flag.
class JoinHandle {
public:
    JoinHandle() = default;
    explicit JoinHandle(std::shared_ptr<detail::RootState> s) : state_(std::move(s)) {}

    bool valid() const { return bool(state_); }
    bool isDone() const { return !state_ || state_->done; }
    bool isCancelled() const { return state_ && state_->cancelRequested; }
    // Cooperative: the task sees it at its next sleep or cancellation check.
    void cancel() const {
        if (state_) state_->cancelRequested = true;
    }
    // The error the task ended with (none when it returned normally).
    std::exception_ptr error() const { return state_ ? state_->error : nullptr; }

    struct Awaiter {
        std::shared_ptr<detail::RootState> s;
        bool await_ready() const noexcept { return !s || s->done; }
        void await_suspend(std::coroutine_handle<> h);
        void await_resume() const noexcept {}
    };
    // Waits for the end of the task; its error is not rethrown (read error()).
    Awaiter operator co_await() const noexcept { return Awaiter{state_}; }

    friend bool operator==(const JoinHandle& a, const JoinHandle& b) { return a.state_ == b.state_; }
    const std::shared_ptr<detail::RootState>& state() const { return state_; }

private:
    std::shared_ptr<detail::RootState> state_;
};

// A parked task waiting for one value from outside (a prompt waiting for the
// user). resume() never runs the task inline: it stores the value and puts
// the task on the ready queue.
template <class T>
class Continuation {
public:
    Continuation() = default;
    explicit operator bool() const { return state_ && !state_->resumed; }
    // True once per parked task; later calls do nothing and answer false.
    bool resume(T value);

    struct State {
        std::coroutine_handle<> handle;
        std::weak_ptr<detail::RootState> root;
        std::optional<T> value;
        bool resumed = false;
    };
    // Awaiting `park(slot)` stores a new continuation in the slot and suspends.
    struct Park {
        Continuation& slot;
        std::shared_ptr<State> state = std::make_shared<State>();
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h);
        T await_resume() { return std::move(*state->value); }
    };
    static Park park(Continuation& slot) { return Park{slot}; }

private:
    std::shared_ptr<State> state_;
};

class Executor {
public:
    // The executor of this thread: the "main actor" every editor runs on.
    static Executor& main();

    Executor() = default;
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;
    ~Executor();

    // Takes the task over and queues its start; it first runs when the caller
    // gives way (a yield, or the driver's loop).
    JoinHandle spawn(Task<void> task);

    // Runs queued work until `task` ends and gives its result. For top-level
    // drivers only: refuses (logic_error) inside a task. Throws logic_error
    // when nothing is left that could let the task finish (it waits on input
    // that nobody will give).
    template <class T>
    T blockOn(Task<T> task);

    // Runs ready tasks and due timers until none is ready; waits for timers
    // only when `waitForTimers`. Refuses inside a task.
    void runUntilIdle(bool waitForTimers = false);

    // Ends a spawned task without resuming it: its frames are destroyed, its
    // waiters are woken. Used by an owner that goes away (the editor).
    void destroy(const JoinHandle& handle);

    // Awaitables for the running task.
    struct YieldAwaiter {
        Executor& ex;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { ex.schedule(h, ex.current_); }
        void await_resume() const noexcept {}
    };
    // Gives way once: the task goes to the back of the ready queue.
    YieldAwaiter yield() { return YieldAwaiter{*this}; }

    struct SleepAwaiter {
        Executor& ex;
        std::int64_t ms;
        std::weak_ptr<detail::RootState> root;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h);
        void await_resume() const;  // throws TaskCancelled when the task was cancelled
    };
    SleepAwaiter sleep(std::int64_t milliseconds) { return SleepAwaiter{*this, milliseconds, {}}; }

    // Throws TaskCancelled when the running task's cancel flag is set.
    void checkCancellation() const;
    bool isCancelled() const;
    bool insideTask() const { return bool(current_); }
    const std::shared_ptr<detail::RootState>& currentRoot() const { return current_; }

    // Low level: resume `h` (a frame of `root`) from the ready queue; skipped
    // when the root has been destroyed meanwhile.
    void schedule(std::coroutine_handle<> h, std::weak_ptr<detail::RootState> root);

private:
    struct Timer {
        std::int64_t due;  // steady clock, milliseconds
        std::uint64_t seq;
        std::coroutine_handle<> h;
        std::weak_ptr<detail::RootState> root;
    };
    struct TimerLater {
        bool operator()(const Timer& a, const Timer& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };

    bool step(bool waitForTimers);
    void finish(const std::shared_ptr<detail::RootState>& root);
    void resumeIn(std::coroutine_handle<> h, const std::shared_ptr<detail::RootState>& root);
    static Task<void> wrap(Task<void> body, std::weak_ptr<detail::RootState> state, Executor* ex);

    std::vector<std::pair<std::coroutine_handle<>, std::weak_ptr<detail::RootState>>> ready_;
    std::size_t readyHead_ = 0;
    std::vector<Timer> timers_;  // a heap by TimerLater
    std::uint64_t timerSeq_ = 0;
    std::vector<std::shared_ptr<detail::RootState>> roots_;  // started, not yet finished
    std::vector<std::shared_ptr<detail::RootState>> finished_;
    std::shared_ptr<detail::RootState> current_;
    friend struct JoinHandle::Awaiter;
    template <class T>
    friend class Continuation;
};

// ---- template bodies ----

template <class T>
bool Continuation<T>::resume(T value) {
    if (!state_ || state_->resumed) return false;
    state_->resumed = true;
    state_->value.emplace(std::move(value));
    auto s = std::move(state_);
    Executor::main().schedule(s->handle, s->root);
    return true;
}

template <class T>
void Continuation<T>::Park::await_suspend(std::coroutine_handle<> h) {
    state->handle = h;
    state->root = Executor::main().currentRoot();
    slot.state_ = state;
}

namespace detail {
template <class T>
Task<void> storeResult(Task<T> task, std::optional<T>* out) {
    out->emplace(co_await std::move(task));
}
}  // namespace detail

template <class T>
T Executor::blockOn(Task<T> task) {
    if (current_) throw std::logic_error("blockOn inside a task");
    if constexpr (std::is_void_v<T>) {
        JoinHandle h = spawn(std::move(task));
        while (!h.isDone())
            if (!step(true)) {
                destroy(h);
                throw std::logic_error("blockOn: the task waits for something that will never come");
            }
        if (h.error()) std::rethrow_exception(h.error());
    } else {
        std::optional<T> out;
        JoinHandle h = spawn(detail::storeResult(std::move(task), &out));
        while (!h.isDone())
            if (!step(true)) {
                destroy(h);
                throw std::logic_error("blockOn: the task waits for something that will never come");
            }
        if (h.error()) std::rethrow_exception(h.error());
        return std::move(*out);
    }
}

}  // namespace zorva
