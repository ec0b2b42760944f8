// Helpers shared by the field tests: fields by letter, byte-exact file
// images through real temporary files, and hex listings.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <typeinfo>

#include "fields/field.h"
#include "tests/support/text.h"

namespace kelvora::testsupport {

using FieldPtr = std::unique_ptr<clsField>;

// Every letter that names a kind of its own, scalars then collections.
inline constexpr const char kScalarLetters[] = "TLIHBFSCDU=";
inline constexpr const char kCollectionLetters[] = "tlihbfscdu";
inline constexpr const char kAllLetters[] = "TLIHBFSCDU=tlihbfscdu";

FieldPtr Make(char letter);
// The dynamic class of a field.
inline const std::type_info& ClassOf(const clsField& field) { return typeid(field); }
FieldPtr MakeWith(char letter, const std::string& text);

using ::testsupport::FromHex;
using ::testsupport::ToHex;

// The bytes Save writes with code.
std::string Saved(const clsField& field, uint32_t code);
// Loads field from a real file holding bytes; the exception text when Load
// throws, else "".
std::string LoadFrom(clsField& field, const std::string& bytes, uint32_t code);

using ::testsupport::Bytes;
using ::testsupport::ClsText;

}  // namespace kelvora::testsupport
