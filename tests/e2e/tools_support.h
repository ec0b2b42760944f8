// Driving the tool commands of the real tavolen program: start it in a
// folder, run one command to its end, quit it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/process_support.h"

namespace tavtest {

// tavolen started in folder with args, read up to its banner.
std::unique_ptr<Process> LaunchTavolen(const std::string& folder,
                                       const std::vector<std::string>& args = {"memory=1"});
// Sends the line and a ping; the lines printed up to the pong, each as a
// terminal shows it (a text ended by a carriage return is overwritten by
// what follows it).
std::vector<std::string> RunCommand(Process& tavolen, const std::string& line);
// "quit": the program ends with status 0 and no sanitizer report.
void QuitTavolen(Process& tavolen);

}  // namespace tavtest
