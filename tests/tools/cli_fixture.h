#pragma once

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>

#include <signal.h>

#include "support/temp_home.h"

// How one run of nocterra-cli ended and what it printed.
struct CliRun {
    bool finished = false; // it ended in time and not by a signal
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs nocterra-cli with `arguments` in this process's environment (the fixture's home); waits at
// most `timeout`, then kills it.
inline CliRun runCli(const QStringList &arguments,
                     std::chrono::milliseconds timeout = std::chrono::seconds(120))
{
    QProcess process;
    process.start(QStringLiteral(NOCTERRA_CLI), arguments);
    CliRun run;
    if (!process.waitForFinished(int(timeout.count()))) {
        process.kill();
        process.waitForFinished();
    }
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

// The frame count of the last progress line in `err` ("12 frames" or "12/300 frames"); -1 before
// the first.
inline int lastProgressFrames(const std::string &err)
{
    static const std::regex progress(R"((\d+)(/\d+)? frames)");
    int frames = -1;
    for (std::sregex_iterator it(err.begin(), err.end(), progress), end; it != end; ++it)
        frames = std::stoi((*it)[1].str());
    return frames;
}

// Runs nocterra-cli with `arguments` until its progress shows at least `frames` frames, sends it
// `signal` then, and waits for its end (at most `timeout` in all, then it is killed).
inline CliRun runCliUntilFrames(const QStringList &arguments, int frames, int signal,
                                std::chrono::milliseconds timeout = std::chrono::seconds(120))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    QProcess process;
    process.setReadChannel(QProcess::StandardError);
    process.start(QStringLiteral(NOCTERRA_CLI), arguments);
    process.waitForStarted();
    CliRun run;
    bool signalled = false;
    while (process.state() != QProcess::NotRunning &&
           std::chrono::steady_clock::now() < deadline) {
        process.waitForReadyRead(100);
        run.err += process.readAllStandardError().toStdString();
        if (!signalled && lastProgressFrames(run.err) >= frames) {
            ::kill(pid_t(process.processId()), signal);
            signalled = true;
        }
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err += process.readAllStandardError().toStdString();
    return run;
}

// Tests of nocterra-cli in a home of their own.
class CliTest : public ::testing::Test {
protected:
    TempHome home;
};
