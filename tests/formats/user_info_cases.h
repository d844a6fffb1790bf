// An account record and the user-info text that GetUserInfo makes of it. One table, run
// against the text logic natively and through the real DLL and the development
// component under Wine.
#pragma once

#include <ostream>
#include <string>

namespace mirel::cases {

struct UserInfoCase {
    const char* name;
    std::u16string record;  // the exact text the component hands out
    std::u16string userInfo;
};

// GoogleTest shows a case by its name rather than a dump of its bytes.
inline void PrintTo(const UserInfoCase& c, std::ostream* out) { *out << c.name; }

inline const std::u16string AllDefaults = u"{\"email\":\"\",\"endtime\":\"0000-00-00 00:00:00\",\"passport\":\"\"}";

inline const UserInfoCase UserInfoCases[] = {
    {"FullRecordExtraMembersDropped",
     u"{\"passport\":\"10001\",\"email\":\"\",\"endtime\":{\"wYear\":2025,\"wMonth\":3,\"wDay\":9,"
     u"\"wHour\":8,\"wMinute\":5,\"wSecond\":0},\"other\":1}",
     u"{\"email\":\"\",\"endtime\":\"2025-03-09 08:05:00\",\"passport\":\"10001\"}"},
    {"MemberOrderIsAlwaysByKey",
     u"{\"endtime\":{\"wSecond\":7,\"wYear\":2024},\"email\":\"m@example.test\",\"passport\":\"p\"}",
     u"{\"email\":\"m@example.test\",\"endtime\":\"2024-00-00 00:00:07\",\"passport\":\"p\"}"},
    {"EndTimeFieldsInAnyOrder",
     u"{\"endtime\":{\"wSecond\":59,\"wMinute\":59,\"wHour\":23,\"wDay\":31,\"wMonth\":12,\"wYear\":1999},"
     u"\"email\":\"m@x.test\",\"passport\":\"p\"}",
     u"{\"email\":\"m@x.test\",\"endtime\":\"1999-12-31 23:59:59\",\"passport\":\"p\"}"},
    {"NotJson", u"not json at all", AllDefaults},
    {"EmptyRecord", u"", AllDefaults},
    {"EmptyObject", u"{}", AllDefaults},
    {"RootIsArray", u"[{\"passport\":\"p\"}]", AllDefaults},
    {"RootIsText", u"\"passport\"", AllDefaults},
    {"TruncatedRecord", u"{\"passport\":\"p\",\"email\":", AllDefaults},
    {"EndTimeAsText", u"{\"endtime\":\"2025-03-09\"}", AllDefaults},
    {"EndTimeAsNumber", u"{\"endtime\":20250309}", AllDefaults},
    {"EndTimeAsArray", u"{\"endtime\":[2025,3,9]}", AllDefaults},
    {"FieldAsTextIsZero",
     u"{\"endtime\":{\"wYear\":\"2025\",\"wMonth\":3,\"wDay\":9,\"wHour\":true,\"wMinute\":null,"
     u"\"wSecond\":[1]}}",
     u"{\"email\":\"\",\"endtime\":\"0000-03-09 00:00:00\",\"passport\":\"\"}"},
    {"FieldsMissing", u"{\"endtime\":{\"wHour\":7}}",
     u"{\"email\":\"\",\"endtime\":\"0000-00-00 07:00:00\",\"passport\":\"\"}"},
    {"OddFieldValues", u"{\"endtime\":{\"wYear\":12345,\"wMonth\":-1,\"wDay\":9}}",
     u"{\"email\":\"\",\"endtime\":\"12345--1-09 00:00:00\",\"passport\":\"\"}"},
    {"NegativeYear", u"{\"endtime\":{\"wYear\":-5}}",
     u"{\"email\":\"\",\"endtime\":\"-005-00-00 00:00:00\",\"passport\":\"\"}"},
    {"PassportAsNumberIsEmpty", u"{\"passport\":10001,\"email\":[\"a\"]}", AllDefaults},
    {"PassportAsNumberBesideAnEmail", u"{\"passport\":10001,\"email\":\"e\"}",
     u"{\"email\":\"e\",\"endtime\":\"0000-00-00 00:00:00\",\"passport\":\"\"}"},
    {"KeysAreCaseSensitive", u"{\"Passport\":\"p\",\"EMAIL\":\"e\",\"EndTime\":{\"wYear\":1}}", AllDefaults},
    {"EscapesInTexts",
     u"{\"passport\":\"q\\\"b\\\\s\\/\",\"email\":\"t\\tn\\nc\\u0001d\\u007f\\u00e9\\u4e2d\"}",
     u"{\"email\":\"t\\tn\\nc\\u0001d\\u007f\\u00e9\u4e2d\",\"endtime\":\"0000-00-00 00:00:00\","
     u"\"passport\":\"q\\\"b\\\\s\\/\"}"},
    // A "/" as it stands comes back escaped, and U+000B as \u000b.
    {"PlainSlashAndControlCharacters",
     u"{\"passport\":\"q\\\"b\\\\s/t\\tv\\u000bd\\u007f\",\"email\":\"\\u00e9\\u4e2d\"}",
     u"{\"email\":\"\\u00e9\u4e2d\",\"endtime\":\"0000-00-00 00:00:00\",\"passport\":\"q\\\"b\\\\s\\/t\\tv\\u000bd\\u007f\"}"},
};

}  // namespace mirel::cases
