/*
 * Keeps a list of suspended coroutines and resumes each one when its wait ends. After start() and
 * after each resumption, settle() turns the wait that the coroutine left in its promise into a
 * deadline or a ticket, which the two resume passes then act on. Tasks that finish or lose their
 * owner during a pass stay in the list until it ends, so new tasks can be appended without
 * shifting the indexes in use.
 */
#include "platform/Sequence.h"

#include <algorithm>
#include <limits>

namespace platform {

namespace {
// Game time is a sum of frame steps; a wait due within this margin is due.
constexpr double kEpsilon = 1e-6;
}  // namespace

void Scheduler::settle(Task& task, double now) {
    if (task.sequence.done()) return;
    Sequence::promise_type& p = task.sequence.promise();
    if (p.wait == Sequence::WaitKind::Seconds) {
        // Counts from the sequence's own clock, so lateness does not add up: two waits of 0.5
        // begun at 10.0 end at 10.5 and 11.0, even if the first is resumed at 10.53.
        task.deadline = task.clock + p.seconds;
    } else if (p.wait == Sequence::WaitKind::EndOfFrame) {
        task.waitTicket = nextTicket_++;
        task.clock = now;
    }
}

void Scheduler::start(Node owner, Sequence sequence, double now) {
    if (sequence.done()) return;
    Task t{owner, std::move(sequence), now};
    settle(t, now);
    tasks_.push_back(std::move(t));
}

void Scheduler::resumeDue(double now, Prefs* steps) {
    // Index loop: a resumed step may start new sequences (appended at the end).
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        while (true) {
            Task& t = tasks_[i];
            if (t.sequence.done() || t.owner.destroyed()) break;
            Sequence::promise_type& p = t.sequence.promise();
            if (p.wait != Sequence::WaitKind::Seconds || t.deadline > now + kEpsilon) break;
            t.clock = t.deadline;
            // Cleared before the step, so that what settle() finds afterwards is a wait set by the
            // step itself.
            p.wait = Sequence::WaitKind::None;
            PrefsStep step(steps);
            t.sequence.resume();
            // The vector may have grown during the step; index again.
            settle(tasks_[i], now);
        }
    }
    std::erase_if(tasks_, [](const Task& t) { return t.sequence.done() || t.owner.destroyed(); });
}

void Scheduler::resumeEndOfFrame(double now, Prefs* steps) {
    std::vector<std::pair<long, std::size_t>> waiting;
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        const Task& t = tasks_[i];
        if (!t.sequence.done() && t.owner &&
            t.sequence.promise().wait == Sequence::WaitKind::EndOfFrame)
            waiting.emplace_back(t.waitTicket, i);
    }
    std::sort(waiting.begin(), waiting.end());
    for (const auto& [ticket, index] : waiting) {
        Task& t = tasks_[index];
        // A step resumed earlier in this pass may have destroyed this task's owner since it was
        // collected.
        if (t.sequence.done() || t.owner.destroyed()) continue;
        t.sequence.promise().wait = Sequence::WaitKind::None;
        PrefsStep step(steps);
        t.sequence.resume();
        settle(tasks_[index], now);
    }
    std::erase_if(tasks_, [](const Task& t) { return t.sequence.done() || t.owner.destroyed(); });
}

void Scheduler::forget(ObjectId owner) {
    std::erase_if(tasks_, [owner](const Task& t) { return t.owner.id() == owner; });
}

std::size_t Scheduler::running() const {
    return tasks_.size();
}

bool Scheduler::hasTimedWait() const {
    return std::any_of(tasks_.begin(), tasks_.end(), [](const Task& t) {
        return !t.sequence.done() && t.sequence.promise().wait == Sequence::WaitKind::Seconds;
    });
}

double Scheduler::nextDeadline() const {
    double next = std::numeric_limits<double>::infinity();
    for (const Task& t : tasks_) {
        if (!t.sequence.done() && t.sequence.promise().wait == Sequence::WaitKind::Seconds)
            next = std::min(next, t.deadline);
    }
    return next;
}

}  // namespace platform
