// Runs work(0), work(1), ... work(count - 1) on a few threads and hands the
// results to one consumer strictly in index order, whatever the threads'
// timing. The consumer's thread is one of the workers: while the next item
// is not ready it works on an item itself, so one thread in all runs
// everything in turn with no hand-over between threads. Memory stays
// bounded on batches of any length: an item i starts only while i is within
// `window` items of the next one to be taken, and while the bytes charged
// for the items started and not yet done with stay within `budget`, except
// that the next item to be taken may always start (so one item heavier than
// the budget still runs, alone). An item is charged its estimated weight
// while it runs, then what its result holds (`held`) until the consumer
// takes the item after it, so that a result the consumer is still writing
// out counts too.
//
// The threads start with the pool and wait for start(): a new thread can
// take a fraction of a millisecond to be running on an idle processor,
// which a short batch would otherwise wait for.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zembra_dump {

template <typename T>
class OrderedPool {
public:
    // `threads` counts the consumer's own. Each thread of the pool runs
    // prepare(worker), if given, as soon as it starts, before any item.
    explicit OrderedPool(unsigned threads, std::function<void(unsigned)> prepare = nullptr)
        : prepare_(std::move(prepare)) {
        for (unsigned t = 1; t < threads; ++t) threads_.emplace_back([this, t] { run_worker(t); });
    }

    OrderedPool(const OrderedPool&) = delete;
    OrderedPool& operator=(const OrderedPool&) = delete;

    ~OrderedPool() { stop(); }

    // Sets the items going. work(i, worker) must not throw; several run at
    // once, each with its own `worker` number below `threads` (0 is the
    // consumer), so that a worker can keep storage of its own. weight(i)
    // bounds the bytes item i takes while it runs; held(result) gives the
    // bytes its result holds (a null `held`: the weight stays charged).
    void start(size_t count, size_t window, uint64_t budget, std::function<uint64_t(size_t)> weight,
               std::function<T(size_t, unsigned)> work, std::function<uint64_t(const T&)> held = nullptr) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            count_ = count;
            window_ = window < 1 ? 1 : window;
            budget_ = budget;
            weight_ = std::move(weight);
            work_ = std::move(work);
            held_ = std::move(held);
            slots_.resize(window_);
            charges_.assign(window_, 0);
            started_ = true;
        }
        space_.notify_all();
    }

    // Lets the workers finish the items they hold, starts no more, and waits
    // for the threads to end: after it, work() runs no more.
    void stop() {
        cancel();
        for (std::thread& t : threads_) {
            if (t.joinable()) t.join();
        }
    }

    // Items not yet started are never started.
    void cancel() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            cancelled_ = true;
        }
        space_.notify_all();
    }

    // The next item in index order; while it is not ready, works on the next
    // item that may start, or else waits for at most `timeout`. Nothing if
    // it is still not ready then, or if every item has been taken.
    std::optional<T> take(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (!started_ || next_take_ >= count_) return std::nullopt;
            std::optional<T>& slot = slots_[next_take_ % window_];
            if (slot.has_value()) {
                std::optional<T> item = std::move(slot);
                slot.reset();
                // The item taken before is done with now; this one stays
                // charged while the consumer writes it out.
                in_flight_ -= consumer_charge_;
                consumer_charge_ = charges_[next_take_ % window_];
                ++next_take_;
                lock.unlock();
                space_.notify_all();
                return item;
            }
            if (!cancelled_ && next_start_ < count_ && may_start()) {
                run_one(lock, 0);
            } else if (!ready_.wait_for(lock, timeout, [&] { return slot.has_value(); })) {
                return std::nullopt;
            }
        }
    }

private:
    bool may_start() const {
        if (next_start_ >= next_take_ + window_) return false;
        return next_start_ == next_take_ || in_flight_ + weight_(next_start_) <= budget_;
    }

    // Starts the next item and stores its result; called with the lock held.
    void run_one(std::unique_lock<std::mutex>& lock, unsigned worker) {
        const size_t i = next_start_++;
        in_flight_ += weight_(i);
        lock.unlock();
        T item = work_(i, worker);
        const uint64_t held = held_ ? held_(item) : weight_(i);
        lock.lock();
        in_flight_ = in_flight_ - weight_(i) + held;
        charges_[i % window_] = held;
        slots_[i % window_] = std::move(item);
        if (i == next_take_) ready_.notify_one();
        // A result lighter than its estimate may let another item start.
        if (held < weight_(i)) space_.notify_all();
    }

    void run_worker(unsigned worker) {
        if (prepare_) prepare_(worker);
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            space_.wait(lock, [&] { return cancelled_ || (started_ && (next_start_ >= count_ || may_start())); });
            if (cancelled_ || next_start_ >= count_) return;
            run_one(lock, worker);
        }
    }

    std::function<void(unsigned)> prepare_;
    size_t count_ = 0;
    size_t window_ = 1;
    uint64_t budget_ = 0;
    std::function<uint64_t(size_t)> weight_;
    std::function<T(size_t, unsigned)> work_;
    std::function<uint64_t(const T&)> held_;

    std::mutex mutex_;
    std::condition_variable ready_;  // the next item to take has arrived
    std::condition_variable space_;  // an item was taken, or the pool cancelled
    std::vector<std::optional<T>> slots_;  // item i in slot i % window
    std::vector<uint64_t> charges_;        // what the result in each slot is charged
    uint64_t consumer_charge_ = 0;         // the item last taken, still being written out
    size_t next_start_ = 0;
    size_t next_take_ = 0;
    uint64_t in_flight_ = 0;
    bool started_ = false;
    bool cancelled_ = false;
    std::vector<std::thread> threads_;  // last: started once the rest is set
};

}  // namespace zembra_dump
