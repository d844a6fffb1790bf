// Any account record (the bytes as little-endian UTF-16, up to a NUL unit) gives a
// user-info text that TarnJson reads back as an object of exactly three texts, "email",
// "endtime" and "passport". The record is read a second time here, through the value
// tree alone (no lookup, which would change it): its "email" and "passport" texts,
// up to a NUL unit, must come out unchanged, and "endtime" must be its six numbers.
// The passport that the navigations send is the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "json/value.h"
#include "tests/fuzz/fuzz_input.h"
#include "formats/account_record.h"

namespace {

using mirel::fuzz::Require;
using TarnJson::Value;
using TarnJson::ValueObject;

const Value* MemberOf(const Value* object, std::u16string_view key) {
    if (object == nullptr || object->Type() != TarnJson::TypeObject) return nullptr;
    const TarnJson::MemberEntry* entry = static_cast<const ValueObject*>(object)->Find(key);
    return entry != nullptr ? entry->value.get() : nullptr;
}

// The whole text of a text value; the empty text for anything else.
std::u16string TextOf(const Value* value) {
    if (value == nullptr || value->Type() != TarnJson::TypeString) return {};
    return std::u16string(static_cast<const TarnJson::ValueString*>(value)->text);
}

// What a reader of a NUL-terminated string sees of a text.
std::u16string UpToNul(const std::u16string& text) { return text.substr(0, text.find(u'\0')); }

std::int32_t NumberOf(const Value* value) {
    if (value == nullptr || value->Type() != TarnJson::TypeLong) return 0;
    return static_cast<const TarnJson::ValueLong*>(value)->number;
}

// The sign, then the digits padded with zeros to `width` characters in all.
std::u16string Padded(std::int32_t number, std::size_t width) {
    const std::int64_t wide = number;
    std::string digits = std::to_string(wide < 0 ? -wide : wide);
    const std::string sign = wide < 0 ? "-" : "";
    while (sign.size() + digits.size() < width) digits.insert(digits.begin(), '0');
    const std::string all = sign + digits;
    return std::u16string(all.begin(), all.end());
}

std::u16string EndTimeOf(const Value* endTime) {
    auto field = [endTime](const char16_t* name, std::size_t width) {
        return Padded(NumberOf(MemberOf(endTime, name)), width);
    };
    return field(u"wYear", 4) + u"-" + field(u"wMonth", 2) + u"-" + field(u"wDay", 2) + u" " +
           field(u"wHour", 2) + u":" + field(u"wMinute", 2) + u":" + field(u"wSecond", 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string record = mirel::fuzz::UnitsOf(data, size);
    mirel::AccountRecord view(record.c_str());
    const std::u16string userInfo = view.UserInfoText();

    TarnJson::Document account;
    account.Parse(record.c_str());
    const Value* root = account.Target();

    // Handed out as a NUL-terminated string: an inner NUL would cut it.
    Require(userInfo.find(u'\0') == std::u16string::npos);
    TarnJson::Document result;
    Require(result.Parse(userInfo.c_str()) == 1);
    Require(result.ToText() == userInfo);
    const Value* object = result.Target();
    Require(object->Type() == TarnJson::TypeObject);
    Require(static_cast<const ValueObject*>(object)->Entries().size() == 3);
    for (const char16_t* key : {u"email", u"endtime", u"passport"}) {
        const Value* member = MemberOf(object, key);
        Require(member != nullptr && member->Type() == TarnJson::TypeString);
    }
    Require(TextOf(MemberOf(object, u"email")) == UpToNul(TextOf(MemberOf(root, u"email"))));
    const std::u16string passport = UpToNul(TextOf(MemberOf(root, u"passport")));
    Require(TextOf(MemberOf(object, u"passport")) == passport);
    Require(view.Passport() == passport);  // the same after the lookups of the user-info text
    Require(TextOf(MemberOf(object, u"endtime")) == EndTimeOf(MemberOf(root, u"endtime")));
    return 0;
}
