#include "tests/e2e/tourney_support.h"

#include "tests/support/files.h"

namespace tavtest {

const std::string kScripted = std::string(TAVOLEN_DATA_DIR) + "/scripted_engine.py";
const std::string kProxy = std::string(TAVOLEN_DATA_DIR) + "/proxy_engine.py";

std::string EngineXml(const std::string& name, const std::string& protocol, const std::string& program,
                      const std::string& parameters) {
  return "<engine active=\"true\" name=\"" + name + "\" protocol=\"" + protocol + "\"><filename>" + program +
         "</filename><parameters>" + parameters + "</parameters></engine>";
}

std::string TourneyXml(const std::string& name, const std::string& type, const std::string& options,
                       const std::string& clock, const std::vector<std::string>& engines) {
  std::string xml = "<tourney name=\"" + name + "\" type=\"" + type + "\"><options>" + options +
                    "</options><clock " + clock + "/><engines>";
  for (const std::string& engine : engines) xml += engine;
  return xml + "</engines></tourney>\n";
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string WriteIn(const testsupport::TempDir& dir, const std::string& name, const std::string& text) {
  testsupport::WriteFile(dir.File(name), text);
  return dir.File(name);
}

}  // namespace tavtest
