// TarnJson Parse and ToText beside RapidJSON's UTF-16 DOM and nlohmann::json, on
// documents generated here, natively and as a 32-bit Windows program under Wine.
// nlohmann::json reads and writes UTF-8 only, so it gets the UTF-8 form of the same
// text; the other two read UTF-16 units. Natively simdjson's DOM, which reads UTF-8
// too, stands beside them as the fastest parse there is to compare with.
//
//   tarnjson_bench [--smoke] [--rounds=N] [--only=OPERATION/DOCUMENT[/LIBRARY]] [--processes]
//
// Each round times every operation on every document once per library, the libraries
// taking turns, each turn (after one untimed run) long enough to be read off the clock;
// times are the medians of N rounds (default 5), ratios the medians of the ratios within
// each round, after a first pass that finds the length of each turn. The documents: one
// account record; 1 MB and 8 MB objects of groups of account records, and 1 MB and 8 MB
// arrays of records of eleven members out of key order; messages with much
// non-ASCII text; arrays nested ten deep around small objects; wide objects; big
// integers; a page of a social timeline (posts of 20 to 40 members, links, Japanese);
// a catalogue of events (objects keyed by numeric ids, deep nesting, arrays of
// integers); arrays of 125,000 and 1,000,000 integers.
// --smoke runs the small documents once each, to show that the program works; its
// figures are no measurement. --only (for a profiler) runs just one case and prints its
// times alone, for example --only=Parse/records_1MB, and with a library's name after it
// only that library's turns (--only=Parse/records_1MB/TarnJson). A document's name that
// ends in * stands for every one whose name begins so: --only=Parse/integers_* times the
// two arrays of integers alone, and how each library's time scales between them.
// --processes times each turn in a process of its own (this program started again for
// it), which makes its one document, parses it once where the turn writes, and then
// times the turn's runs from the first, without an untimed one: no library finds the
// heap as another left it, and the first run pays for the fresh heap. Each turn still
// takes as many runs as the first pass found, in this process, and the libraries take
// turns in each round as they do without it. Natively it shows what glibc's heap does
// to a document that holds much memory in small blocks: a fresh process returns the
// top of its heap to the system whenever a free leaves more than 128 KiB there, so each
// parse faults its pages in again (TarnJson's records_1MB: 2.3 times its warm time,
// where earlier turns in one process had raised that threshold).
// The heap at the peak and held after the parse is counted by this program's operator new and by a counting base allocator
// for RapidJSON's pool.
// TarnJson's heap held after the parse is set against the value model's floor: what the
// fields of its values, array slots and member entries require (ModelFloor).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <rapidjson/allocators.h>
#include <rapidjson/document.h>
#include <rapidjson/encodings.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "json/value.h"
#include "platform/utf8.h"

#if defined(_WIN32)
#include <windows.h>
#endif

// simdjson (natively only, TARNJSON_BENCH_SIMDJSON): a DOM of UTF-8 text, found by
// SIMD structural indexing; how far TarnJson's parse is from the fastest DOM parser.
#if defined(TARNJSON_BENCH_SIMDJSON)
#include <simdjson.h>
#endif

// ---- heap in use, counted for every block this program requests

namespace {

struct HeapCount {
    size_t live = 0;
    size_t peak = 0;

    void Add(size_t size) {
        live += size;
        peak = std::max(peak, live);
    }
};
HeapCount heap;

// Each block carries its size in front, kept at the alignment of any object.
constexpr size_t SizeField = alignof(std::max_align_t);

void* Counted(size_t size) {
    auto* block = static_cast<char*>(std::malloc(size + SizeField));
    if (!block) return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    heap.Add(size);
    return block + SizeField;
}

void Uncounted(void* user) {
    if (!user) return;
    char* block = static_cast<char*>(user) - SizeField;
    heap.live -= *reinterpret_cast<size_t*>(block);
    std::free(block);
}

void* Recounted(void* user, size_t size) {
    if (!user) return Counted(size);
    if (size == 0) {
        Uncounted(user);
        return nullptr;
    }
    char* block = static_cast<char*>(user) - SizeField;
    const size_t old = *reinterpret_cast<size_t*>(block);
    auto* grown = static_cast<char*>(std::realloc(block, size + SizeField));
    if (!grown) return nullptr;
    *reinterpret_cast<size_t*>(grown) = size;
    heap.live -= old;
    heap.Add(size);
    return grown + SizeField;
}

void* CountedOrThrow(size_t size) {
    void* block = Counted(size ? size : 1);
    if (!block) throw std::bad_alloc();
    return block;
}

}  // namespace

void* operator new(size_t size) { return CountedOrThrow(size); }
void* operator new[](size_t size) { return CountedOrThrow(size); }
void operator delete(void* block) noexcept { Uncounted(block); }
void operator delete[](void* block) noexcept { Uncounted(block); }
void operator delete(void* block, size_t) noexcept { Uncounted(block); }
void operator delete[](void* block, size_t) noexcept { Uncounted(block); }

namespace {

// RapidJSON's pool takes its chunks from this instead of malloc, so they are counted too.
struct CountingCrtAllocator {
    [[maybe_unused]] static const bool kNeedFree = true;  // read by RapidJSON where it frees
    void* Malloc(size_t size) { return size ? Counted(size) : nullptr; }
    void* Realloc(void* block, size_t, size_t size) { return Recounted(block, size); }
    static void Free(void* block) { Uncounted(block); }
};

using Utf16 = rapidjson::UTF16<char16_t>;
using RapidDocument =
    rapidjson::GenericDocument<Utf16, rapidjson::MemoryPoolAllocator<CountingCrtAllocator>, CountingCrtAllocator>;

// ---- documents

std::string AccountRecord(int i) {
    char record[256];
    std::snprintf(record, sizeof record,
                  "{\"passport\":\"member%06d\",\"email\":\"member%06d@example.org\","
                  "\"endtime\":{\"wYear\":%d,\"wMonth\":%d,\"wDay\":%d,\"wHour\":%d,"
                  "\"wMinute\":%d,\"wSecond\":%d}}",
                  i, i, 2013 + i % 10, 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i * 7) % 60);
    return record;
}

// An object of about `size` characters whose members "group0000", "group0001" ... are
// arrays of GroupSize account records each.
std::string Records(size_t size) {
    constexpr int GroupSize = 16;
    std::string text = "{";
    for (int i = 0; text.size() < size; ++i) {
        if (i % GroupSize == 0) {
            char key[32];
            std::snprintf(key, sizeof key, "%s\"group%04d\":[", i ? "]," : "", i / GroupSize);
            text += key;
        } else {
            text += ',';
        }
        text += AccountRecord(i);
    }
    return text + "]}";
}

std::string Integers(int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        if (i) text += ',';
        text += std::to_string((i * 7919) % 1000003 - 500000);
    }
    return text + "]";
}

