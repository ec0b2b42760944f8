// Program entry of the Tavolen engine: the arguments become a name=value
// list, the front end runs on its own thread, and main waits for it.
#include "app/frontend.h"
#include "base/console.h"
#include "base/startup.h"
#include "base/strings.h"

namespace {

// "name=value" is stored as value under name; a bare word has an empty value.
void AddArgument(zorbbase::clsStrings& arguments, const zorbbase::clsString& argument) {
  arguments.Put(argument.Before('='), argument.After('='), false);
}

}  // namespace

int main(int argc, char** argv) {
  zorbbase::StartUp();
  zorbbase::clsStrings arguments;
  for (int i = 1; i < argc; ++i) AddArgument(arguments, zorbbase::clsString(argv[i]));
  int status = 0;
  {
    zrbChess::clsTavolen tavolen(arguments);
    tavolen.Start();
    tavolen.Join();
    status = tavolen.exitStatus;
    zorbbase::Say("# stop");
  }
  return status;
}
