/*
 * Gives the field tests owned fields made by type letter, optionally preset with text, and runs
 * Save and Load through real temporary files, returning any C-string thrown by Load as text.
 */
#include "tests/fields/field_support.h"

#include "tests/support/files.h"

namespace kelvora::testsupport {

FieldPtr Make(char letter) { return FieldPtr(NewField(letter)); }

FieldPtr MakeWith(char letter, const std::string& text) {
  FieldPtr field = Make(letter);
  field->SetString(ClsText(text), 0);
  return field;
}

std::string Saved(const clsField& field, uint32_t code) {
  return ::testsupport::Written([&](FILE* file) { field.Save(code, file); });
}

std::string LoadFrom(clsField& field, const std::string& bytes, uint32_t code) {
  FILE* file = ::testsupport::FileWith(bytes);
  if (!file) return "no file";
  std::string error;
  try {
    field.Load(code, file);
  } catch (const char* text) {
    error = text;
  }
  fclose(file);
  return error;
}

}  // namespace kelvora::testsupport