// A fixed sequence of pseudo-random numbers, so that every run sees the same documents.
class Dice {
public:
    uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    uint32_t Below(uint32_t bound) { return Next() % bound; }

private:
    uint32_t state_ = 12345;
};

// An array of messages of about `size` units: an id, an author, a title and a body of
// words from several scripts (Latin with accents, Cyrillic, Greek, CJK, emoji as
// surrogate pairs), now and then an escape, and a list of tags.
std::u16string Messages(size_t size) {
    static const char16_t* const Words[] = {
        u"the", u"membership", u"renewal", u"caf\\u00e9", u"naïve", u"Grüße", u"été", u"Привет", u"мир",
        u"κόσμος", u"日本語", u"会員", u"😀", u"line\\nbreak", u"\\\"quoted\\\"", u"São", u"Zürich", u"Ångström",
        u"price", u"€42", u"and", u"of"};
    constexpr size_t WordCount = sizeof Words / sizeof Words[0];
    Dice dice;
    std::u16string text = u"[";
    for (int i = 0; text.size() < size; ++i) {
        if (i) text += u',';
        const std::string id = std::to_string(i);
        text += u"{\"id\":" + std::u16string(id.begin(), id.end()) + u",\"author\":\"";
        text += Words[dice.Below(WordCount)];
        text += u' ';
        text += Words[dice.Below(WordCount)];
        text += u"\",\"title\":\"";
        for (uint32_t w = 0, n = 2 + dice.Below(5); w < n; ++w) (text += w ? u" " : u"") += Words[dice.Below(WordCount)];
        text += u"\",\"body\":\"";
        for (uint32_t w = 0, n = 20 + dice.Below(60); w < n; ++w) (text += w ? u" " : u"") += Words[dice.Below(WordCount)];
        text += u"\",\"tags\":[";
        for (uint32_t t = 0, n = dice.Below(4); t < n; ++t) ((text += t ? u",\"" : u"\"") += Words[dice.Below(WordCount)]) += u'"';
        text += u"],\"read\":";
        text += dice.Below(2) ? u"true" : u"false";
        text += u'}';
    }
    return text + u"]";
}

// Arrays nested `depth` deep, three to a level, around small objects.
void Nested(std::string& text, int depth, Dice& dice) {
    if (depth == 0) {
        text += "{\"x\":" + std::to_string(dice.Below(1000)) + ",\"ok\":" + (dice.Below(2) ? "true" : "false") +
                ",\"tag\":\"n" + std::to_string(dice.Below(100)) + "\",\"none\":null}";
        return;
    }
    text += '[';
    for (int i = 0; i < 3; ++i) {
        if (i) text += ',';
        Nested(text, depth - 1, dice);
    }
    text += ']';
}

std::string NestedArrays() {
    Dice dice;
    std::string text;
    Nested(text, 10, dice);
    return text;
}

// Objects of 2,000 members each, keys in no order: numbers, short strings, truth values.
std::string WideObjects() {
    Dice dice;
    std::string text = "[";
    for (int object = 0; object < 16; ++object) {
        text += object ? ",{" : "{";
        for (int member = 0; member < 2000; ++member) {
            if (member) text += ',';
            text += "\"field_" + std::to_string(dice.Below(1000000)) + "\":";
            switch (dice.Below(3)) {
            case 0: text += std::to_string(dice.Below(100000)); break;
            case 1: text += "\"v" + std::to_string(dice.Below(1000)) + "\""; break;
            default: text += dice.Below(2) ? "true" : "false"; break;
            }
        }
        text += '}';
    }
    return text + "]";
}

// Rows of ten integers of nine and ten digits, both signs, within 32 bits.
std::string BigIntegers(int count) {
    Dice dice;
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        text += i == 0 ? "[" : i % 10 == 0 ? "],[" : ",";
        const int64_t magnitude = 100000000 + static_cast<int64_t>(dice.Next()) * 2047483647 / (1u << 24);
        text += std::to_string(dice.Below(2) ? -magnitude : magnitude);
    }
    return text + "]]";
}

// ---- pieces of the documents of the kinds that services hand out

// A JSON string of `units`: quote and backslash escaped, the rest as it is.
std::u16string Quoted(std::u16string_view units) {
    std::u16string text = u"\"";
    for (const char16_t unit : units) {
        if (unit == u'"' || unit == u'\\') text += u'\\';
        text += unit;
    }
    return text + u'"';
}

