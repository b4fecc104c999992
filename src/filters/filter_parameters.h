#pragma once

#include <mutex>

// A filter's parameters as the main thread sets them and as one picture reads them. Setters on
// the main thread change the live copy; the processing thread freezes it once per picture, so a
// picture never sees half of an update (a colour with new red and old green, say).
template <typename T> class FilterParameters {
public:
    explicit FilterParameters(const T &initial) : live_(initial), frozen_(initial) {}

    // Any thread: the live value.
    T get() const
    {
        std::lock_guard lock(mutex_);
        return live_;
    }

    // Any thread: replaces the live value; returns false when it was already `value`.
    bool set(const T &value)
    {
        std::lock_guard lock(mutex_);
        if (live_ == value)
            return false;
        live_ = value;
        return true;
    }

    // Any thread: changes part of the live value in place, `change(T &)`.
    template <typename Change> void update(const Change &change)
    {
        std::lock_guard lock(mutex_);
        change(live_);
    }

    // Runs on the processing thread: copies the live value for the picture about to be processed.
    const T &freeze()
    {
        std::lock_guard lock(mutex_);
        frozen_ = live_;
        return frozen_;
    }

    // Runs on the processing thread: the value of the last freeze().
    const T &frozen() const { return frozen_; }

private:
    mutable std::mutex mutex_; // guards live_
    T live_;
    T frozen_; // processing thread only
};
