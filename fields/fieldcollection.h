// clsFieldCollection<T>: the list form of a field (the lower-case type
// letters): an ordered list of values of one type, each converting, ordering
// and stored in the archive file as the scalar field of that type does. The
// element index of the interface picks the element; setters grow the list
// up to the index (at most kMaxCollectionElements elements), getters give
// the empty text's reading for a missing element. Nothing removes elements.
#pragma once
#include "base/pcollection.h"
#include "fields/field.h"
#include "fields/fieldvalue.h"

namespace kelvora {

template <typename T>
class clsFieldCollection : public clsField {
 public:
  using Rules = FieldValue<T>;
  using Stored = typename Rules::Stored;

  zorbbase::clsPCollection<Stored> items;  // owns its elements

  // Copies every element; throws "not enough memory" when the list cannot
  // be made.
  clsField* Clone(clsFieldOwner*) const override {
    auto* copy = new clsFieldCollection;
    if (!copy->items.SetCapacity(items.count)) {
      delete copy;
      throw "not enough memory";
    }
    for (int i = 0; i < items.count; ++i) copy->items.Add(Element(i));
    return copy;
  }

  void SetString(const clsString& v, int index) override { Store(index, Rules::FromText(v)); }
  void SetInt(int32_t v, int index) override { Store(index, Rules::FromInt(v)); }
  void SetChar(char v, int index) override { Store(index, Rules::FromChar(v)); }
  void SetBool(bool v, int index) override { Store(index, Rules::FromBool(v)); }
  void SetUInt64(uint64_t v, int index) override { Store(index, Rules::FromUInt64(v)); }
  void SetDouble(double v, int index) override { Store(index, Rules::FromDouble(v)); }
  void SetCurrency(const clsCurrency& v, int index) override {
    SetString(v.ToString(false, false), index);
  }
  void SetDateTime(const clsDateTime& v, int index) override { Store(index, Rules::FromDateTime(v)); }

  // Element i is set from piece i of the text split at the separator's
  // first character (no quotes, empty pieces kept); later elements stay.
  void SetText(const clsString& text, const clsString& separator) override {
    const char split = separator.GetLength() > 0 ? separator.data[0] : 0;
    int pos = 0;
    for (int index = 0; pos != -1 && index < kMaxCollectionElements; ++index) {
      clsString piece;
      text.NextToken(piece, split, pos, false, false);
      SetString(piece, index);
    }
  }
  // The elements' text forms with the whole separator between them.
  clsString GetText(const clsString& separator) const override {
    clsString text;
    for (int i = 0; i < items.count; ++i) {
      if (i > 0) text.Append(separator);
      text.Append(AsString(i));
    }
    return text;
  }

  clsVariant* NewVariant(int index) const override {
    return At(index) ? NewFieldVariant(Rules::kVariant, *this, index) : nullptr;
  }
  clsString AsString(int index) const override {
    const Stored* e = At(index);
    return e ? Rules::Text(*e) : clsString();
  }
  clsDateTime AsDateTime(int index) const override {
    const Stored* e = At(index);
    return e ? Rules::ToDateTime(*e) : clsDateTime();
  }
  // The digit rule on the element's text form.
  int64_t AsInt64(int index) const { return static_cast<int64_t>(AsUInt64(index)); }

  int Compare(const clsField* other) const override { return CompareValue(other); }
  int CompareValue(const clsField* other) const override {
    const auto* list = dynamic_cast<const clsFieldCollection*>(other);
    return list ? CompareItems(*list) : 1;
  }

  // Element 0 only; 0 when the list is empty.
  int SetRaw(uint32_t code, const void* bytes, int count) override {
    Stored* first = items.count > 0 ? items.items[0] : nullptr;
    return first ? Rules::SetRaw(code, bytes, count, *first) : 0;
  }

  // Appends the elements of the file: a count, then each element. A count
  // that would pass the bound throws "clsString: length overflow!" before
  // anything is appended; an element cut by the end of the file keeps its
  // initial value and is the last appended.
  void Load(uint32_t code, FILE* file) override {
    if (!file) return;
    const uint32_t n = zorbbase::ReadVarInt(file);
    if (n > static_cast<uint32_t>(kMaxCollectionElements - items.count))
      throw "clsString: length overflow!";
    for (uint32_t i = 0; i < n; ++i) {
      Stored e = Rules::Initial();
      const bool whole = Rules::Read(code, file, e);
      if (items.Add(e) < 0 || !whole) return;
    }
  }
  void Save(uint32_t code, FILE* file) const override {
    if (!file) return;
    zorbbase::WriteVarInt(file, static_cast<uint32_t>(items.count));
    for (int i = 0; i < items.count; ++i) Rules::Write(code, file, Element(i));
  }

  int Count() const override { return items.count; }

 private:
  const Stored* At(int index) const {
    return index >= 0 && index < items.count ? items.items[index] : nullptr;
  }
  Stored Element(int index) const {
    const Stored* e = At(index);
    return e ? *e : Rules::Initial();
  }

  // Grows the list to reach index with initial values, then stores v there;
  // nothing for a negative index, one at or past the bound, or when the
  // list cannot grow.
  void Store(int index, const Stored& v) {
    if (index < 0 || index >= kMaxCollectionElements) return;
    while (items.count <= index) {
      if (items.Add(Rules::Initial()) < 0) return;
    }
    if (items.items[index]) *items.items[index] = v;
  }

  // Element by element; a missing element sorts before a present one, and
  // a list that is a prefix of the other comes first.
  int CompareItems(const clsFieldCollection& other) const {
    for (int i = 0; i < items.count; ++i) {
      const Stored* a = At(i);
      const Stored* b = other.At(i);
      if (a && !b) return 1;
      if (!a && b) return -1;
      if (a && b) {
        const int c = Rules::Compare(*a, *b);
        if (c != 0) return c;
      }
    }
    return other.items.count > items.count ? -1 : 0;
  }
};

}  // namespace kelvora
