#pragma once

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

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

// Tests of nocterra-cli in a home of their own.
class CliTest : public ::testing::Test {
protected:
    TempHome home;
};
