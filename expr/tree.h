// The expression tree: a formula taken apart without being evaluated, to
// find the names it refers to. clsOperExpression parses the text into
// postfix order and then into a tree of clsOper nodes; ReferencedNames
// lists the names and numbers in the order they first appear, with FE_x
// and NOTA_x for the quoted arguments of FE and FNOTA. Nothing here looks
// at variables, functions or the archive. Every walk is iterative, so any
// depth of nesting is safe.
#pragma once
#include <cstdint>

#include "base/pcollection.h"
#include "base/string.h"
#include "base/strings.h"

namespace zorbbase {

// One node; it owns its children.
class clsOper : public clsPCollection<clsOper> {
 public:
  enum Kind : int32_t { kParenthesis = 0, kOperand = 2, kOperator = 3, kFunction = 4 };

  int32_t kind = kOperand;
  int32_t operandCount = 0;  // operators 2, parenthesis 1, function: its arguments
  int32_t precedence = 0;    // operators 3 to 7; everything else 0
  clsString text;            // the token, operator, function name, or "0"

  clsOper(int32_t nodeKind, int32_t operands, int32_t nodePrecedence, const clsString& nodeText)
      : kind(nodeKind), operandCount(operands), precedence(nodePrecedence), text(nodeText) {}
  ~clsOper() override;

  // The operand texts under this node in written order, ", " after each;
  // with forms the quoted first argument of FE, FNOTA, FVAR and FVAROK
  // also gives its name form.
  clsString ToText(bool withForms) const;
};

}  // namespace zorbbase

namespace kelvora {

class clsOperExpression {
 public:
  clsOperExpression() { Parse(zorbbase::clsString(), false); }
  clsOperExpression(const clsOperExpression&) = delete;
  clsOperExpression& operator=(const clsOperExpression&) = delete;

  // Parses text into postfix order and, when asked, into a tree; 0.
  int Parse(const zorbbase::clsString& text, bool buildTree);
  // Gives node its children from the end of the list.
  void BuildTree(zorbbase::clsOper* node);
  // Fills list with the names (key and value), without repeats; its count.
  int ReferencedNames(zorbbase::clsStrings& list) const;

  // The nodes in postfix order; after BuildTree, the tree's root last.
  zorbbase::clsOper root{zorbbase::clsOper::kParenthesis, 0, 0, "0"};

 private:
  zorbbase::clsString text_;
};

}  // namespace kelvora