std::u16string Ascii(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
std::u16string Number(int64_t number) { return Ascii(std::to_string(number)); }
std::u16string Truth(bool flag) { return flag ? u"true" : u"false"; }
const std::u16string Null = u"null";

// Members as key and JSON text, in the order given.
using MemberTexts = std::vector<std::pair<std::u16string_view, std::u16string>>;

std::u16string Object(const MemberTexts& members) {
    std::u16string text = u"{";
    for (const auto& [key, value] : members) {
        if (text.size() > 1) text += u',';
        text += Quoted(key) + u':' + value;
    }
    return text + u'}';
}

std::u16string Array(const std::vector<std::u16string>& elements) {
    std::u16string text = u"[";
    for (const std::u16string& element : elements) {
        if (text.size() > 1) text += u',';
        text += element;
    }
    return text + u']';
}

template <size_t Count>
std::u16string_view Pick(Dice& dice, const char16_t* const (&words)[Count]) {
    return words[dice.Below(Count)];
}

// `count` letters and digits, as in the short names of links and pictures.
std::u16string Token(Dice& dice, int count) {
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::u16string token;
    for (int i = 0; i < count; ++i) token += static_cast<char16_t>(Letters[dice.Below(sizeof Letters - 1)]);
    return token;
}

// Ids of 18 digits, as services number posts, and of 10 for accounts: beyond 32 bits.
int64_t PostId(Dice& dice) { return 500000000000000000 + static_cast<int64_t>(dice.Next()) * 1000003; }
int64_t AccountId(Dice& dice) { return 1000000000 + static_cast<int64_t>(dice.Next()) * 131; }

const char16_t* const JapaneseWords[] = {
    u"今日は", u"東京", u"天気", u"ありがとう", u"写真", u"おはよう", u"猫", u"ラーメン", u"新しい", u"動画",
    u"公開", u"ニュース", u"【拡散希望】", u"駅", u"桜", u"月曜日", u"友達", u"です", u"ました", u"楽しみ",
    u"、", u"。", u"！", u"について", u"大阪", u"音楽", u"ゲーム", u"アニメ", u"イベント", u"開催"};

std::u16string Japanese(Dice& dice, int words) {
    std::u16string text;
    for (int i = 0; i < words; ++i) text += Pick(dice, JapaneseWords);
    return text;
}

std::u16string ShortLink(Dice& dice) { return u"http://t.example.jp/" + Token(dice, 10); }

// A link as services list it under "urls": its short form, where it leads, how it is
// shown, and where it stands in the text.
std::u16string LinkEntity(Dice& dice, std::u16string shortLink) {
    const std::u16string path = u"news/" + Number(dice.Below(100000)) + u"/" + Token(dice, 8);
    const int start = static_cast<int>(dice.Below(100));
    return Object({{u"url", Quoted(shortLink)},
                   {u"expanded_url", Quoted(u"http://www.example.jp/" + path)},
                   {u"display_url", Quoted(u"example.jp/" + path)},
                   {u"indices", Array({Number(start), Number(start + 22)})}});
}

std::u16string Account(Dice& dice) {
    const int64_t id = AccountId(dice);
    const std::u16string name = Token(dice, 6 + static_cast<int>(dice.Below(8)));
    const std::u16string image = Number(dice.Below(1000000000)) + u"/" + Token(dice, 12);
    const bool hasUrl = dice.Below(3) == 0;
    const std::u16string link = ShortLink(dice);
    const std::u16string colour = Ascii(std::to_string(100000 + dice.Below(900000)));
    return Object({
        {u"id", Number(id)},
        {u"id_str", Quoted(Number(id))},
        {u"name", Quoted(Japanese(dice, 2))},
        {u"screen_name", Quoted(name)},
        {u"location", Quoted(Japanese(dice, 1))},
        {u"description", Quoted(Japanese(dice, 8 + static_cast<int>(dice.Below(20))))},
        {u"url", hasUrl ? Quoted(link) : Null},
        {u"entities",
         Object({{u"url", Object({{u"urls", hasUrl ? Array({LinkEntity(dice, link)}) : Array({})}})},
                 {u"description", Object({{u"urls", Array({})}})}})},
        {u"protected", Truth(false)},
        {u"followers_count", Number(dice.Below(5000))},
        {u"friends_count", Number(dice.Below(3000))},
        {u"listed_count", Number(dice.Below(100))},
        {u"created_at", Quoted(u"Sun Aug 31 00:29:15 +0000 2014")},
        {u"favourites_count", Number(dice.Below(20000))},
        {u"utc_offset", dice.Below(2) ? Number(32400) : Null},
        {u"time_zone", dice.Below(2) ? Quoted(u"Tokyo") : Null},
        {u"geo_enabled", Truth(dice.Below(4) == 0)},
        {u"verified", Truth(false)},
        {u"statuses_count", Number(dice.Below(100000))},
        {u"lang", Quoted(u"ja")},
        {u"contributors_enabled", Truth(false)},
        {u"is_translator", Truth(false)},
        {u"is_translation_enabled", Truth(false)},
        {u"profile_background_color", Quoted(colour)},
        {u"profile_background_image_url", Quoted(u"http://abs.example.jp/images/themes/theme1/bg.png")},
        {u"profile_background_image_url_https", Quoted(u"https://abs.example.jp/images/themes/theme1/bg.png")},
        {u"profile_background_tile", Truth(false)},
        {u"profile_image_url", Quoted(u"http://pbs.example.jp/profile_images/" + image + u"_normal.jpeg")},
        {u"profile_image_url_https", Quoted(u"https://pbs.example.jp/profile_images/" + image + u"_normal.jpeg")},
        {u"profile_banner_url", Quoted(u"https://pbs.example.jp/profile_banners/" + Number(id) + u"/1409494700")},
        {u"profile_link_color", Quoted(u"0084B4")},
        {u"profile_sidebar_border_color", Quoted(u"C0DEED")},
        {u"profile_sidebar_fill_color", Quoted(u"DDEEF6")},
        {u"profile_text_color", Quoted(u"333333")},
        {u"profile_use_background_image", Truth(true)},
        {u"default_profile", Truth(dice.Below(2) == 0)},
        {u"default_profile_image", Truth(false)},
        {u"following", Truth(false)},
        {u"follow_request_sent", Truth(false)},
        {u"notifications", Truth(false)},
    });
}

// One post: its text in Japanese with a link, the program that posted it (a link in
// markup), its author, the names, tags and links it holds; now and then the post it
// shares, in full.
std::u16string Post(Dice& dice, bool mayShare) {
    const int64_t id = PostId(dice);
    const std::u16string link = ShortLink(dice);
    const bool shares = mayShare && dice.Below(3) == 0;
    const std::u16string shared = shares ? Post(dice, false) : std::u16string();
    const int64_t mentioned = AccountId(dice);
    const std::u16string mentionedName = Token(dice, 8);
    const bool reply = dice.Below(4) == 0;
    MemberTexts members = {
        {u"metadata", Object({{u"result_type", Quoted(u"recent")}, {u"iso_language_code", Quoted(u"ja")}})},
        {u"created_at", Quoted(u"Sun Aug 31 00:29:15 +0000 2014")},
        {u"id", Number(id)},
        {u"id_str", Quoted(Number(id))},
        {u"text", Quoted(u"@" + mentionedName + u" " + Japanese(dice, 5 + static_cast<int>(dice.Below(15))) + u" " + link)},
        {u"source", Quoted(u"<a href=\"http://app.example.jp/" + Token(dice, 6) + u"\" rel=\"nofollow\">" +
                           Japanese(dice, 1) + u"</a>")},
        {u"truncated", Truth(false)},
        {u"in_reply_to_status_id", reply ? Number(PostId(dice)) : Null},
        {u"in_reply_to_status_id_str", reply ? Quoted(Number(PostId(dice))) : Null},
        {u"in_reply_to_user_id", reply ? Number(mentioned) : Null},
        {u"in_reply_to_user_id_str", reply ? Quoted(Number(mentioned)) : Null},
        {u"in_reply_to_screen_name", reply ? Quoted(mentionedName) : Null},
        {u"user", Account(dice)},
        {u"geo", Null},
        {u"coordinates", Null},
        {u"place", Null},
        {u"contributors", Null},
    };
    if (shares) members.emplace_back(u"retweeted_status", shared);
    members.insert(members.end(), {
        {u"retweet_count", Number(dice.Below(1000))},
        {u"favorite_count", Number(dice.Below(1000))},
        {u"entities",
         Object({{u"hashtags", dice.Below(3) ? Array({}) : Array({Object({{u"text", Quoted(Japanese(dice, 1))},
                                                                            {u"indices", Array({u"3", u"9"})}})})},
                 {u"symbols", Array({})},
                 {u"urls", Array({LinkEntity(dice, link)})},
                 {u"user_mentions", Array({Object({{u"screen_name", Quoted(mentionedName)},
                                                   {u"name", Quoted(Japanese(dice, 2))},
                                                   {u"id", Number(mentioned)},
                                                   {u"id_str", Quoted(Number(mentioned))},
                                                   {u"indices", Array({u"0", u"9"})}})})}})},
        {u"favorited", Truth(false)},
        {u"retweeted", Truth(false)},
        {u"possibly_sensitive", dice.Below(2) ? Truth(false) : Null},
        {u"lang", Quoted(u"ja")},
    });
    return Object(members);
}

// `compact` as some services send their answers: in ASCII, with every slash escaped
// and every other unit from U+0080 up as \uXXXX, and laid out with each member and
// element on a line of its own, indented by two spaces a level ("{}" and "[]" stay).
// Both matter: the layout, and escapes in nearly every string, made the difference
// between the two libraries on such a document what it is.
std::u16string ServiceLayout(std::u16string_view compact) {
    static constexpr char16_t Hex[] = u"0123456789abcdef";
    std::u16string text;
    size_t depth = 0;
    bool inString = false;
    const auto newLine = [&] {
        text += u'\n';
        text.append(2 * depth, u' ');
    };
    for (size_t i = 0; i < compact.size(); ++i) {
        const char16_t unit = compact[i];
        if (inString) {
            if (unit == u'\\') {
                (text += unit) += compact[++i];
            } else if (unit == u'/') {
                text += u"\\/";
            } else if (unit >= 0x80) {
                const char16_t escape[] = {u'\\', u'u', Hex[unit >> 12], Hex[(unit >> 8) & 0xF],
                                           Hex[(unit >> 4) & 0xF], Hex[unit & 0xF]};
                text.append(escape, 6);
            } else {
                text += unit;
                inString = unit != u'"';
            }
            continue;
        }
        const bool opens = unit == u'{' || unit == u'[';
        if (opens && i + 1 < compact.size() && (compact[i + 1] == u'}' || compact[i + 1] == u']')) {
            (text += unit) += compact[++i];
            continue;
        }
        if (unit == u'}' || unit == u']') {
            --depth;
            newLine();
        }
        text += unit;
        if (opens) {
            ++depth;
            newLine();
        } else if (unit == u',') {
            newLine();
        } else if (unit == u':') {
            text += u' ';
        } else if (unit == u'"') {
            inString = true;
        }
    }
    return text;
}

// A page of a social timeline of about `size` units: posts, and how to get the next page.
std::u16string Timeline(size_t size) {
    Dice dice;
    std::u16string posts = u"[";
    for (size_t used = 0; used < size;) {
        if (posts.size() > 1) posts += u',';
        const std::u16string post = Post(dice, true);
        const std::u16string laidOut = ServiceLayout(post);  // two levels further in on the page
        used += laidOut.size() + 4 * static_cast<size_t>(std::count(laidOut.begin(), laidOut.end(), u'\n'));
        posts += post;
    }
    posts += u']';
    const std::u16string more = u"?max_id=" + Number(PostId(dice)) + u"&q=" + Japanese(dice, 1) + u"&count=100";
    const std::u16string next = u"?max_id=" + Number(PostId(dice)) + u"&q=" + Japanese(dice, 1) + u"&count=100";
    const std::u16string page = Object({
        {u"statuses", posts},
        {u"search_metadata", Object({{u"completed_in", Number(87)},
                                     {u"max_id", Number(PostId(dice))},
                                     {u"next_results", Quoted(next)},
                                     {u"query", Quoted(Japanese(dice, 1))},
                                     {u"count", Number(100)},
                                     {u"since_id", Number(0)}})},
    });
    return ServiceLayout(page);
}

const char16_t* const FrenchWords[] = {u"Orchestre", u"Philharmonique", u"Récital", u"Quatuor", u"Symphonie", u"Opéra",
                                       u"Création", u"Théâtre", u"Ballet", u"Chœur", u"Soirée", u"Festival",
                                       u"de", u"la", u"Nuit", u"Été", u"Musique", u"Sacrée"};

std::u16string Title(Dice& dice, int words) {
    std::u16string text;
    for (int i = 0; i < words; ++i) (text += i ? u" " : u"") += Pick(dice, FrenchWords);
    return text;
}

// Names by id, the ids as the members' keys.
std::u16string NamesById(Dice& dice, const std::vector<int64_t>& ids) {
    MemberTexts members;
    std::vector<std::u16string> keys;
    keys.reserve(ids.size());
    for (const int64_t id : ids) keys.push_back(Number(id));
    for (const std::u16string& key : keys) members.emplace_back(key, Quoted(Title(dice, 1 + static_cast<int>(dice.Below(3)))));
    return Object(members);
}

std::vector<int64_t> Ids(Dice& dice, int64_t base, int count) {
    std::vector<int64_t> ids;
    for (int i = 0; i < count; ++i) ids.push_back(base + dice.Below(100000000));
    return ids;
}

std::vector<std::u16string> Numbers(Dice& dice, const std::vector<int64_t>& from, int count) {
    std::vector<std::u16string> numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(Number(from[dice.Below(static_cast<uint32_t>(from.size()))]));
    return numbers;
}

// A catalogue of events of about `size` units: tables of names keyed by numeric ids,
// events keyed by their ids, and performances, each with its prices and its seat
// categories down to their areas and blocks; ids of nine digits, and times in
// milliseconds beyond 32 bits.
std::u16string Catalogue(size_t size) {
    Dice dice;
    const std::vector<int64_t> areas = Ids(dice, 205700000, 60);
    const std::vector<int64_t> audiences = Ids(dice, 337100000, 8);
    const std::vector<int64_t> seats = Ids(dice, 338900000, 80);
    const std::vector<int64_t> subTopics = Ids(dice, 337180000, 40);
    const std::vector<int64_t> topics = Ids(dice, 107880000, 30);
    const std::vector<int64_t> blocks = Ids(dice, 340000000, 500);
    std::vector<std::pair<int64_t, std::u16string>> events;
    std::vector<std::u16string> performances;
    size_t used = 0;
    while (used < size) {
        const int64_t event = 138580000 + dice.Below(100000000);
        const std::u16string eventText = Object({
            {u"description", Null},
            {u"id", Number(event)},
            {u"logo", dice.Below(2) ? Null : Quoted(u"/images/UE0AAAAACEKo6QAAAAZDSVRN")},
            {u"name", Quoted(Title(dice, 2 + static_cast<int>(dice.Below(4))))},
            {u"subTopicIds", Array(Numbers(dice, subTopics, 1 + static_cast<int>(dice.Below(4))))},
            {u"subjectCode", Null},
            {u"subtitle", Null},
            {u"topicIds", Array(Numbers(dice, topics, 1 + static_cast<int>(dice.Below(3))))},
        });
        used += eventText.size();
        events.emplace_back(event, eventText);
        for (uint32_t p = 0, n = 1 + dice.Below(4); p < n; ++p) {
            std::vector<std::u16string> prices;
            std::vector<std::u16string> categories;
            for (uint32_t c = 0, k = 2 + dice.Below(6); c < k; ++c) {
                const std::u16string seat = Number(seats[dice.Below(static_cast<uint32_t>(seats.size()))]);
                prices.push_back(Object({{u"amount", Number(10000 + 250 * dice.Below(400))},
                                         {u"audienceSubCategoryId", Number(audiences[dice.Below(8)])},
                                         {u"seatCategoryId", seat}}));
                std::vector<std::u16string> areaList;
                for (uint32_t a = 0, m = 1 + dice.Below(8); a < m; ++a)
                    areaList.push_back(Object({{u"areaId", Number(areas[dice.Below(60)])}, {u"blockIds", Array(Numbers(dice, blocks, static_cast<int>(dice.Below(40))))}}));
                categories.push_back(Object({{u"areas", Array(areaList)}, {u"seatCategoryId", seat}}));
            }
            const std::u16string performance = Object({
                {u"eventId", Number(event)},
                {u"id", Number(339880000 + dice.Below(100000000))},
                {u"logo", Null},
                {u"name", Null},
                {u"prices", Array(prices)},
                {u"seatCategories", Array(categories)},
                {u"seatMapImage", Null},
                {u"start", Number(1372701600000 + 3600000 * static_cast<int64_t>(dice.Below(10000)))},
                {u"venueCode", Quoted(u"PLEYEL_PLEYEL")},
            });
            used += performance.size();
            performances.push_back(performance);
        }
    }
    std::vector<std::u16string> eventKeys;
    for (const auto& event : events) eventKeys.push_back(Number(event.first));
    MemberTexts eventMembers;
    for (size_t i = 0; i < events.size(); ++i) eventMembers.emplace_back(eventKeys[i], events[i].second);
    // Each topic with its subtopics: the long arrays of integers.
    std::vector<std::u16string> topicKeys;
    for (const int64_t topic : topics) topicKeys.push_back(Number(topic));
    MemberTexts topicSubTopics;
    for (const std::u16string& key : topicKeys)
        topicSubTopics.emplace_back(key, Array(Numbers(dice, subTopics, 20 + static_cast<int>(dice.Below(200)))));
    return Object({
        {u"areaNames", NamesById(dice, areas)},
        {u"audienceSubCategoryNames", NamesById(dice, audiences)},
        {u"blockNames", Object({})},
        {u"events", Object(eventMembers)},
        {u"performances", Array(performances)},
        {u"seatCategoryNames", NamesById(dice, seats)},
        {u"subTopicNames", NamesById(dice, subTopics)},
        {u"subjectNames", Object({})},
        {u"topicNames", NamesById(dice, topics)},
        {u"topicSubTopics", Object(topicSubTopics)},
        {u"venueNames", Object({{u"PLEYEL_PLEYEL", Quoted(u"Salle Pleyel")}})},
    });
}

// ---- records as programs write them

// An array of records of about `size` characters, each of eleven members in the order a
// program declares them, not in key order: an id, a name, an address, a flag, a score,
// a town, a note, tags, a position, a postal address (an object of four) and flags.
std::string UnsortedRecords(size_t size) {
    static const char* const Towns[] = {"Lyon", "Porto", "Graz", "Turku", "Gent", "Brno", "Cork", "Bergen"};
    static const char* const Tags[] = {"new", "gold", "trial", "staff", "late", "vip"};
    Dice dice;
    std::string text = "[";
    for (int i = 0; text.size() < size; ++i) {
        // Drawn one by one: the order in which a call's arguments are evaluated is the
        // compiler's, and every build must make the same document.
        uint32_t draw[11];
        for (uint32_t& d : draw) d = dice.Next();
        const char* town = Towns[draw[0] % 8];
        char record[512];
        std::snprintf(record, sizeof record,
                      "%s{\"id\":%d,\"name\":\"Member %06d\",\"email\":\"member%06d@example.org\","
                      "\"active\":%s,\"score\":%u,\"city\":\"%s\",\"note\":\"renewed in %u\","
                      "\"tags\":[\"%s\",\"%s\"],\"pos\":[%u,%u],"
                      "\"address\":{\"street\":\"%u Long Road\",\"zip\":\"%05u\",\"town\":\"%s\",\"country\":\"EU\"},"
                      "\"flags\":%u}",
                      i ? "," : "", i, i, i, draw[1] % 2 ? "true" : "false", draw[2] % 100000, town,
                      2000 + draw[3] % 26, Tags[draw[4] % 6], Tags[draw[5] % 6], draw[6] % 4000, draw[7] % 4000,
                      1 + draw[8] % 300, draw[9] % 100000, town, draw[10] % 256);
        text += record;
    }
    return text + "]";
}

struct Sample {
    std::string name;
    std::string utf8;
    std::u16string utf16;  // the same text
    long values;           // in the parsed document
    size_t floor;          // the bytes its value model's fields require (ModelFloor)
};

// ---- the value model's memory floor

/* The bytes that a document's value model requires, whatever the library keeps
   besides: each value's fields (the vtable, parent, target, type and position, and
   its payload: a flag or number, a text's units and count, an array's storage, count,
   capacity and growth step, an object's members and their count), each array slot up
   to the capacity that growing by five gives, and each member entry's value and key
   (its units and count). Every field at its own size, each value and entry rounded up
   to a pointer's alignment only, as the smallest separate allocation holds it. */
size_t Aligned(size_t bytes) { return (bytes + alignof(void*) - 1) / alignof(void*) * alignof(void*); }

size_t ModelFloor(const TarnJson::Value& value) {
    constexpr size_t Pointer = sizeof(void*);
    constexpr size_t Word = sizeof(int32_t);
    const size_t fields = 4 * Pointer + Word;  // vtable, parent, target, position; type
    switch (value.Type()) {
    case TarnJson::TypeBool:
    case TarnJson::TypeLong: return Aligned(fields + Word);
    case TarnJson::TypeString: {
        const size_t units = static_cast<const TarnJson::ValueString&>(value).text.size();
        return Aligned(fields + Pointer + Word + units * sizeof(char16_t));
    }
    case TarnJson::TypeArray: {
        const auto& array = static_cast<const TarnJson::ValueArray&>(value);
        const auto step = static_cast<size_t>(TarnJson::ValueArray::GrowthStep);
        size_t bytes = Aligned(fields + Pointer + 3 * Word) + (array.Count() + step - 1) / step * step * Pointer;
        for (int32_t i = 0; i < array.Count(); ++i) bytes += ModelFloor(array.At(i));
        return bytes;
    }
    case TarnJson::TypeObject: {
        size_t bytes = Aligned(fields + Pointer + Word);
        for (const auto& member : static_cast<const TarnJson::ValueObject&>(value).Entries())
            bytes += Aligned(Pointer + Word + member.Key().size() * sizeof(char16_t)) + ModelFloor(*member.value);
        return bytes;
    }
    default: return Aligned(fields);
    }
}

long CountValues(const TarnJson::Value& value) {
    long count = 1;
    if (value.Type() == TarnJson::TypeArray) {
        const auto& array = static_cast<const TarnJson::ValueArray&>(value);
        for (int32_t i = 0; i < array.Count(); ++i) count += CountValues(array.At(i));
    } else if (value.Type() == TarnJson::TypeObject) {
        for (const auto& member : static_cast<const TarnJson::ValueObject&>(value).Entries())
            count += CountValues(*member.value);
    }
    return count;
}

// UTF-8 for nlohmann::json, which reads nothing else.
std::string Utf8(const std::u16string& text) {
    std::string utf8;
    mirel::ForEachUtf8(text.data(), text.size(), [&utf8](const mirel::Utf8Char& c) {
        utf8.append(c.bytes, c.count);
        return true;
    });
    return utf8;
}

Sample MakeSample(std::string name, std::u16string utf16) {
    TarnJson::Document document;
    if (!document.Parse(utf16.c_str())) {
        std::fprintf(stderr, "TarnJson did not parse the generated %s\n", name.c_str());
        std::exit(1);
    }
    const long values = CountValues(*document.Target());
    const size_t floor = ModelFloor(*document.Target());
    std::string utf8 = Utf8(utf16);
#if defined(TARNJSON_BENCH_SIMDJSON)
    utf8.reserve(utf8.size() + simdjson::SIMDJSON_PADDING);  // the units simdjson may read past the end
#endif
    return Sample{std::move(name), std::move(utf8), std::move(utf16), values, floor};
}

Sample MakeSample(std::string name, const std::string& ascii) {
    return MakeSample(std::move(name), std::u16string(ascii.begin(), ascii.end()));
}

// ---- one library's parse and write

[[noreturn]] void Die(const char* library, const std::string& sample) {
    std::fprintf(stderr, "%s did not parse %s\n", library, sample.c_str());
    std::exit(1);
}

struct Library {
    const char* name;
    std::function<void(const Sample&)> parse;
    std::function<std::function<void()>(const Sample&)> writer;  // parses once, then writes
};

// What the bodies produced, stored where the compiler must keep every store, so that
// it cannot drop the work that made it.
volatile size_t produced = 0;

void Keep(size_t size) { produced = produced + size; }

const Library Libraries[] = {
    {"TarnJson",
     [](const Sample& sample) {
         TarnJson::Document document;
         if (!document.Parse(sample.utf16.c_str())) Die("TarnJson", sample.name);
     },
     [](const Sample& sample) -> std::function<void()> {
         auto document = std::make_shared<TarnJson::Document>();
         if (!document->Parse(sample.utf16.c_str())) Die("TarnJson", sample.name);
         return [document] {
             const TarnJson::Text text = document->ToText();
             Keep(text.size());
         };
     }},
    {"RapidJSON",
     [](const Sample& sample) {
         RapidDocument document;
         if (document.Parse(sample.utf16.c_str()).HasParseError()) Die("RapidJSON", sample.name);
     },
     [](const Sample& sample) -> std::function<void()> {
         auto document = std::make_shared<RapidDocument>();
         if (document->Parse(sample.utf16.c_str()).HasParseError()) Die("RapidJSON", sample.name);
         return [document] {
             rapidjson::GenericStringBuffer<Utf16> buffer;
             rapidjson::Writer<rapidjson::GenericStringBuffer<Utf16>, Utf16, Utf16> writer(buffer);
             document->Accept(writer);
             Keep(buffer.GetSize());
         };
     }},
    {"nlohmann",
     [](const Sample& sample) {
         const nlohmann::json document = nlohmann::json::parse(sample.utf8, nullptr, false);
         if (document.is_discarded()) Die("nlohmann::json", sample.name);
     },
     [](const Sample& sample) -> std::function<void()> {
         auto document = std::make_shared<nlohmann::json>(nlohmann::json::parse(sample.utf8));
         return [document] {
             const std::string text = document->dump();
             Keep(text.size());
         };
     }},
#if defined(TARNJSON_BENCH_SIMDJSON)
    // Its text padded as simdjson asks (MakeSample), so that it is not copied. A parser
    // of its own for each parse, as each of the others builds its document afresh: one
    // kept for every parse holds its buffers for good, and the allocator then hands the
    // others' freed memory back to the system at every parse (TarnJson's integers_1M
    // took three times as long). The buffers cost it nothing on the timeline and the
    // catalogue; they make its 8 MB records take 28 times its 1 MB.
    {"simdjson",
     [](const Sample& sample) {
         simdjson::dom::parser parser;
         if (parser.parse(sample.utf8.data(), sample.utf8.size(), false).error()) Die("simdjson", sample.name);
     },
     [](const Sample& sample) -> std::function<void()> {
         struct Parsed {
             simdjson::dom::parser parser;
             simdjson::dom::element root;
         };
         auto document = std::make_shared<Parsed>();
         if (document->parser.parse(sample.utf8.data(), sample.utf8.size(), false).get(document->root))
             Die("simdjson", sample.name);
         return [document] {
             const std::string text = simdjson::minify(document->root);
             Keep(text.size());
         };
     }},
#endif
};
constexpr size_t LibraryCount = sizeof Libraries / sizeof Libraries[0];

// ---- rounds

using Clock = std::chrono::steady_clock;

// One operation on one document with each library: its timed body and its per-round times.
struct Case {
    std::string operation;
    const Sample* sample;
    std::function<void()> bodies[LibraryCount];
    int repeats[LibraryCount] = {};  // per turn, set by the first round
    std::vector<double> seconds[LibraryCount];
};

// One untimed run first: the library before in the round leaves its freed blocks in the
// heap, and whoever asks the allocator for a large block next pays for tidying them up.
double Turn(const std::function<void()>& body, int repeats, bool warm) {
    if (warm) body();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < repeats; ++i) body();
    return std::chrono::duration<double>(Clock::now() - start).count() / repeats;
}

