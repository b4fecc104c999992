#pragma once

#include <chrono>
#include <functional>

// Runs the main thread's event loop until `done` returns true or `timeout` passes.
// Returns the last value of `done`.
bool waitUntil(const std::function<bool()> &done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs the events already queued on the main thread (and those they queue in turn).
void drainMainQueue();
