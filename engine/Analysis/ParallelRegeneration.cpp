#include "engine/Analysis/ParallelRegeneration.h"

#include "engine/BIM/MeshBuilder.h"

#include <algorithm>

namespace zorva {

// ---- the serial queue --------------------------------------------------------

SerialQueue::SerialQueue() : thread_([this] { run(); }) {}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SerialQueue::async(std::function<void()> job) {
    {
        std::lock_guard guard(lock_);
        jobs_.push_back(std::move(job));
        ++submitted_;
    }
    wake_.notify_one();
}

void SerialQueue::drain() {
    std::unique_lock guard(lock_);
    const std::uint64_t target = submitted_;
    done_.wait(guard, [&] { return finished_ >= target; });
}

void SerialQueue::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [&] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
        {
            std::lock_guard guard(lock_);
            ++finished_;
        }
        done_.notify_all();
    }
}

// ---- the parallel build --------------------------------------------------------

namespace ParallelMesh {

int processorCount() { return std::max(1, int(std::thread::hardware_concurrency())); }

void concurrentPerform(std::size_t count, int threads, const std::function<void(std::size_t)>& body) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) body(i);
    };
    const std::size_t helpers = std::min<std::size_t>(count, std::size_t(std::max(threads, 1))) - (count ? 1 : 0);
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
}

std::vector<MeshGroup> build(const ZorvaDocument& doc, int threads) {
    const MeshBuilder::BuildPlan plan = MeshBuilder::plan(doc);
    const std::size_t n = plan.itemCount();
    std::vector<std::vector<MeshGroup>> slots(n);
    if (threads < 2 || n < 8) {
        for (std::size_t i = 0; i < n; ++i) slots[i] = plan.itemGroups(i);
    } else {
        const std::size_t chunk = std::max<std::size_t>(1, n / (std::size_t(threads) * 8));
        const std::size_t chunks = (n + chunk - 1) / chunk;
        concurrentPerform(chunks, threads, [&](std::size_t c) {
            for (std::size_t i = c * chunk; i < std::min(n, (c + 1) * chunk); ++i) slots[i] = plan.itemGroups(i);
        });
    }
    std::vector<MeshGroup> out;
    std::size_t total = 0;
    for (const auto& slot : slots) total += slot.size();
    out.reserve(total);
    for (auto& slot : slots) out.insert(out.end(), std::make_move_iterator(slot.begin()), std::make_move_iterator(slot.end()));
    if (plan.datums) {
        auto datums = MeshBuilder::datumGroups(plan.model);
        out.insert(out.end(), std::make_move_iterator(datums.begin()), std::make_move_iterator(datums.end()));
    }
    return out;
}

}  // namespace ParallelMesh

// ---- the background regenerator --------------------------------------------------

struct BackgroundRegenerator::State {
    std::mutex lock;
    std::optional<std::pair<ZorvaDocument, std::int64_t>> pending;
    bool running = false;
    std::int64_t generation = 0;
    SerialQueue* deliver = nullptr;
    std::atomic<std::int64_t> lastDelivered{0};
    Builder builder;
};

namespace {

// One worker run: builds the newest request until none is pending; a result
// already overtaken by a newer request is dropped.
void regenerate(const std::shared_ptr<BackgroundRegenerator::State>& state, const BackgroundRegenerator::Completion& completion) {
    for (;;) {
        std::optional<std::pair<ZorvaDocument, std::int64_t>> job;
        {
            std::lock_guard guard(state->lock);
            if (!state->pending) {
                state->running = false;
                return;
            }
            job = std::move(state->pending);
            state->pending.reset();
        }
        auto groups = state->builder(job->first);
        bool overtaken = false;
        {
            std::lock_guard guard(state->lock);
            overtaken = state->pending.has_value();
        }
        if (overtaken) continue;
        const std::int64_t generation = job->second;
        state->deliver->async([state, completion, generation, groups = std::move(groups)]() mutable {
            state->lastDelivered = generation;
            completion(std::move(groups), generation);
        });
    }
}

}  // namespace

BackgroundRegenerator::BackgroundRegenerator(SerialQueue& deliverOn, Builder builder) : state_(std::make_shared<State>()) {
    state_->deliver = &deliverOn;
    state_->builder = builder ? std::move(builder) : [](const ZorvaDocument& doc) {
        return ParallelMesh::build(doc, ParallelMesh::processorCount());
    };
}

BackgroundRegenerator::~BackgroundRegenerator() = default;

std::int64_t BackgroundRegenerator::request(const ZorvaDocument& doc, Completion completion) {
    std::int64_t generation = 0;
    {
        std::lock_guard guard(state_->lock);
        generation = ++state_->generation;
        state_->pending.emplace(doc, generation);
        if (state_->running) return generation;
        state_->running = true;
    }
    queue_.async([state = state_, completion = std::move(completion)] { regenerate(state, completion); });
    return generation;
}

std::int64_t BackgroundRegenerator::lastDelivered() const { return state_->lastDelivered.load(); }

}  // namespace zorva