// The first round finds how often each body runs per turn (a turn of at least 50 ms).
void Calibrate(Case& c) {
    for (size_t library = 0; library < LibraryCount; ++library) {
        if (!c.bodies[library]) continue;
        const double once = Turn(c.bodies[library], 1, true);
        c.repeats[library] = std::max(1, static_cast<int>(0.05 / std::max(once, 1e-9)));
    }
}

double Median(std::vector<double> times) {
    if (times.empty()) return 0;
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

double Seconds(const Case& c, size_t library) { return Median(c.seconds[library]); }

const Case* Find(const std::vector<Case>& cases, const std::string& operation, const std::string& sample) {
    for (const Case& c : cases)
        if (c.operation == operation && c.sample->name == sample) return &c;
    return nullptr;
}

// TarnJson over another library, or over itself on another document; 0 when not run.
// The median of the ratios of the two turns in each round, so that a machine that is
// busier in some rounds than in others moves both sides of a ratio alike.
double Ratio(const Case* mine, size_t myLibrary, const Case* theirs, size_t theirLibrary) {
    if (!mine || !theirs) return 0;
    const std::vector<double>& dividends = mine->seconds[myLibrary];
    const std::vector<double>& divisors = theirs->seconds[theirLibrary];
    std::vector<double> ratios;
    for (size_t round = 0; round < dividends.size() && round < divisors.size(); ++round)
        if (divisors[round] > 0) ratios.push_back(dividends[round] / divisors[round]);
    return Median(ratios);
}

std::string Shown(double ratio) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    return ratio > 0 ? text : "n/a";
}

