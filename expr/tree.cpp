#include "expr/tree.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorbbase {

namespace {

bool IsQuote(char c) { return c == '\'' || c == '"'; }

bool IsQuotedText(const clsString& text) {
  const int n = text.GetLength();
  return n >= 2 && IsQuote(text.data[0]) && text.data[n - 1] == text.data[0];
}

// The name form of a quoted first argument: FE_x, NOTA_x, or x for FVAR
// and FVAROK; empty when the function has none.
clsString NameForm(const clsOper& node) {
  if (node.kind != clsOper::kFunction || node.count == 0 || !node.items[0]) return clsString();
  const clsOper& first = *node.items[0];
  if (first.kind != clsOper::kOperand || !IsQuotedText(first.text)) return clsString();
  const char* prefix = nullptr;
  if (node.text.Compare("FE", cmpEqual)) prefix = "FE_";
  if (node.text.Compare("FNOTA", cmpEqual)) prefix = "NOTA_";
  if (node.text.Compare("FVAR", cmpEqual) || node.text.Compare("FVAROK", cmpEqual)) prefix = "";
  if (!prefix) return clsString();
  clsString name(first.text);
  name.Unquote();
  return clsString(prefix, name);
}

// Visits, in written order, the name form of every function node (with
// forms) and the text of every operand node under node, node included.
template <typename Visit>
void Walk(const clsOper& node, bool withForms, Visit visit) {
  std::vector<const clsOper*> pending{&node};
  while (!pending.empty()) {
    const clsOper* at = pending.back();
    pending.pop_back();
    if (at->kind == clsOper::kOperand) {
      visit(at->text, IsQuote(at->text.GetLength() ? at->text.data[0] : 0));
    } else if (withForms) {
      const clsString form = NameForm(*at);
      if (form.HasText()) visit(form, false);
    }
    for (int i = at->count - 1; i >= 0; --i) {
      if (at->items[i]) pending.push_back(at->items[i]);
    }
  }
}

}  // namespace

clsOper::~clsOper() {
  // Children are taken apart level by level so that deleting a deep tree
  // never recurses.
  std::vector<clsOper*> pending;
  auto detach = [&pending](clsOper& node) {
    for (int i = 0; i < node.count; ++i) {
      if (node.items[i] && node.owns) pending.push_back(node.items[i]);
      node.items[i] = nullptr;
    }
    node.count = 0;
  };
  detach(*this);
  while (!pending.empty()) {
    clsOper* node = pending.back();
    pending.pop_back();
    detach(*node);
    delete node;
  }
}

clsString clsOper::ToText(bool withForms) const {
  clsString out;
  Walk(*this, withForms, [&out](const clsString& piece, bool) {
    out.Append(piece);
    out.Append(", ", 2);
  });
  return out;
}

}  // namespace zorbbase

namespace kelvora {

using zorbbase::clsOper;
using zorbbase::clsString;

namespace {

bool IsTokenChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' ||
         c == '.' || c == ':' || c == '[' || c == ']' || c == '_';
}

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

int OperatorPrecedence(char c) {
  switch (c) {
    case '#': case '<': case '=': case '>': return 3;
    case '&': return 4;
    case '+': case '-': return 5;
    case '*': case '/': case '\\': return 6;
    case '^': return 7;
    default: return 0;
  }
}

bool IsWordOperator(const char* token, int length) {
  return (length >= 3 && zorbbase::CompareNoCase(token, "AND", 3) == 0) ||
         (length >= 2 && zorbbase::CompareNoCase(token, "OR", 2) == 0);
}

// The parse of one text: the holder's list, the operator stack and the
// cursor.
class clsPostfix {
 public:
  clsPostfix(clsOper& list, const char* text, int length) : list_(list), s_(text), n_(length) {}
  clsPostfix(const clsPostfix&) = delete;
  clsPostfix& operator=(const clsPostfix&) = delete;
  ~clsPostfix() {
    for (clsOper* node : stack_) delete node;
  }

  void Run() {
    while (pos_ < n_) Pass();
    while (!stack_.empty()) MoveTop();
  }

 private:
  void Append(clsOper* node) {
    if (list_.Push(node) < 0) {
      delete node;
      throw "memory error";
    }
  }
  // Moves the top pending operator to the list; it leaves the stack first,
  // so that it has one owner even when the list refuses it.
  void MoveTop() {
    clsOper* node = stack_.back();
    stack_.pop_back();
    Append(node);
  }
  void MoveWhile(int precedence) {
    while (!stack_.empty() && stack_.back()->precedence >= precedence) MoveTop();
  }
  char At(int i) const { return i < n_ ? s_[i] : 0; }

  // Reads a token at pos_; true when one was read, operand or not.
  bool Token(bool& operand) {
    const int start = pos_;
    const char c = s_[pos_];
    if (c == '\'' || c == '"') {
      ++pos_;
      while (pos_ < n_ && s_[pos_] != c) ++pos_;
      if (pos_ < n_) ++pos_;
    } else {
      while (pos_ < n_ && IsTokenChar(s_[pos_])) ++pos_;
    }
    const int length = pos_ - start;
    if (length == 0) return false;
    const clsString token(s_ + start, length);
    if (IsWordOperator(s_ + start, length)) {
      stack_.push_back(new clsOper(clsOper::kOperator, 2, 0, token));
    } else {
      Append(new clsOper(clsOper::kOperand, 0, 0, token));
      operand = true;
    }
    return true;
  }

