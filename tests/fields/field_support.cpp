#include "tests/fields/field_support.h"

#include <cstdlib>

namespace kelvora::testsupport {

FieldPtr Make(char letter) { return FieldPtr(NewField(letter)); }

FieldPtr MakeWith(char letter, const std::string& text) {
  FieldPtr field = Make(letter);
  field->SetString(Text(text), 0);
  return field;
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    bytes.push_back(static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

std::string ToHex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) {
    if (!hex.empty()) hex.push_back(' ');
    hex.push_back(digits[c >> 4]);
    hex.push_back(digits[c & 15]);
  }
  return hex;
}

namespace {

std::string ReadAll(FILE* file) {
  std::string bytes;
  rewind(file);
  for (int c; (c = fgetc(file)) != EOF;) bytes.push_back(static_cast<char>(c));
  return bytes;
}

}  // namespace

std::string Saved(const clsField& field, uint32_t code) {
  FILE* file = tmpfile();
  EXPECT_NE(file, nullptr);
  if (!file) return "";
  field.Save(code, file);
  std::string bytes = ReadAll(file);
  fclose(file);
  return bytes;
}

std::string LoadFrom(clsField& field, const std::string& bytes, uint32_t code) {
  FILE* file = tmpfile();
  EXPECT_NE(file, nullptr);
  if (!file) return "no file";
  fwrite(bytes.data(), 1, bytes.size(), file);
  rewind(file);
  std::string error;
  try {
    field.Load(code, file);
  } catch (const char* text) {
    error = text;
  }
  fclose(file);
  return error;
}

clsString Text(const std::string& s) { return clsString(s.data(), static_cast<int>(s.size())); }

std::string Bytes(const clsString& s) {
  return s.GetLength() > 0 ? std::string(s.data, static_cast<size_t>(s.length)) : std::string();
}

}  // namespace kelvora::testsupport