void Check(bool smoke, const char* what, double ratio, double limit) {
    const char* verdict = smoke || ratio <= 0 ? "" : ratio <= limit ? "met" : "MISSED";
    std::printf("  %-48s %6s  (target at most %.1f) %s\n", what, Shown(ratio).c_str(), limit, verdict);
}

// ---- one process per turn (--processes)

// This program's own file, to start it again.
std::string ThisProgram(const char* argv0) {
#if defined(_WIN32)
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) return std::string(path, length);
#endif
    return argv0;
}

// What a process started for one turn prints: the seconds per run.
constexpr char TurnLine[] = "turn %lg\n";

// The seconds per run of one turn, timed by a process of its own: this program again,
// with --turn=OPERATION/DOCUMENT/LIBRARY,REPEATS. Ends this one when it gives no time.
double TurnInProcess(const std::string& program, const Case& c, size_t library, int repeats) {
    const std::string quoted = program.find(' ') == std::string::npos ? program : '"' + program + '"';
    const std::string command = quoted + " --turn=" + c.operation + '/' + c.sample->name + '/' +
                                Libraries[library].name + ',' + std::to_string(repeats);
#if defined(_WIN32)
    FILE* output = _popen(command.c_str(), "r");
#else
    FILE* output = popen(command.c_str(), "r");
#endif
    double seconds = -1;
    if (output) {
        char line[128];
        while (std::fgets(line, sizeof line, output))
            if (std::sscanf(line, TurnLine, &seconds) == 1) break;
#if defined(_WIN32)
        _pclose(output);
#else
        pclose(output);
#endif
    }
    if (seconds < 0) {
        std::fprintf(stderr, "no time from %s\n", command.c_str());
        std::exit(1);
    }
    return seconds;
}

