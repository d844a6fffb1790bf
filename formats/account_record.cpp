#include "formats/account_record.h"

#include <cstdio>

#include "formats/text_units.h"
#include "json/value.h"

namespace mirel {
namespace {

const char16_t* OrEmpty(const char16_t* text) { return text != nullptr ? text : u""; }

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

std::u16string PassportOfRecord(const char16_t* record) {
    TarnJson::Document account;
    account.Parse(record);  // a failed parse leaves no root: the lookup gives no text
    return OrEmpty(account.Member(u"passport").AsText());
}

RecordShape ShapeOfRecord(const char16_t* record) {
    TarnJson::Document account;
    RecordShape shape;
    if (account.Parse(record) == 1) {
        shape.root = account.Target()->Type();
    } else {
        shape.error = account.error;
    }
    return shape;
}

std::vector<MistypedMember> MistypedMembersOfRecord(const char16_t* record) {
    TarnJson::Document account;
    std::vector<MistypedMember> mistyped;
    if (account.Parse(record) != 1 || account.Target()->Type() != TarnJson::TypeObject) return mistyped;

    // Looked up without Member, which would add what is missing.
    const auto find = [](const TarnJson::Value* object, std::u16string_view key) -> const TarnJson::Value* {
        const TarnJson::MemberEntry* entry = static_cast<const TarnJson::ValueObject*>(object)->Find(key);
        return entry != nullptr ? entry->value.get() : nullptr;
    };
    const auto check = [&mistyped](const char* path, const TarnJson::Value* value, TarnJson::ValueType expected) {
        if (value != nullptr && value->Type() != expected) mistyped.push_back({path, expected, value->Type()});
        return value != nullptr && value->Type() == expected;
    };
    const TarnJson::Value* root = account.Target();
    check("passport", find(root, u"passport"), TarnJson::TypeString);
    check("email", find(root, u"email"), TarnJson::TypeString);
    const TarnJson::Value* endTime = find(root, u"endtime");
    if (check("endtime", endTime, TarnJson::TypeObject)) {
        static constexpr struct {
            const char* path;
            const char16_t* key;
        } fields[] = {{"endtime.wYear", u"wYear"}, {"endtime.wMonth", u"wMonth"},   {"endtime.wDay", u"wDay"},
                      {"endtime.wHour", u"wHour"}, {"endtime.wMinute", u"wMinute"}, {"endtime.wSecond", u"wSecond"}};
        for (const auto& field : fields) check(field.path, find(endTime, field.key), TarnJson::TypeLong);
    }
    return mistyped;
}

std::u16string UserInfoText(const char16_t* record) {
    TarnJson::Document account;
    account.Parse(record);  // a failed parse leaves no root: every lookup gives its default

    const std::u16string endTime = FormatEndTime(ReadEndTime(account.Member(u"endtime")));

    // AsText points into the account document; SetText copies it before the next
    // lookup can add a member there.
    TarnJson::Document result;
    result.Member(u"passport").SetText(OrEmpty(account.Member(u"passport").AsText()));
    result.Member(u"email").SetText(OrEmpty(account.Member(u"email").AsText()));
    result.Member(u"endtime").SetText(endTime.c_str());
    return result.ToText();
}

}  // namespace mirel
