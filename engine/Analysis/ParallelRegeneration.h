#pragma once
// The model mesh away from the editing thread.
//
// ParallelMesh::build gives exactly what MeshBuilder::build gives, with the
// elements and entities meshed on several threads: the filtering is done
// first, the work items run in chunks, and each item writes its own slot,
// so the groups come out in document order whatever order the threads
// finish in.
//
// BackgroundRegenerator runs that build on one serial queue for a stream of
// document versions: only the newest request is built, a build overtaken by
// a newer request is dropped, and each surviving result is handed to a
// completion on a delivery queue the owner chooses.

#include "engine/BIM/Mesh.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zorva {

struct ZorvaDocument;

// Jobs run one after another, in submission order, on a thread of their own.
class SerialQueue {
public:
    SerialQueue();
    // Runs what is still queued, then stops.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> job);
    // Waits until every job submitted before the call has run.
    void drain();

private:
    void run();

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::uint64_t submitted_ = 0;
    std::uint64_t finished_ = 0;
    std::condition_variable done_;
    std::thread thread_;
};

namespace ParallelMesh {

// The model's mesh groups, the work spread over `threads` threads; one
// thread, or fewer than 8 work items, runs them on the calling thread.
std::vector<MeshGroup> build(const ZorvaDocument& doc, int threads);
// Runs body(i) for i in [0, count) on up to `threads` threads and returns
// when all have run.
void concurrentPerform(std::size_t count, int threads, const std::function<void(std::size_t)>& body);
// The number of processors the machine offers (at least 1).
int processorCount();

}  // namespace ParallelMesh

class BackgroundRegenerator {
public:
    using Completion = std::function<void(std::vector<MeshGroup>, std::int64_t)>;
    using Builder = std::function<std::vector<MeshGroup>(const ZorvaDocument&)>;

    // Results are handed over on `deliverOn`, which must outlive every
    // hand-over. The builder defaults to ParallelMesh::build on every processor.
    explicit BackgroundRegenerator(SerialQueue& deliverOn, Builder builder = {});
    // Waits for the build in progress (never cancelled); later hand-overs
    // keep what they need alive.
    ~BackgroundRegenerator();

    // Queues a build of a copy of the document and returns its generation
    // number (from 1). The completion serves every result of the worker run
    // it starts; while a run is under way it is not used.
    std::int64_t request(const ZorvaDocument& doc, Completion completion);
    // The generation of the last result handed over; 0 before any.
    std::int64_t lastDelivered() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    SerialQueue queue_;
};

}  // namespace zorva