// ---- memory

struct Memory {
    double peak = 0;  // bytes per value while parsing and holding the document
    double held = 0;  // bytes per value held once the parse is done
};

Memory MemoryPerValue(const Library& library, const Sample& sample) {
    heap.peak = heap.live;
    const size_t before = heap.live;
    const std::function<void()> writer = library.writer(sample);  // holds the parsed document
    const auto values = static_cast<double>(sample.values);
    return Memory{static_cast<double>(heap.peak - before) / values, static_cast<double>(heap.live - before) / values};
}

// ---- report

// TarnJson's heap held after the parse over the model's floor (ModelFloor).
void PrintFloors(const std::vector<Sample>& samples) {
    std::printf("\nTarnJson's heap held after the parse over the value model's floor (bytes per value)\n");
    std::printf("  %-14s %8s %8s %8s\n", "document", "floor", "held", "ratio");
    for (const Sample& sample : samples) {
        if (sample.name == "record") continue;
        const Memory memory = MemoryPerValue(Libraries[0], sample);
        const double floor = static_cast<double>(sample.floor) / static_cast<double>(sample.values);
        const double ratio = memory.held / floor;
        std::printf("  %-14s %8.1f %8.1f %8.2f%s\n", sample.name.c_str(), floor, memory.held, ratio,
                    ratio <= 1.15 ? "" : "  above 1.15");
    }
}


