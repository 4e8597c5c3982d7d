#pragma once

#include <coroutine>
#include <exception>
#include <utility>
#include <vector>

#include "platform/Prefs.h"
#include "platform/Scene.h"

namespace platform {

// A timed sequence: a coroutine whose first step runs at once inside the call
// that makes it. It waits with `co_await Wait{seconds}` (game time) or
// `co_await EndOfFrame{}` (after the frame is drawn). Move-only; destroying it
// kills the coroutine, so nothing resumes into a dead component.
class Sequence {
  public:
    enum class WaitKind { None, Seconds, EndOfFrame };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double seconds = 0.0;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // Sequences run inside the frame loop, which must never see an exception.
        void unhandled_exception() { std::terminate(); }
    };

    Sequence() = default;
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { reset(); }

    bool done() const { return !handle_ || handle_.done(); }
    promise_type& promise() const { return handle_.promise(); }
    void resume() const {
        // A copy: the step may move this object (the scheduler's list can grow).
        auto h = handle_;
        h.resume();
    }

  private:
    explicit Sequence(std::coroutine_handle<promise_type> h) : handle_(h) {}
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    std::coroutine_handle<promise_type> handle_;
};

struct Wait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept {
        h.promise().wait = Sequence::WaitKind::Seconds;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept {
        h.promise().wait = Sequence::WaitKind::EndOfFrame;
    }
    void await_resume() const noexcept {}
};

// Owns the running sequences and resumes them on the frame loop.
class Scheduler {
  public:
    // Takes a sequence that has run its first step, bound to `owner`: it dies
    // with the owner's object. `now` is the game time of the current frame.
    void start(Node owner, Sequence sequence, double now);

    // Resumes, in start order, every sequence whose wait is due by `now`. A
    // sequence whose next wait is also due resumes again in the same pass, so a
    // long frame never skips a step. Given a store, each resumption is one
    // step of it (see PrefsStep).
    void resumeDue(double now, Prefs* steps = nullptr);
    // Resumes the sequences waiting for the end of this frame, in the order in
    // which they began to wait. Waits begun during this pass go to the next frame.
    void resumeEndOfFrame(double now, Prefs* steps = nullptr);

    void forget(ObjectId owner);  // the owner is being destroyed
    std::size_t running() const;
    bool hasTimedWait() const;
    double nextDeadline() const;  // of timed waits; +inf when none

  private:
    struct Task {
        Node owner;
        Sequence sequence;
        double clock = 0.0;     // the sequence's own time: when its last wait ended
        double deadline = 0.0;  // for a timed wait
        long waitTicket = 0;    // order of end-of-frame waits
    };
    void settle(Task& task, double now);

    std::vector<Task> tasks_;
    long nextTicket_ = 0;
};

}  // namespace platform
