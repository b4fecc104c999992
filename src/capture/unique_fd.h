#pragma once

#include <utility>

// An owned file descriptor, closed when the object goes; -1 is none. For descriptors handed
// from one owner to the next (the camera portal's PipeWire remote).
class UniqueFd {
public:
    UniqueFd() = default;
    // Takes `fd` over (-1: none).
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd &&other) noexcept : fd_(other.release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    bool isValid() const { return fd_ >= 0; }
    int get() const { return fd_; }
    // Hands the descriptor over to the caller, who closes it; leaves none.
    int release() { return std::exchange(fd_, -1); }
    // Closes the descriptor held and takes `fd` over.
    void reset(int fd = -1);
    // A new descriptor of the same open file, close-on-exec; none (errno set) when it cannot be
    // made or there is nothing to copy.
    UniqueFd duplicate() const { return copyOf(fd_); }
    // The same for a descriptor that someone else owns.
    static UniqueFd copyOf(int fd);

private:
    int fd_ = -1;
};
