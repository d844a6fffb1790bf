// TarnJson writer helpers. Each value class writes itself through Value::Write
// (value.h): styled = 0 gives the compact layout without white space; any other value
// the styled one, with CR LF line breaks, `indent` spaces before this value's closer
// and `step` more spaces per nesting level.
#pragma once

#include <cstdint>
#include <string_view>

#include "json/value.h"

namespace TarnJson {

// Appends text, up to its first NUL unit, as a JSON string between double quotes.
// Quote, backslash and slash are escaped with a backslash, the five usual controls as
// \b \f \n \r \t, the other units up to U+001F and U+007F to U+00FF as \u00xx (lower
// case). Every other unit, surrogates included, is copied unchanged.
void WriteQuoted(Text& out, std::u16string_view text);

// Appends count spaces; nothing for 0 or less.
void WriteIndent(Text& out, int count);

}  // namespace TarnJson
