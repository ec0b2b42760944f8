// Stop signals: SIGINT and SIGTERM (Ctrl-C, kill) recorded instead of
// ending the process at once, so that a long unattended job can stop its
// threads and child processes and write its files before it exits.
#pragma once

namespace zorbbase {

// Installs the recording handler for SIGINT and SIGTERM; false when the
// system refused it.
bool CatchStopSignals();
// The first stop signal caught since the handler was installed, or 0.
int CaughtStopSignal();

}  // namespace zorbbase
