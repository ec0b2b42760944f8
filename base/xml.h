// clsXML: the small XML reader, tree and writer of the program (the
// tournament description is read with it). A document is a tree of nodes;
// queries find nodes by path, name or attribute. Four processing attributes
// with the prefix "qz:" let one file include, merge or update the elements
// of others and drop wrapper elements; an include of a form file (".dfm")
// turns a table's field definitions into "field" elements.
#pragma once
#include "base/collection.h"
#include "base/pcollection.h"
#include "base/string.h"
#include "base/strings.h"

namespace zorbbase {

class clsXML;

// A list of nodes found by a query; it must not own them when FindAll
// fills it (the nodes belong to their tree).
class clsXMLCollection : public clsPCollection<clsXML> {
 public:
  clsXMLCollection() { owns = false; }
};

class clsXML {
 public:
  // Node types.
  enum : int {
    kRoot = 0,         // a document without a tag of its own
    kDeclaration = 1,  // <?name ...?>
    kBang = 2,         // <!...>: a document type, name = whole tag (comments are left out)
    kBody = 3,         // element with children
    kEmpty = 4,        // <name .../>
    kText = 5,         // element with text
  };
  // Parse results besides a token index.
  static constexpr int kParsed = -1;     // the whole text was read
  static constexpr int kFileError = -2;  // LoadFromFile: file missing or unreadable
  static constexpr int kIncludeLimit = -3;  // the includes went past the limits below
  static constexpr int kIncludeLoop = -4;   // a file included itself, directly or not
  // Deepest element nesting (includes count) and include chain accepted.
  static constexpr int kMaxDepth = 256;
  static constexpr int kMaxIncludeDepth = 32;
  // Files and bytes all includes of one document may read together.
  static constexpr int kMaxIncludedFiles = 1000;
  static constexpr int64_t kMaxIncludedBytes = int64_t{64} << 20;

  clsXML* parent = nullptr;  // enclosing node, not owned; null for a root
  int type = kRoot;
  clsString name;                   // element name (kBang: the whole tag text)
  clsStrings attributes;            // values keyed by name, in the order read
  clsString text;                   // character data
  clsCollection<clsXML> children;   // owned, keyed by name, in document order

  // An empty node; a type outside 0..5 throws "invalid xml type".
  explicit clsXML(int nodeType = kRoot, clsXML* parentNode = nullptr);
  // A root node holding the elements of text (includes resolved against
  // baseDirectory).
  clsXML(const clsString& xmlText, const clsString& baseDirectory);
  virtual ~clsXML();
  clsXML(const clsXML&) = delete;
  clsXML& operator=(const clsXML&) = delete;

  // Reads and parses a file (a UTF-8 signature is dropped, includes are
  // resolved against the file's folder): the parse result, or kFileError.
  virtual int LoadFromFile(const clsString& path);
  // The same, with the errno of a file that could not be read in error
  // (0 otherwise).
  int LoadFromFile(const clsString& path, int& error);
  // Writes the tree as indented text, replacing the file; true when a
  // non-empty text was written.
  virtual bool SaveToFile(const clsString& path) const;

  // Replaces the children by the elements of text: kParsed, the index of
  // the token where reading stopped (elements completed before it stay), or
  // kIncludeLimit when the includes read too much, kIncludeLoop when a file
  // included itself (what was read stays in both cases).
  int Parse(const clsString& xmlText, const clsString& baseDirectory);
  // This node and its subtree as text; compact: no indentation or line ends.
  clsString Write(const clsString& indent = GlobalEmptyString, bool compact = false) const;

  // The first attribute of that name (case-insensitive); empty when absent.
  clsString GetAttribute(const clsString& attributeName) const;
  // The node at a "/" separated path (each segment searched from this node
  // again), then, when attributeName is set, the first node from there
  // whose attribute has that value. Null when not found.
  clsXML* FindNode(const clsString& path, const clsString& attributeName = GlobalEmptyString,
                   const clsString& attributeValue = GlobalEmptyString);
  // The text of the node at path; fallback when there is none.
  clsString GetNodeText(const clsString& path, const clsString& fallback = GlobalEmptyString);
  // Appends every node of the subtree (this one first) whose name matches
  // under clsString::Compare with flags; nothing when the list owns its
  // items. The list's count.
  int FindAll(const clsString& nodeName, clsXMLCollection& list, unsigned flags = cmpEqual);
  // A new empty element (kEmpty) at the end of the children.
  clsXML* AddChild(const clsString& childName);
  // A deep copy under newParent (not added to its children).
  clsXML* Clone(clsXML* newParent) const;
  // Adds a deep copy of each child of source.
  void AddChildCopies(const clsXML& source);
  // Merges source's children into this subtree by the key attribute; with
  // update, first-level children that match nothing are not added.
  void Merge(const clsXML& source, const clsString& key, bool update);
  // First node in pre-order (this one first) with that name, ignoring case.
  clsXML* FindNodeByName(const clsString& nodeName);
  // First node in pre-order (this one first) whose attribute equals value
  // ignoring case; a missing attribute counts as empty.
  clsXML* FindNodeByAttribute(const clsString& attributeName, const clsString& value);

  // Number of children and the child at index (null out of range).
  int ChildCount() const { return children.count; }
  clsXML* Child(int index) const { return children.GetItem(index); }
  // Appends child (taken over) keyed by its name.
  void AddChildNode(clsXML* child) { children.AddByName(child->name, child); }

 private:
  void WriteTo(clsString& out, const clsString& indent, bool compact) const;
};

}  // namespace zorbbase
