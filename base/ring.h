// The one ring of the program: a fixed number of slots handed from writers
// (device library callbacks, server threads) to one reader thread.
//
// Invariants:
//  1. A slot is published only after it is completely stored (the write
//     index moves under the mutex after the copy).
//  2. The reader takes every published slot exactly once, in write order.
//  3. A full ring never overwrites an unread slot: push() waits up to its
//     time limit for room and otherwise refuses the entry (the caller logs
//     the loss).
// Any number of writer threads; one reader thread at a time.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>

namespace app {

template <typename T, std::size_t Capacity>
class Ring {
    static_assert(Capacity > 0);

public:
    // Stores `value`; false when the ring stayed full for `maxWait`.
    bool push(T value, std::chrono::milliseconds maxWait = std::chrono::milliseconds(200)) {
        std::unique_lock lock(mutex_);
        if (count_ == Capacity &&
            !spaceFree_.wait_for(lock, maxWait, [this] { return count_ < Capacity; }))
            return false;
        slots_[(head_ + count_) % Capacity] = std::move(value);
        ++count_;
        ++written_;
        lock.unlock();
        dataReady_.notify_one();
        return true;
    }

    // The oldest unread entry, or nothing when the ring is empty.
    std::optional<T> pop() {
        std::unique_lock lock(mutex_);
        return takeLocked(lock);
    }

    // As pop(), waiting up to `wait` for an entry.
    std::optional<T> popWait(std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex_);
        if (count_ == 0 && !dataReady_.wait_for(lock, wait, [this] { return count_ > 0; })) return std::nullopt;
        return takeLocked(lock);
    }

    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return count_;
    }
    // Entries stored since the ring was made.
    std::size_t written() const {
        std::lock_guard lock(mutex_);
        return written_;
    }
    static constexpr std::size_t capacity() { return Capacity; }

private:
    std::optional<T> takeLocked(std::unique_lock<std::mutex>& lock) {
        if (count_ == 0) return std::nullopt;
        std::optional<T> out(std::move(slots_[head_]));
        slots_[head_] = T{};
        head_ = (head_ + 1) % Capacity;
        --count_;
        lock.unlock();
        spaceFree_.notify_one();
        return out;
    }

    mutable std::mutex mutex_;
    std::condition_variable spaceFree_, dataReady_;
    std::array<T, Capacity> slots_{};  // guarded by mutex_
    std::size_t head_ = 0;             // oldest unread slot; guarded by mutex_
    std::size_t count_ = 0;            // unread slots; guarded by mutex_
    std::size_t written_ = 0;          // guarded by mutex_
};

}  // namespace app
