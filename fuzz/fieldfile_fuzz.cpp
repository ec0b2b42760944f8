// Loads every field kind and collection from arbitrary bytes, plain and
// scrambled, then uses the value: nothing may crash, hang or read outside
// the bytes. The first byte picks the scramble code (0 when even).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "fields/field.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t code = data[0] % 2 == 0 ? 0 : 0x5A17C3E9u ^ data[0];
  static const char kLetters[] = "TLIHBFSCDU=tlihbfscdu";
  for (const char* letter = kLetters; *letter; ++letter) {
    FILE* file = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "rb");
    if (!file) return 0;
    std::unique_ptr<kelvora::clsField> field(kelvora::NewField(*letter, "f"));
    try {
      field->Load(code, file);
      field->Load(code, file);  // appends to a collection
    } catch (const char*) {
    }
    fclose(file);
    const int n = field->Count();
    for (int i = -1; i <= (n < 3 ? n : 3); ++i) {
      field->AsString(i);
      field->AsDateTime(i);
      delete field->NewVariant(i);
    }
    field->GetText(",");
    std::unique_ptr<kelvora::clsField> copy(field->Clone(nullptr));
    field->Compare(copy.get());
    FILE* out = fopen("/dev/null", "wb");
    if (out) {
      field->Save(code, out);
      fclose(out);
    }
  }
  return 0;
}