void PrintReport(const std::vector<Case>& cases, const std::vector<Sample>& samples, bool smoke, bool onlyCase) {
    std::printf("\nMedian time per operation (us) and TarnJson's time over the others' (median of the rounds' ratios)\n");
    std::printf("  %-8s %-14s", "", "document");
    for (const Library& library : Libraries) std::printf(" %10s", library.name);
    std::printf(" %11s %10s", "/RapidJSON", "/nlohmann");
    for (size_t library = 3; library < LibraryCount; ++library) std::printf(" %10s", ('/' + std::string(Libraries[library].name)).c_str());
    std::printf("\n");
    for (const Case& c : cases) {
        std::printf("  %-8s %-14s", c.operation.c_str(), c.sample->name.c_str());
        for (size_t library = 0; library < LibraryCount; ++library) std::printf(" %10.2f", 1e6 * Seconds(c, library));
        const double ratio = Ratio(&c, 0, &c, 1);
        std::printf(" %11s %10s", Shown(ratio).c_str(), Shown(Ratio(&c, 0, &c, 2)).c_str());
        for (size_t library = 3; library < LibraryCount; ++library) std::printf(" %10s", Shown(Ratio(&c, 0, &c, library)).c_str());
        std::printf("%s\n", smoke || ratio <= 1.0 ? "" : "  above 1.0");
    }

    std::printf("\nTargets%s\n", smoke ? " (smoke run: one turn each, no measurement)" : "");
    const Case* parse1 = Find(cases, "Parse", "records_1MB");
    const Case* write1 = Find(cases, "ToText", "records_1MB");
    Check(smoke, "Parse records_1MB, TarnJson / RapidJSON", Ratio(parse1, 0, parse1, 1), 1.0);
    Check(smoke, "ToText records_1MB, TarnJson / RapidJSON", Ratio(write1, 0, write1, 1), 1.0);
    if (smoke) return;
    // The scaling figures; with --only, those of the cases that ran.
    const Case* parse8 = Find(cases, "Parse", "records_8MB");
    const Case* write8 = Find(cases, "ToText", "records_8MB");
    const Case* ints125k = Find(cases, "Parse", "integers_125k");
    const Case* ints1M = Find(cases, "Parse", "integers_1M");
    const auto scaling = [onlyCase](const char* what, double ratio) {
        if (!onlyCase || ratio > 0) Check(false, what, ratio, 9.0);
    };
    scaling("Parse records_8MB / records_1MB (TarnJson)", Ratio(parse8, 0, parse1, 0));
    scaling("ToText records_8MB / records_1MB (TarnJson)", Ratio(write8, 0, write1, 0));
    const Case* parseUnsorted1 = Find(cases, "Parse", "unsorted_1MB");
    const Case* parseUnsorted8 = Find(cases, "Parse", "unsorted_8MB");
    const Case* writeUnsorted1 = Find(cases, "ToText", "unsorted_1MB");
    const Case* writeUnsorted8 = Find(cases, "ToText", "unsorted_8MB");
    scaling("Parse unsorted_8MB / unsorted_1MB (TarnJson)", Ratio(parseUnsorted8, 0, parseUnsorted1, 0));
    scaling("ToText unsorted_8MB / unsorted_1MB (TarnJson)", Ratio(writeUnsorted8, 0, writeUnsorted1, 0));
    scaling("Parse integers_1M / integers_125k (TarnJson)", Ratio(ints1M, 0, ints125k, 0));
    for (size_t library = 1; library < LibraryCount; ++library) {
        const double three[] = {Ratio(parse8, library, parse1, library), Ratio(write8, library, write1, library),
                                Ratio(ints1M, library, ints125k, library)};
        if (onlyCase && three[0] + three[1] + three[2] <= 0) continue;
        std::printf("  the same three for %s: %s, %s and %s\n", Libraries[library].name, Shown(three[0]).c_str(),
                    Shown(three[1]).c_str(), Shown(three[2]).c_str());
    }
    if (onlyCase) return;

    std::printf("\nHeap per value (bytes): the peak while parsing and holding the document / what it holds after\n");
    std::printf("  %-14s %8s", "document", "values");
    for (const Library& library : Libraries) std::printf(" %17s", library.name);
    std::printf("\n");
    for (const Sample& sample : samples) {
        if (sample.name == "record") continue;
        std::printf("  %-14s %8ld", sample.name.c_str(), sample.values);
        Memory memory[LibraryCount];
        for (size_t library = 0; library < LibraryCount; ++library) {
            memory[library] = MemoryPerValue(Libraries[library], sample);
            std::printf("  %7.1f / %7.1f", memory[library].peak, memory[library].held);
        }
        std::printf("%s\n", memory[0].peak <= memory[1].peak ? "" : "  peak above RapidJSON's");
    }
    PrintFloors(samples);
}

