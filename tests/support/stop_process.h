#pragma once

class QProcess;

// Ends `process` if it runs: politely (SIGTERM), then for sure (SIGKILL) when it has not ended
// within 3 s. For the helper programs that tests start (servers, buses, stand-ins).
void stopProcess(QProcess &process);
