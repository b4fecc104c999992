/*
 * Termination escalates from a request to a kill, each followed by a bounded wait.
 */
#include "support/stop_process.h"

#include <QProcess>

void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}
