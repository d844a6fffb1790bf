#include "formats/account_record.h"

#include <cstdio>
#include <string_view>

#include "formats/text_units.h"
#include "json/error.h"
#include "json/value.h"

namespace mirel {
namespace {

const char16_t* OrEmpty(const char16_t* text) { return text != nullptr ? text : u""; }

const char* KindOf(TarnJson::ValueType type) {
    switch (type) {
        case TarnJson::TypeNull: return "null";
        case TarnJson::TypeBool: return "a truth value";
        case TarnJson::TypeString: return "a string";
        case TarnJson::TypeLong: return "a number";
        case TarnJson::TypeArray: return "an array";
        default: return "an object";
    }
}

const char* ReadingOf(TarnJson::ValueType expected) {
    switch (expected) {
        case TarnJson::TypeString: return "reads as empty";
        case TarnJson::TypeObject: return "its fields read as 0";
        default: return "reads as 0";
    }
}

// Looked up without Member, which would add what is missing.
const TarnJson::Value* Find(const TarnJson::Value* object, std::u16string_view key) {
    const TarnJson::MemberEntry* entry = static_cast<const TarnJson::ValueObject*>(object)->Find(key);
    return entry != nullptr ? entry->value.get() : nullptr;
}

EndTime ReadEndTime(TarnJson::Handle endTime) {
    EndTime time;
    time.second = endTime.Member(u"wSecond").AsNumber();
    time.minute = endTime.Member(u"wMinute").AsNumber();
    time.hour = endTime.Member(u"wHour").AsNumber();
    time.day = endTime.Member(u"wDay").AsNumber();
    time.month = endTime.Member(u"wMonth").AsNumber();
    time.year = endTime.Member(u"wYear").AsNumber();
    return time;
}

}  // namespace

std::u16string FormatEndTime(const EndTime& time) {
    // Six fields of at most 11 characters each, five separators and the NUL.
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", int{time.year},
                  int{time.month}, int{time.day}, int{time.hour}, int{time.minute},
                  int{time.second});
    return FromAscii(buffer);
}

AccountRecord::AccountRecord(const char16_t* record) {
    // A failed parse leaves no root: every lookup then gives its default.
    if (account_.Parse(record) != 1) {
        shape_.errorCode = account_.error.code;
        shape_.errorText = TarnJson::ErrorText(account_.error.code);
        shape_.line = account_.error.line;
        shape_.column = account_.error.column;
    } else if (account_.Target()->Type() != TarnJson::TypeObject) {
        shape_.kind = KindOf(account_.Target()->Type());
    } else {
        shape_.object = true;
        ReadMistypedMembers();
    }
}

void AccountRecord::ReadMistypedMembers() {
    const auto check = [this](const char* path, const TarnJson::Value* value, TarnJson::ValueType expected) {
        if (value != nullptr && value->Type() != expected) {
            mistyped_[mistypedCount_++] = {path, KindOf(expected), KindOf(value->Type()), ReadingOf(expected)};
        }
        return value != nullptr && value->Type() == expected;
    };
    const TarnJson::Value* root = account_.Target();
    check("passport", Find(root, u"passport"), TarnJson::TypeString);
    check("email", Find(root, u"email"), TarnJson::TypeString);
    const TarnJson::Value* endTime = Find(root, u"endtime");
    if (check("endtime", endTime, TarnJson::TypeObject)) {
        static constexpr struct {
            const char* path;
            const char16_t* key;
        } fields[] = {{"endtime.wYear", u"wYear"}, {"endtime.wMonth", u"wMonth"},   {"endtime.wDay", u"wDay"},
                      {"endtime.wHour", u"wHour"}, {"endtime.wMinute", u"wMinute"}, {"endtime.wSecond", u"wSecond"}};
        for (const auto& field : fields) check(field.path, Find(endTime, field.key), TarnJson::TypeLong);
    }
}

std::u16string AccountRecord::Passport() { return OrEmpty(account_.Member(u"passport").AsText()); }

std::u16string AccountRecord::UserInfoText() {
    const std::u16string endTime = FormatEndTime(ReadEndTime(account_.Member(u"endtime")));

    // AsText points into the account document; SetText copies it before the next
    // lookup can add a member there.
    TarnJson::Document result;
    result.Member(u"passport").SetText(OrEmpty(account_.Member(u"passport").AsText()));
    result.Member(u"email").SetText(OrEmpty(account_.Member(u"email").AsText()));
    result.Member(u"endtime").SetText(endTime.c_str());
    return result.ToText();
}

}  // namespace mirel