// Whether a document's name in --only names `name`: the name itself, or with a final *
// any name that begins with what comes before it.
bool Names(const std::string& pattern, const std::string& name) {
    if (!pattern.empty() && pattern.back() == '*') return name.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return name == pattern;
}

}  // namespace

int main(int argc, char** argv) {
    bool smoke = false;
    int rounds = 5;
    std::string only;
    bool processes = false;
    const char* turn = nullptr;  // in a process started for one turn (--turn=CASE,REPEATS)
    int turnRepeats = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
        else if (std::strncmp(argv[i], "--rounds=", 9) == 0 && std::atoi(argv[i] + 9) > 0) rounds = std::atoi(argv[i] + 9);
        else if (std::strncmp(argv[i], "--only=", 7) == 0) only = argv[i] + 7;
        else if (std::strcmp(argv[i], "--processes") == 0) processes = true;
        else if (const char* comma = std::strchr(argv[i], ','); std::strncmp(argv[i], "--turn=", 7) == 0 && comma &&
                                                                 std::atoi(comma + 1) > 0) {
            only.assign(argv[i] + 7, static_cast<size_t>(comma - (argv[i] + 7)));
            turn = argv[i];
            turnRepeats = std::atoi(comma + 1);
        } else {
            std::fprintf(stderr, "usage: %s [--smoke] [--rounds=N] [--only=OPERATION/DOCUMENT[/LIBRARY]] [--processes]\n",
                         argv[0]);
            return 2;
        }
    }

    std::string onlyLibrary;
    if (const size_t slash = only.find('/', only.find('/') + 1); slash != std::string::npos) {
        onlyLibrary = only.substr(slash + 1);
        only.resize(slash);
    }
    bool runs[LibraryCount];
    for (size_t library = 0; library < LibraryCount; ++library)
        runs[library] = onlyLibrary.empty() || onlyLibrary == Libraries[library].name;

    // With --only, just its document is made, so that a profile shows that case alone.
    std::vector<Sample> samples;
    const auto add = [&](const char* name, const auto& make) {
        if (only.empty() || Names(only.substr(only.find('/') + 1), name)) samples.push_back(MakeSample(name, make()));
    };
    add("record", [] { return AccountRecord(1); });
    add("records_1MB", [] { return Records(1 << 20); });
    add("unsorted_1MB", [] { return UnsortedRecords(1 << 20); });
    add("messages", [] { return Messages(1 << 19); });
    add("nested", [] { return NestedArrays(); });
    add("wide_objects", [] { return WideObjects(); });
    add("big_integers", [] { return BigIntegers(100000); });
    add("timeline", [] { return Timeline(630000); });
    add("catalogue", [] { return Catalogue(1700000); });
    if (!smoke) {
        add("records_8MB", [] { return Records(8 << 20); });
        add("unsorted_8MB", [] { return UnsortedRecords(8 << 20); });
        add("integers_125k", [] { return Integers(125000); });
        add("integers_1M", [] { return Integers(1000000); });
    }

    // The documents that are written are parsed before any round, so each is laid out in
    // memory as a fresh parse leaves it.
    std::vector<Case> cases;
    for (const char* operation : {"Parse", "ToText"})
        for (const Sample& sample : samples) {
            if (!only.empty() && (only.substr(0, only.find('/')) != operation ||
                                  !Names(only.substr(only.find('/') + 1), sample.name)))
                continue;
            Case c{operation, &sample, {}, {}, {}};
            for (size_t library = 0; library < LibraryCount; ++library) {
                const Library& lib = Libraries[library];
                if (!runs[library]) continue;
                c.bodies[library] = c.operation == "Parse" ? std::function<void()>([&lib, &sample] { lib.parse(sample); })
                                                           : lib.writer(sample);
                c.repeats[library] = 1;
            }
            cases.push_back(std::move(c));
        }

    if (turnRepeats > 0) {
        if (cases.size() == 1)
            for (const std::function<void()>& body : cases[0].bodies)
                if (body) {
                    std::printf(TurnLine, Turn(body, turnRepeats, false));
                    return 0;
                }
        std::fprintf(stderr, "no such turn: %s\n", turn);
        return 2;
    }

    processes = processes && !smoke;
    const std::string program = processes ? ThisProgram(argv[0]) : std::string();
    if (!smoke)
        for (Case& c : cases) Calibrate(c);
    for (int round = 0; round < (smoke ? 1 : rounds); ++round)
        for (Case& c : cases)
            for (size_t library = 0; library < LibraryCount; ++library) {
                if (!c.bodies[library]) continue;
                c.seconds[library].push_back(processes ? TurnInProcess(program, c, library, c.repeats[library])
                                                       : Turn(c.bodies[library], c.repeats[library], !smoke));
            }

    std::printf("TarnJson benchmark: %d round%s, %zu-bit build%s\n", smoke ? 1 : rounds, smoke || rounds == 1 ? "" : "s",
                8 * sizeof(void*), processes ? ", each turn in a process of its own" : "");
    PrintReport(cases, samples, smoke, !only.empty());
    return 0;
}
