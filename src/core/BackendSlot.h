#pragma once
// The process's backend of one subsystem (the WebSocket transport, the HTTP transport) and the settings it is
// made with. The backend is chosen from the settings on first use, or put in by install() (the app at start,
// tests). Safe from any thread.
//
// A slot is made once and never destroyed: objects held by static script state may reach the backend after
// every static destructor ran.
#include <memory>
#include <mutex>

namespace hearth::core {

template <class Backend, class Settings> class BackendSlot {
public:
    using Chooser = std::unique_ptr<Backend> (*)(const Settings&);
    explicit BackendSlot(Chooser choose) : choose_(choose) {}

    // The installed backend, made with the settings in force when there is none.
    Backend& current() {
        Settings settings;
        {
            std::lock_guard lock(mutex_);
            if (backend_) return *backend_;
            settings = settings_;
        }
        // Made outside the lock: a backend may read the settings as it starts.
        std::unique_ptr<Backend> made = choose_(settings);
        std::lock_guard lock(mutex_);
        if (!backend_) backend_ = std::move(made);
        return *backend_;
    }
    // The backend if one was made or installed, else null (nothing is made here).
    Backend* made() const {
        std::lock_guard lock(mutex_);
        return backend_.get();
    }
    // Replaces the backend (null: the next current() chooses one again); the previous one is destroyed
    // outside the lock.
    void install(std::unique_ptr<Backend> backend) {
        {
            std::lock_guard lock(mutex_);
            backend_.swap(backend);
        }
        backend.reset(); // the previous one
    }
    void configure(const Settings& settings) {
        std::lock_guard lock(mutex_);
        settings_ = settings;
    }
    Settings settings() const {
        std::lock_guard lock(mutex_);
        return settings_;
    }

private:
    const Chooser choose_;
    mutable std::mutex mutex_;
    Settings settings_;
    std::unique_ptr<Backend> backend_;
};

} // namespace hearth::core
