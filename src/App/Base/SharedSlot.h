#pragma once

#include <QtGlobal>

#include <atomic>
#include <memory>

/// Where `T::shared()` finds the live process-wide instance of T. The composition root owns the
/// instance through an `Owner`, which fills the slot when it takes the object and clears it before
/// the object is destroyed, so `shared()` never answers into an object being torn down. The slot
/// itself owns nothing and is destroyed with the program, so nothing it points to outlives the
/// application object by accident. Readable from any thread.
template <typename T>
class SharedSlot
{
public:
    /// The live instance, or null when no owner holds one.
    static T *get() noexcept { return s_current.load(std::memory_order_acquire); }

    /// The live instance; a program error (fatal) when there is none, naming `what` (the class).
    static T &require(const char *what)
    {
        T *current = get();
        if (!current)
            qFatal("%s::shared() used while no application services are alive", what);
        return *current;
    }

    /// Owns one instance and keeps it in the slot for as long as it holds it.
    class Owner
    {
    public:
        Owner() = default;
        ~Owner() { reset(); }
        Owner(const Owner &) = delete;
        Owner &operator=(const Owner &) = delete;

        /// Takes `object` into the slot; the one held before leaves the slot first, then goes.
        void reset(std::unique_ptr<T> object = nullptr)
        {
            if (m_object) {
                T *expected = m_object.get();
                s_current.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
                m_object.reset();
            }
            m_object = std::move(object);
            if (m_object)
                s_current.store(m_object.get(), std::memory_order_release);
        }

        T *get() const noexcept { return m_object.get(); }
        T &operator*() const noexcept { return *m_object; }
        T *operator->() const noexcept { return m_object.get(); }
        explicit operator bool() const noexcept { return bool(m_object); }

    private:
        std::unique_ptr<T> m_object;
    };

private:
    static inline std::atomic<T *> s_current{nullptr};
};
