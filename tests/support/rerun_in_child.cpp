/*
 * Starts the running test binary again with a filter that picks the current test alone, and
 * reports how that process ended. An environment variable tells the two sides apart: it is set for
 * the child, where isRerunChild() then returns true, so the test can do its work there instead of
 * starting yet another process.
 */
#include "support/rerun_in_child.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Set in the child's environment; its test then does the work instead of starting another.
constexpr const char *kChildVariable = "NOCTERRA_TEST_RERUN_CHILD";

} // namespace

bool isRerunChild()
{
    return qEnvironmentVariableIsSet(kChildVariable);
}

void markAsDrawingProcess()
{
    qputenv(kChildVariable, "1");
}

ChildTestRun rerunThisTestInChild(const QProcessEnvironment &environment,
                                  std::chrono::milliseconds timeout)
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    ChildTestRun run;
    if (!test) {
        run.output = "no test is running";
        return run;
    }
    QProcessEnvironment childEnvironment = environment;
    childEnvironment.insert(kChildVariable, "1");
    QProcess child;
    child.setProcessEnvironment(childEnvironment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=%1.%2")
             .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    if (!child.waitForStarted(10000)) {
        run.output = "cannot start the test binary again: " + child.errorString().toStdString();
        return run;
    }
    // A timeout leaves finished and crashed both false and exitCode at -1, which tells it from a
    // crash, where crashed is true.
    const bool inTime = child.waitForFinished(int(timeout.count()));
    if (!inTime) {
        child.kill();
        child.waitForFinished(5000);
    }
    run.output = child.readAll().toStdString();
    if (!inTime) {
        run.output += "\n(killed after " + std::to_string(timeout.count()) + " ms)";
        return run;
    }
    run.finished = child.exitStatus() == QProcess::NormalExit;
    run.crashed = !run.finished;
    run.exitCode = child.exitCode();
    // GoogleTest exits with 0 when a test is skipped, so the exit code cannot show it and the
    // printed marker is searched for.
    run.skipped = run.output.find("[  SKIPPED ]") != std::string::npos;
    return run;
}
