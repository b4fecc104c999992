#pragma once

#include <QProcessEnvironment>

#include <chrono>
#include <string>

// Runs the current test again, alone, in a new process of the same test binary: for a test that
// needs process-wide state set before the process starts (the sound server Qt Multimedia
// connects to once per process, through the environment). The test asks isRerunChild() to know
// which side it is on.
struct ChildTestRun {
    bool finished = false; // false: it could not start, crashed or was killed after the timeout
    bool crashed = false;  // it ended by a signal of its own, in time
    int exitCode = -1;
    bool skipped = false; // the child skipped the test
    std::string output;   // what it printed, both channels
};

// Whether this process is such a child, or one marked as the process that does the work.
bool isRerunChild();
// Marks this process as one that does its tests' work itself (the window tests' entry point,
// which starts the display they draw on): isRerunChild() is true from now on, here and in the
// children it starts.
void markAsDrawingProcess();

// Runs the current test in a child with `environment`; waits at most `timeout`, then kills it.
ChildTestRun rerunThisTestInChild(const QProcessEnvironment &environment,
                                  std::chrono::milliseconds timeout);