  // Handles the character at pos_; true when it was a delimiter.
  bool Delimiter(bool afterOperand) {
    const char c = At(pos_);
    if (const int precedence = OperatorPrecedence(c)) {
      int length = 1;
      const char next = At(pos_ + 1);
      if (next == '#' || next == '<' || next == '=' || next == '>') {
        length = 2;
        ++pos_;
      }
      MoveWhile(precedence);
      stack_.push_back(new clsOper(clsOper::kOperator, 2, precedence, clsString(s_ + pos_ + 1 - length, length)));
      return true;
    }
    switch (c) {
      case '(':
        if (afterOperand) {
          clsOper* node = list_.items[--list_.count];
          list_.items[list_.count] = nullptr;
          node->kind = clsOper::kFunction;
          node->operandCount = At(pos_ + 1) == ')' ? 0 : 1;
          stack_.push_back(node);
        } else {
          stack_.push_back(new clsOper(clsOper::kParenthesis, 1, 0, "0"));
        }
        return true;
      case ')':
        MoveWhile(1);
        if (!stack_.empty()) MoveTop();
        return true;
      case ',':
        MoveWhile(1);
        if (!stack_.empty()) ++stack_.back()->operandCount;
        return true;
      default:
        return false;
    }
  }

  void SkipBlanks() {
    while (pos_ < n_ && IsBlankOrControl(s_[pos_])) ++pos_;
  }

  void Pass() {
    SkipBlanks();
    if (pos_ >= n_) return;
    bool operand = false;
    const bool read = Token(operand);
    SkipBlanks();
    const bool delimiter = Delimiter(operand);
    if (delimiter || !read) ++pos_;
  }

  clsOper& list_;
  const char* s_;
  int n_;
  int pos_ = 0;
  std::vector<clsOper*> stack_;  // pending operators, owned here until moved to the list
};

}  // namespace

int clsOperExpression::Parse(const clsString& text, bool buildTree) {
  root.Clear(true);
  text_ = text;
  clsPostfix postfix(root, text_.data ? text_.data : "", text_.GetLength());
  postfix.Run();
  if (buildTree && root.count > 0) {
    clsOper* top = root.items[--root.count];
    root.items[root.count] = nullptr;
    BuildTree(top);
    root.Push(top);
  }
  return 0;
}

void clsOperExpression::BuildTree(clsOper* node) {
  // Each node takes its operands from the end of the list, the last one
  // first, building each taken node's own subtree before the next.
  struct Open {
    clsOper* node;
    int wanted;
  };
  std::vector<Open> open{{node, node->operandCount}};
  while (!open.empty()) {
    Open& top = open.back();
    if (top.wanted > 0 && root.count > 0) {
      --top.wanted;
      clsOper* child = root.items[--root.count];
      root.items[root.count] = nullptr;
      top.node->Push(child);
      open.push_back({child, child->operandCount});
      continue;
    }
    std::reverse(top.node->items, top.node->items + top.node->count);
    open.pop_back();
  }
}

int clsOperExpression::ReferencedNames(zorbbase::clsStrings& list) const {
  std::unordered_map<std::string, int> seen;  // folded name -> index in list
  for (int i = 0; i < list.count; ++i) {
    std::string key(list.GetKeyText(i).data ? list.GetKeyText(i).data : "");
    for (char& c : key) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    seen.emplace(key, i);
  }
  auto add = [&](const char* piece, int length) {
    const char c = piece[0];
    if (!IsTokenChar(c)) return;
    const clsString name(piece, length);
    std::string key(piece, static_cast<size_t>(length));
    for (char& k : key) k = (k >= 'A' && k <= 'Z') ? static_cast<char>(k + 32) : k;
    const auto found = seen.find(key);
    if (found == seen.end()) {
      auto* value = new clsString(name);
      const int at = list.AddByName(name, value);
      if (at < 0) {
        delete value;
        return;
      }
      seen.emplace(key, at);
    } else {
      list.items[found->second]->Set(list.items[found->second]->key, new clsString(name), true);
      const zorbbase::clsVariantString respelled(name);
      list.items[found->second]->SetKey(&respelled);
    }
  };
  for (int i = 0; i < root.count; ++i) {
    if (!root.items[i]) continue;
    zorbbase::Walk(*root.items[i], true, [&](const clsString& text, bool quoted) {
      if (quoted) return;  // literals are values, not names
      // A name form may hold blanks or commas: each piece counts apart.
      int start = 0;
      const int n = text.GetLength();
      for (int k = 0; k <= n; ++k) {
        if (k == n || text.data[k] == ' ' || text.data[k] == ',') {
          if (k > start) add(text.data + start, k - start);
          start = k + 1;
        }
      }
    });
  }
  return list.count;
}

}  // namespace kelvora
