#pragma once
// A single process-wide instance of a plain class, made on first use. Instance() may be read from any thread:
// the double check under a per-type lock makes exactly one T even when several threads ask first together,
// and a reader that finds the instance set sees it fully constructed (acquire/release on the pointer).
#include <atomic>
#include <mutex>

namespace hearth::res {

template <class T> class SingletonObject {
public:
    static T& Instance() {
        T* p = _Instance.load(std::memory_order_acquire);
        if (p) return *p;
        std::lock_guard lock(_lockObj);
        p = _Instance.load(std::memory_order_relaxed);
        if (!p) {
            p = new T(); // lives until the process ends
            _Instance.store(p, std::memory_order_release);
        }
        return *p;
    }

    // Whether the instance exists yet (no creation).
    static bool Created() { return _Instance.load(std::memory_order_acquire) != nullptr; }

protected:
    SingletonObject() = default;

private:
    static inline std::atomic<T*> _Instance{nullptr};
    static inline std::mutex _lockObj;
};

} // namespace hearth::res
