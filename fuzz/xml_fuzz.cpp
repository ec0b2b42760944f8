// XML documents: any bytes, read from memory and from a file, give a tree
// (possibly cut short) that can be written, searched and copied. The
// document's folder holds two small files it may include or merge.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/string.h"
#include "base/xml.h"

namespace {

std::string MakeFolder() {
  char pattern[] = "/tmp/tavolen-xml-fuzz-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  zorbbase::clsString("<a id=\"1\"><b>x</b></a><a id=\"2\" qz:include=\"b.xml\"/>")
      .SaveToFile((folder + "/a.xml").c_str());
  zorbbase::clsString("<b id=\"1\">y</b><c/>").SaveToFile((folder + "/b.xml").c_str());
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = MakeFolder();
  const zorbbase::clsString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
  zorbbase::clsXML document(text, folder.c_str());
  document.Write();
  document.Write(zorbbase::GlobalEmptyString, true);
  zorbbase::clsXMLCollection found;
  document.FindAll("a", found);
  document.FindNode("a/b", "id", "1");
  delete document.Clone(nullptr);

  const std::string path = folder + "/doc.xml";
  text.SaveToFile(path.c_str());
  zorbbase::clsXML fromFile;
  fromFile.LoadFromFile(path.c_str());
  unlink(path.c_str());
  return 0;
}
