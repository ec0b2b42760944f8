// XML documents: reading, writing, queries and the qz: processing attributes.
#include "base/xml.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/base/text_support.h"

namespace zorbbase {
namespace {

namespace fs = std::filesystem;
using testsupport::Bytes;

// Names of the children of a node, in order.
std::vector<std::string> ChildNames(const clsXML& node) {
  std::vector<std::string> names;
  for (int i = 0; i < node.ChildCount(); ++i) names.push_back(Bytes(node.Child(i)->name));
  return names;
}

// Attributes as name=value pairs, in order.
std::vector<std::string> Attributes(const clsXML& node) {
  std::vector<std::string> pairs;
  for (int i = 0; i < node.attributes.count; ++i)
    pairs.push_back(Bytes(node.attributes.GetKeyText(i)) + "=" + Bytes(node.attributes.GetAt(i)));
  return pairs;
}

TEST(XmlTest, DocumentRoundTrip) {
  const char* source =
      "<?xml version=\"1.0\" encoding='UTF-8'?>\n"
      "<!DOCTYPE   tourney>\n"
      "<tourney name=\"T1\">\n"
      "  <options>\n\t<rounds>2</rounds>\r\n  </options>\n"
      "  <empty a=\"1\" b='2'/>\n"
      "  <pair></pair>\n"
      "  <!--  a   comment -->\n"
      "</tourney>\n";
  clsXML doc(source, "");
  ASSERT_EQ(ChildNames(doc), (std::vector<std::string>{"?xml", "!DOCTYPE tourney", "tourney"}));
  const clsXML& declaration = *doc.Child(0);
  EXPECT_EQ(declaration.type, clsXML::kDeclaration);
  EXPECT_EQ(Attributes(declaration), (std::vector<std::string>{"version=1.0", "encoding=UTF-8"}));
  EXPECT_EQ(doc.Child(1)->type, clsXML::kBang);
  const clsXML& tourney = *doc.Child(2);
  EXPECT_EQ(tourney.type, clsXML::kBody);
  EXPECT_EQ(ChildNames(tourney), (std::vector<std::string>{"options", "empty", "pair"}));  // no comment
  EXPECT_EQ(tourney.Child(1)->type, clsXML::kEmpty);
  EXPECT_EQ(tourney.Child(2)->type, clsXML::kBody);
  EXPECT_EQ(tourney.Child(0)->Child(0)->type, clsXML::kText);

  const std::string written =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<!DOCTYPE tourney>"
      "<tourney name=\"T1\">\r\n"
      "\t<options>\r\n\t\t<rounds>2</rounds>\r\n\t</options>\r\n"
      "\t<empty a=\"1\" b=\"2\"/>\r\n"
      "\t<pair>\r\n\t</pair>\r\n"
      "</tourney>\r\n";
  EXPECT_EQ(Bytes(doc.Write()), written);
  EXPECT_EQ(Bytes(doc.Child(2)->Child(0)->Write("", true)), "<options><rounds>2</rounds></options>");

  // Saved and loaded again, the document writes the same text.
  const std::string path = testing::TempDir() + "xml_round_trip.xml";
  ASSERT_TRUE(doc.SaveToFile(path.c_str()));
  clsXML again;
  EXPECT_EQ(again.LoadFromFile(path.c_str()), clsXML::kParsed);
  EXPECT_EQ(Bytes(again.Write()), written);
  fs::remove(path);
}

TEST(XmlTest, AttributeForms) {
  struct Case {
    const char* tag;
    std::vector<std::string> attributes;
  };
  const Case cases[] = {
      {"<e a=\"1\" b='2' c=3 d e=\"\"/>", {"a=1", "b=2", "c=3", "d=", "e="}},
      {"<e f=\"x  y\" g='p q' h='it''s'/>", {"f=x  y", "g=p q", "h=it's"}},
      // Blanks around "=" belong to no name or value.
      {"<e a = \"x\"/>", {"a=x"}},
      {"<e active = \"true\" name=\"A\" b\t=\n'2' c =3 d= \"\"/>", {"active=true", "name=A", "b=2", "c=3", "d="}},
      {"<e a=\" = \" b='x = y'/>", {"a= = ", "b=x = y"}},  // quoted blanks stay
      {"<e = \"x\"/>", {"=x"}},  // the element's name is not joined to a value
      {"<e a=\"1\" A=\"2\"/>", {"a=1", "A=2"}},
      {"<e a=\"x>y\" b='<z>'/>", {"a=x>y", "b=<z>"}},  // "<" and ">" inside quotes stay
      {"<e a=\"it's\" b='say \"hi\"'/>", {"a=it's", "b=say \"hi\""}},
      {"<e name='Ren&#233; Max' c=\"&#x20AC;&#36;\"/>", {"name=Ren\xC3\xA9 Max", "c=\xE2\x82\xAC$"}},
      {"<e t=\"a &amp; b &lt;c&gt; &quot;q&quot; &apos;s&apos; &amp;lt; &bogus;\"/>",
       {"t=a & b <c> \"q\" 's' &lt; &bogus;"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    clsXML doc(c.tag, "");
    ASSERT_EQ(doc.ChildCount(), 1);
    EXPECT_EQ(doc.Child(0)->type, clsXML::kEmpty);
    EXPECT_EQ(Attributes(*doc.Child(0)), c.attributes);
  }
  clsXML doc("<e a=\"1\" A=\"2\"/>", "");
  EXPECT_EQ(Bytes(doc.Child(0)->GetAttribute("A")), "1");  // the first, ignoring case
  EXPECT_EQ(Bytes(doc.Child(0)->GetAttribute("missing")), "");
}

TEST(XmlTest, TextEntitiesAndCdata) {
  struct Case {
    const char* source;
    const char* text;
  };
  const Case cases[] = {
      {"<t>a &amp; b &lt; c &gt; &quot;d&quot; &apos;e&apos;</t>", "a & b < c > \"d\" 'e'"},
      {"<t>one<b/>two</t>", "onetwo"},
      {"<t><![CDATA[<b>bold</b> &amp; x]]></t>", "<b>bold</b> &amp; x"},  // never markup, never decoded
      {"<t>pre <![CDATA[mid]]> post</t>", "pre mid post"},  // the blanks around a section stay
      {"<t>x <![CDATA[<y>]]> z</t>", "x <y> z"},
      {"<t>  <![CDATA[  a  \n b ]]>  </t>", "  a    b "},  // the section as written, its line end a blank
      // Each line end is one blank, however it is written; the rest stays.
      {"<t><![CDATA[xboard\n      rep.txt]]></t>", "xboard       rep.txt"},
      {"<t><![CDATA[a\r\nb\rc\n\nd\te  f\r]]></t>", "a b c  d\te  f "},
      {"<t>a&amp;<![CDATA[&amp;]]>&lt;  b  </t>", "a&&amp;< b"},
      {"<t><![CDATA[open to the end", "open to the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    clsXML doc(c.source, "");
    EXPECT_EQ(doc.Parse(c.source, ""), clsXML::kParsed);
    ASSERT_EQ(doc.ChildCount(), 1);
    EXPECT_EQ(doc.Child(0)->type, clsXML::kText);
    EXPECT_EQ(Bytes(doc.Child(0)->text), c.text);
  }
  clsXML doc("<t>a &amp; &lt;b&gt;</t>", "");
  EXPECT_EQ(Bytes(doc.Write("", true)), "<t>a &amp; &lt;b&gt;</t>");
}

// A reference names a character in decimal or hexadecimal and is written
// as UTF-8, in text and in attribute values alike. One that names none XML
// allows stays as written, as an unknown entity does.
TEST(XmlTest, CharacterReferences) {
  struct Case {
    const char* reference;
    const char* decoded;
  };
  const Case cases[] = {
      {"&#65;&#x42;&#x0063;", "ABc"},
      {"&#233;", "\xC3\xA9"},
      {"&#xE9;&#xe9;", "\xC3\xA9\xC3\xA9"},
      {"&#x20AC;", "\xE2\x82\xAC"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
      {"a&#10;b&#9;c", "a\nb\tc"},
      {"&#38;lt; &amp;#65;", "&lt; &#65;"},  // decoded once
      {"&#0; &#x0;", "&#0; &#x0;"},
      {"&#1; &#xFFFE;", "&#1; &#xFFFE;"},  // not XML characters
      {"&#xD800; &#57343;", "&#xD800; &#57343;"},  // surrogates
      {"&#x110000; &#1114112;", "&#x110000; &#1114112;"},
      {"&#99999999999999999999999;", "&#99999999999999999999999;"},
      {"&#; &#x; &#X41; &#x4G; &#6 5;", "&#; &#x; &#X41; &#x4G; &#6 5;"},
      {"&#65", "&#65"},
      {"&", "&"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    const std::string reference = c.reference;
    clsXML doc(("<t a=\"" + reference + "\">" + reference + "</t>").c_str(), "");
    ASSERT_EQ(doc.ChildCount(), 1);
    EXPECT_EQ(Bytes(doc.Child(0)->text), c.decoded);
    EXPECT_EQ(Bytes(doc.Child(0)->GetAttribute("a")), c.decoded);
  }
  // Written back, the characters read the same again.
  clsXML doc("<e name='Ren&#233; Max'>&#x20AC; &amp; &#xE9;</e>", "");
  const clsString written = doc.Write("", true);
  EXPECT_EQ(Bytes(written), "<e name=\"Ren\xC3\xA9 Max\">\xE2\x82\xAC &amp; \xC3\xA9</e>");
  clsXML again(written, "");
  EXPECT_EQ(Bytes(again.Write("", true)), Bytes(written));
}

// Quotes group only inside a tag, around attribute values; in text they
// are characters like any other, and the markup after them is read.
TEST(XmlTest, QuotesInTextArePlainCharacters) {
  struct Case {
    const char* source;
    const char* written;  // compact
  };
  const Case cases[] = {
      {"<pgn><header><Site>ho\"me</Site><Event>x</Event></header></pgn>",
       "<pgn><header><Site>ho&quot;me</Site><Event>x</Event></header></pgn>"},
      {"<a>it's</a><b c='1'>'</b>", "<a>it&apos;s</a><b c=\"1\">&apos;</b>"},
      {"<a>\"</a><b>\"x\"</b>", "<a>&quot;</a><b>&quot;x&quot;</b>"},
      {"<a>say \"p  q\"   r</a>", "<a>say &quot;p  q&quot; r</a>"},  // quoted blanks are kept
      {"<a>5 > 3</a>", "<a>5 &gt; 3</a>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    clsXML doc;
    EXPECT_EQ(doc.Parse(c.source, ""), clsXML::kParsed);
    EXPECT_EQ(Bytes(doc.Write("", true)), c.written);
  }
}

// A comment is left out whole, whatever it holds and however many lines it
// spans; one left open stops the reading where it begins.
TEST(XmlTest, CommentsAreLeftOutWhole) {
  struct Case {
    const char* source;
    int result;
    const char* written;  // compact
  };
  const Case cases[] = {
      {"<r><a/><!-- <engine active=\"true\" name=\"Ghost\"><filename>/x</filename></engine> --><b/></r>",
       clsXML::kParsed, "<r><a/><b/></r>"},
      {"<r>\n  <a/>\n  <!--\n  <engine name=\"Ghost\">\n    <filename>/x</filename>\n  </engine>\n  -->\n  <b/>\n</r>\n",
       clsXML::kParsed, "<r><a/><b/></r>"},
      {"<!-- head --><r><!-- > --><!----><!-- a -- b - --><a/></r><!-- tail -->", clsXML::kParsed, "<r><a/></r>"},
      {"<t>ho<!-- x -->me</t>", clsXML::kParsed, "<t>home</t>"},
      {"<r><!-- <![CDATA[ --><a/><!-- ]]> --></r>", clsXML::kParsed, "<r><a/></r>"},
      {"<t><![CDATA[<!-- kept -->]]></t>", clsXML::kParsed, "<t>&lt;!-- kept --&gt;</t>"},
      {"<r a=\"<!--\"/><b/>", clsXML::kParsed, "<r a=\"&lt;!--\"/><b/>"},
      // Stopped where the comment's ">" should have been.
      {"<a/><r><b/><!-- <c/></r>", 11, "<a/>"},
      {"<a/><r><!--></r>", 8, "<a/>"},
      {"<a/><r><!--", 8, "<a/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    clsXML doc;
    EXPECT_EQ(doc.Parse(c.source, ""), c.result);
    EXPECT_EQ(Bytes(doc.Write("", true)), c.written);
  }
}

// A comment in text is read as if it had not been written: the text on
// its two sides is one run, its blanks compacted as any run's are.
TEST(XmlTest, CommentsInTextJoinTheTextAroundThem) {
  struct Case {
    const char* withComment;
    const char* without;
    const char* text;
  };
  const Case cases[] = {
      {"xboard <!-- script: --> rep.txt", "xboard  rep.txt", "xboard rep.txt"},
      {"one <!-- note -->\n  two", "one \n  two", "one two"},
      {"ho\"me <!-- c --> town", "ho\"me  town", "ho\"me  town"},  // a lone quote keeps its blanks
      {"ho<!-- x -->me", "home", "home"},
      {" <!-- a --> x <!-- b --> ", "  x  ", "x"},
      {"a<!-- -->&amp;<!-- -->b", "a&amp;b", "a&b"},
      {"a <!--x--><![CDATA[ c ]]><!--y--> b", "a <![CDATA[ c ]]> b", "a  c  b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.withComment);
    clsXML commented((std::string("<t>") + c.withComment + "</t>").c_str(), "");
    clsXML plain((std::string("<t>") + c.without + "</t>").c_str(), "");
    ASSERT_EQ(commented.ChildCount(), 1);
    ASSERT_EQ(plain.ChildCount(), 1);
    EXPECT_EQ(Bytes(commented.Child(0)->text), c.text);
    EXPECT_EQ(Bytes(plain.Child(0)->text), c.text);
  }
}

TEST(XmlTest, ErrorIndices) {
  struct Case {
    const char* source;
    int result;
    std::vector<std::string> kept;  // children of the root afterwards
  };
  const Case cases[] = {
      {"<a><b></c></a>", 9, {}},                 // after the mismatched closing tag
      {"<a>\n <b></c></a>", 10, {}},            // blanks between tags count as a token
      {"<a><b/></a><c></d>", 15, {"a"}},         // completed siblings stay
      {"<a b=\"1\"", 2, {}},                     // where ">" should have been
      {"</a>", 3, {}},                           // closing tag at the top
      {"<a><b>", clsXML::kParsed, {"a"}},        // still open at the end: accepted
      {"<A><b></b></a>", clsXML::kParsed, {"A"}},  // closing names ignore case
      {"", clsXML::kParsed, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    clsXML doc;
    EXPECT_EQ(doc.Parse(c.source, ""), c.result);
    EXPECT_EQ(ChildNames(doc), c.kept);
  }
}

TEST(XmlTest, DeepNestingStopsWithAnError) {
  std::string source;
  for (int i = 0; i < 20000; ++i) source += "<x>";
  clsXML doc;
  // The element one level too deep: each "<x>" is three tokens.
  EXPECT_EQ(doc.Parse(source.c_str(), ""), clsXML::kMaxDepth * 3);
  EXPECT_EQ(doc.ChildCount(), 0);

  std::string fits;
  for (int i = 0; i < clsXML::kMaxDepth; ++i) fits += "<x>";
  EXPECT_EQ(doc.Parse(fits.c_str(), ""), clsXML::kParsed);
}

TEST(XmlTest, NullElementsAreReplacedByTheirChildren) {
  clsXML doc("<r><wrap qz:null=\"TRUE\" id=\"w\"><a/><b>t</b></wrap><keep qz:null=\"no\"><c/></keep></r>", "");
  const clsXML& r = *doc.Child(0);
  EXPECT_EQ(ChildNames(r), (std::vector<std::string>{"a", "b", "keep"}));
  EXPECT_EQ(r.Child(1)->parent, &r);
  EXPECT_EQ(Bytes(r.Child(1)->text), "t");
  EXPECT_EQ(Bytes(r.Child(2)->GetAttribute("qz:null")), "no");
  EXPECT_EQ(ChildNames(*r.Child(2)), (std::vector<std::string>{"c"}));
}

TEST(XmlTest, Queries) {
  clsXML doc(
      "<tourney name=\"cup\"><options><rounds>3</rounds><empty></empty></options>"
      "<engines><group><engine name=\"A\" active=\"true\"/></group><ENGINE name=\"B\"/></engines>"
      "<rounds>9</rounds></tourney>",
      "");
  clsXML* tourney = doc.FindNode("tourney");
  ASSERT_NE(tourney, nullptr);
  EXPECT_EQ(Bytes(tourney->GetAttribute("NAME")), "cup");
  EXPECT_EQ(Bytes(doc.GetNodeText("tourney/options/rounds")), "3");
  // Each segment is searched from the start node again: the first "rounds"
  // anywhere, once "engines" exists somewhere.
  EXPECT_EQ(Bytes(doc.GetNodeText("engines/rounds")), "3");
  EXPECT_EQ(doc.FindNode("tourney/options/"), doc.FindNode("options"));
  EXPECT_EQ(Bytes(doc.GetNodeText("tourney/options/empty", "d")), "");
  EXPECT_EQ(Bytes(doc.GetNodeText("tourney/missing", "d")), "d");
  EXPECT_EQ(Bytes(doc.GetNodeText("/tourney", "d")), "d");
  EXPECT_EQ(doc.FindNode("tourney//options"), tourney);
  EXPECT_EQ(tourney->FindNode("tourney"), tourney);

  clsXML* b = doc.FindNode("engines", "name", "b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Bytes(b->name), "ENGINE");
  EXPECT_EQ(doc.FindNodeByName("Group"), doc.FindNode("group"));
  EXPECT_EQ(Bytes(doc.FindNodeByAttribute("active", "TRUE")->GetAttribute("name")), "A");

  clsXMLCollection found;
  EXPECT_EQ(doc.FindAll("engine", found, cmpEqual), 2);
  EXPECT_EQ(Bytes(found.items[0]->GetAttribute("name")), "A");
  EXPECT_EQ(Bytes(found.items[1]->GetAttribute("name")), "B");
  clsXMLCollection owning;
  owning.owns = true;
  EXPECT_EQ(doc.FindAll("engine", owning, cmpEqual), 0);
}

TEST(XmlTest, BuildingAndCopying) {
  EXPECT_THROW(clsXML(6, nullptr), const char*);
  clsXML root;
  clsXML* a = root.AddChild("a");
  EXPECT_EQ(a->type, clsXML::kEmpty);
  EXPECT_EQ(a->parent, &root);
  a->attributes.Put("k", "v", false);
  a->AddChild("b")->text = "t";
  clsXML* copy = a->Clone(&root);
  a->Child(0)->text = "changed";
  EXPECT_EQ(copy->parent, &root);
  EXPECT_EQ(Attributes(*copy), (std::vector<std::string>{"k=v"}));
  EXPECT_EQ(Bytes(copy->Child(0)->text), "t");
  EXPECT_EQ(copy->Child(0)->parent, copy);
  root.AddChildNode(copy);
  root.AddChildCopies(root);  // copying a node's own children onto it
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "a", "a", "a"}));

  // A tree merged into itself ends and stays as it was.
  clsXML doc("<r id=\"r\"><a id=\"x\"><b id=\"y\"/></a></r>", "");
  const std::string before = Bytes(doc.Write());
  doc.Merge(doc, "id", false);
  EXPECT_EQ(Bytes(doc.Write()), before);
}

// Documents in a temporary folder, for includes, merges and file loading.
class XmlFileTest : public testsupport::TempDirTest {
 protected:
  // Loads a file, returning what was printed meanwhile.
  std::string Load(clsXML& doc, const std::string& name, int expected = clsXML::kParsed) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(doc.LoadFromFile(Path(name).c_str()), expected);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(XmlFileTest, LoadingFiles) {
  Write("bom.xml", "\xEF\xBB\xBF<a>1</a>");
  Write("empty.xml", "");
  fs::create_directory(dir + "/folder.xml");
  clsXML doc;
  Load(doc, "bom.xml");
  EXPECT_EQ(ChildNames(doc), (std::vector<std::string>{"a"}));
  Load(doc, "empty.xml");
  EXPECT_EQ(doc.ChildCount(), 0);
  Load(doc, "bom.xml");
  Load(doc, "missing.xml", clsXML::kFileError);
  EXPECT_EQ(doc.ChildCount(), 0);
  Load(doc, "folder.xml", clsXML::kFileError);
  // Why a file could not be read.
  int error = -1;
  EXPECT_EQ(doc.LoadFromFile((dir + "/missing.xml").c_str(), error), clsXML::kFileError);
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(doc.LoadFromFile((dir + "/folder.xml").c_str(), error), clsXML::kFileError);
  EXPECT_EQ(error, EISDIR);
  EXPECT_EQ(doc.LoadFromFile((dir + "/bom.xml").c_str(), error), clsXML::kParsed);
  EXPECT_EQ(error, 0);
}

TEST_F(XmlFileTest, IncludesResolveAgainstTheIncludingFile) {
  Write("main.xml", "<tourney><engines qz:include=\"e1.xml,sub/e2.xml\"/><after/></tourney>");
  Write("e1.xml", "<engines><engine name=\"A\"/></engines>");
  // With a declaration the first ">" ends the declaration, so the root
  // element itself is included.
  Write("sub/e2.xml", "<?xml version=\"1.0\"?>\n<list><engine name=\"B\"/><more qz:include=\"e3.xml\"/></list>");
  Write("sub/e3.xml", "<list><engine name=\"C\"/></list>");
  Write("e3.xml", "<list><engine name=\"WRONG\"/></list>");
  clsXML doc;
  EXPECT_EQ(Load(doc, "main.xml"), "");
  const clsXML& tourney = *doc.Child(0);
  EXPECT_EQ(ChildNames(tourney), (std::vector<std::string>{"engines", "after"}));
  EXPECT_EQ(ChildNames(*tourney.Child(0)), (std::vector<std::string>{"engine", "list"}));
  clsXMLCollection engines;
  doc.FindAll("engine", engines, cmpEqual);
  std::vector<std::string> names;
  for (int i = 0; i < engines.count; ++i) names.push_back(Bytes(engines.items[i]->GetAttribute("name")));
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
}

// Twenty files, each including the next one twice, would read 2^20 files:
// the load stops at the include limit with a message.
TEST_F(XmlFileTest, FanningIncludesStopAtTheLimit) {
  for (int i = 0; i < 20; ++i) {
    const std::string next = std::string("f").append(std::to_string(i + 1)).append(".xml");
    Write(std::string("f").append(std::to_string(i)).append(".xml"),
          std::string("<r><a qz:include=\"").append(next).append(",").append(next).append("\"/></r>"));
  }
  Write("f20.xml", "<r><leaf/></r>");
  clsXML doc;
  const std::string printed = Load(doc, "f0.xml", clsXML::kIncludeLimit);
  EXPECT_EQ(printed.rfind("# error too many includes: ", 0), 0u) << printed;
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
  clsXMLCollection leaves;
  EXPECT_LE(doc.FindAll("leaf", leaves), clsXML::kMaxIncludedFiles);
  // A document within the limit still loads.
  Write("small.xml", "<r><a qz:include=\"f19.xml,f19.xml\"/></r>");
  Load(doc, "small.xml");
  clsXMLCollection fewLeaves;
  EXPECT_EQ(doc.FindAll("leaf", fewLeaves), 4);
}

TEST_F(XmlFileTest, IncludeLoopsAndMissingFilesEndWithAnError) {
  Write("self.xml", "<r><x qz:include=\"self.xml\"/></r>");
  Write("a.xml", "<r><x qz:include=\"b.xml\"/></r>");
  Write("b.xml", "<r><y qz:include=\"./a.xml\"/></r>");
  Write("gap.xml", "<r><x qz:include=\"nowhere.xml,e.xml\"/></r>");
  Write("e.xml", "<r><e/></r>");
  clsXML doc;
  EXPECT_EQ(Load(doc, "self.xml", clsXML::kIncludeLoop), "# error include loop: " + dir + "/self.xml\n");
  EXPECT_EQ(ChildNames(*doc.FindNode("x")), std::vector<std::string>{});

  EXPECT_EQ(Load(doc, "a.xml", clsXML::kIncludeLoop), "# error include loop: " + dir + "/./a.xml\n");
  ASSERT_NE(doc.FindNode("y"), nullptr);
  EXPECT_EQ(doc.FindNode("y")->ChildCount(), 0);

  EXPECT_EQ(Load(doc, "gap.xml"), "# error loading " + dir + "/nowhere.xml\n");
  EXPECT_EQ(ChildNames(*doc.FindNode("x")), std::vector<std::string>{"e"});

  // A long chain of distinct files stops at the include depth limit.
  auto chainFile = [](int i) { return std::string("c").append(std::to_string(i)).append(".xml"); };
  for (int i = 0; i < 40; ++i)
    Write(chainFile(i), std::string("<r><n qz:include=\"").append(chainFile(i + 1)).append("\"/></r>"));
  const std::string printed = Load(doc, "c0.xml");
  EXPECT_EQ(printed.rfind("# error include depth: ", 0), 0u) << printed;
  int depth = 0;
  for (clsXML* n = doc.FindNode("n"); n && n->ChildCount() == 1; n = n->Child(0)) ++depth;
  EXPECT_EQ(depth, clsXML::kMaxIncludeDepth);
}

TEST_F(XmlFileTest, MergeAndUpdateByKey) {
  Write("base.xml", "<engines><engine id=\"a\" elo=\"1\"><opt>x</opt></engine><engine id=\"b\"/></engines>");
  Write("more.xml", "<engines><engine id=\"a\" elo=\"2\" extra=\"y\"><opt2/></engine><engine id=\"c\"/></engines>");
  Write("merge.xml", "<r><engines qz:include=\"base.xml\" qz:merge=\"more.xml\"/></r>");
  Write("update.xml", "<r><engines qz:include=\"base.xml\" qz:update=\"more.xml\"/></r>");
  struct Case {
    const char* file;
    std::vector<std::string> ids;
  };
  const Case cases[] = {{"merge.xml", {"a", "b", "c"}}, {"update.xml", {"a", "b"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    clsXML doc;
    Load(doc, c.file);
    const clsXML& engines = *doc.FindNode("engines");
    std::vector<std::string> ids;
    for (int i = 0; i < engines.ChildCount(); ++i) ids.push_back(Bytes(engines.Child(i)->GetAttribute("id")));
    EXPECT_EQ(ids, c.ids);
    const clsXML& a = *engines.Child(0);
    // Attributes are added, not replaced: the earlier value still wins.
    EXPECT_EQ(Attributes(a), (std::vector<std::string>{"id=a", "elo=1", "id=a", "elo=2", "extra=y"}));
    EXPECT_EQ(Bytes(a.GetAttribute("elo")), "1");
    // A source child without the key matches the first node without it.
    EXPECT_EQ(ChildNames(a), (std::vector<std::string>{"opt"}));
    EXPECT_EQ(Bytes(a.Child(0)->text), "");
  }
}

TEST_F(XmlFileTest, FormFieldsBecomeFieldElements) {
  Write("form.dfm",
        "object Form1: TForm1\r\n"
        "  object Other: TTable\r\n    FieldDefs = <\r\n      item\r\n        Name = 'Wrong'\r\n      end>\r\n  end\r\n"
        "  object Players: TTable\r\n"
        "    FieldDefs = <\r\n"
        "      item\r\n        Name = 'ID'\r\n        DataType = ftAutoInc\r\n      end\r\n"
        "      item\r\n        Name = 'Rating'\r\n        DataType = ftBCD\r\n      end\r\n"
        "      item\r\n        Name = 'Nick'\r\n        DataType = ftString\r\n      end>\r\n"
        "  end\r\nend\r\n");
  Write("fields.xml", "<r><fields qz:include=\"form.dfm|table=players\"/><none qz:include=\"form.dfm|view=x\"/></r>");
  clsXML doc;
  Load(doc, "fields.xml");
  const clsXML& fields = *doc.FindNode("fields");
  std::vector<std::string> got;
  for (int i = 0; i < fields.ChildCount(); ++i) {
    EXPECT_EQ(fields.Child(i)->type, clsXML::kEmpty);
    got.push_back(Bytes(fields.Child(i)->name) + ":" + Bytes(fields.Child(i)->GetAttribute("id")) + ":" +
                  Bytes(fields.Child(i)->GetAttribute("type")));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"field:ID:integer", "field:Rating:currency", "field:Nick:string"}));
  EXPECT_EQ(doc.FindNode("none")->ChildCount(), 0);
}

}  // namespace
}  // namespace zorbbase
