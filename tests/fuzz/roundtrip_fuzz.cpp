// Any bytes, read as little-endian UTF-16 units, either parse into a document or give an
// error record; a parsed document written and parsed again must write the same text,
// and its styled form must be that text with layout added and read back to the same
// document.
#include <cstddef>
#include <cstdint>

#include "json/reader.h"
#include "json/value.h"
#include "tests/fuzz/fuzz_input.h"

using mirel::fuzz::Require;

namespace {

// The text without the spaces and line breaks outside its strings: what the styled
// layout adds to the compact one, and all that it may add.
TarnJson::Text WithoutLayout(const TarnJson::Text& text) {
    TarnJson::Text bare;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (!inString && (unit == u' ' || unit == u'\r' || unit == u'\n')) continue;
        bare += unit;
        if (unit == u'"') inString = !inString;
        if (inString && unit == u'\\' && i + 1 < text.size()) bare += text[++i];
    }
    return bare;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // c_str() adds the NUL; an earlier NUL ends the text, as for any caller.
    const TarnJson::Text text = mirel::fuzz::UnitsOf(data, size);
    TarnJson::Document first;
    const int parsed = first.Parse(text.c_str());
    if (!parsed) {
        Require(first.Target() == nullptr);
        Require(first.error.code > TarnJson::ErrorNone && first.error.code <= TarnJson::ErrorNestingTooDeep);
        Require(first.error.line >= 1 && first.error.column >= 1);
        Require(first.ToText().empty());
        return 0;
    }
    const TarnJson::Text written = first.ToText();
    Require(!written.empty());

    TarnJson::Document second;
    Require(second.Parse(written.c_str()) == 1);
    Require(second.ToText() == written);

    TarnJson::Text styled;
    first.Target()->Write(styled, 1, 0, 4);
    Require(WithoutLayout(styled) == written);
    TarnJson::Document third;
    Require(third.Parse(styled.c_str()) == 1);
    Require(third.ToText() == written);
    return 0;
}
