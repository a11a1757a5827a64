#pragma once
// What crosses between sprtool and its modules is never an exception.
// sprtool carries its own copy of the C++ runtime (linked in, it starts a
// small command in half the time) and each module uses the system's, so
// an exception thrown on one side would reach a handler of the other
// copy, which cannot catch it, and the process would abort. So a module
// catches everything it throws and says how its call ended, and sprtool
// hands a module only callbacks that catch what they throw, keeping it to
// throw again once the module has returned.
#include <cstddef>
#include <exception>
#include <functional>
#include <new>
#include <string>

namespace module_boundary {

// How a module's call ended.
enum class Outcome : int { Failed = 0, Done = 1, OutOfMemory = 2 };

// The module's side: runs `call` (which returns true on success and may
// throw), and turns whatever it throws into an outcome and a reason.
template <typename Call>
Outcome caught(std::string& error, Call&& call) noexcept {
    try {
        try {
            return call() ? Outcome::Done : Outcome::Failed;
        } catch (const std::bad_alloc&) {
            return Outcome::OutOfMemory;
        } catch (const std::exception& failure) {
            error = failure.what();
        } catch (...) {
            error = "failed in the module";
        }
    } catch (...) {
        return Outcome::OutOfMemory;  // not even the reason could be kept
    }
    return Outcome::Failed;
}

// sprtool's side of one call into a module.
class HeldFailure {
public:
    // `callback` wrapped so that it never throws: what it throws is kept,
    // it gives `onFailure` then and from then on, without being called
    // again. An empty callback stays empty.
    template <typename Result, typename... Args>
    std::function<Result(Args...)> guard(const std::function<Result(Args...)>& callback, Result onFailure) {
        if (!callback) return {};
        return [this, &callback, onFailure](Args... args) -> Result {
            if (held_) return onFailure;
            try {
                return callback(args...);
            } catch (...) {
                held_ = std::current_exception();
                return onFailure;
            }
        };
    }
    template <typename... Args>
    std::function<void(Args...)> guard(const std::function<void(Args...)>& callback) {
        if (!callback) return {};
        return [this, &callback](Args... args) {
            if (held_) return;
            try {
                callback(args...);
            } catch (...) {
                held_ = std::current_exception();
            }
        };
    }
    // After the module returned: throws what a callback threw, or
    // std::bad_alloc when the module ran out of memory; else whether the
    // call succeeded.
    bool finish(Outcome outcome) const {
        if (held_) std::rethrow_exception(held_);
        if (outcome == Outcome::OutOfMemory) throw std::bad_alloc();
        return outcome == Outcome::Done;
    }

private:
    std::exception_ptr held_;
};

}  // namespace module_boundary
