#pragma once
// The application's one read-write database connection behind its only mutex.
#include <mutex>
#include <type_traits>
#include <utility>

#include "db/sqlite.hpp"
#include "util/app_error.hpp"

namespace tovrin {

inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";

// The shared connection. `with` takes the mutex for the callable's whole run. An ordinary
// failure (AppError) passes through; any other exception poisons the mutex for good.
// Domain functions that take a `db::Connection&` run inside `with`: the caller holds the lock.
class SharedDb {
public:
    explicit SharedDb(db::Connection c) : conn_(std::move(c)) {}

    template <typename F>
    auto with(F&& f) -> decltype(f(std::declval<db::Connection&>())) {
        std::lock_guard<std::mutex> guard(m_);
        if (poisoned_) throw AppError(kPoisonedLock);
        try {
            return f(conn_);
        } catch (const AppError&) {
            throw;
        } catch (...) {
            poisoned_ = true;
            throw;
        }
    }

    bool poisoned() const {
        std::lock_guard<std::mutex> guard(m_);
        return poisoned_;
    }

private:
    mutable std::mutex m_;
    db::Connection conn_;
    bool poisoned_ = false;
};

}  // namespace tovrin
