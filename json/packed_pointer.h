// A pointer kept at the alignment of a 32-bit word.
#pragma once

#include <cstdint>
#include <cstring>

namespace TarnJson {

/* On 64-bit machines a value's own fields end four bytes past a multiple of eight (three
   pointers, a position and a 32-bit type), so a pointer as the first field of a payload
   would start four bytes further on, and the value would take a padded eight bytes more
   than its fields: an object and a string each hold one this way instead (the records
   held 3.5 % less natively). A copy in and out is one move on the x86 machines. */
template <class T>
class PackedPointer {
public:
    PackedPointer() = default;
    explicit PackedPointer(T* pointer) { Set(pointer); }

    T* Get() const {
        T* pointer;
        std::memcpy(&pointer, words_, sizeof pointer);
        return pointer;
    }
    void Set(T* pointer) { std::memcpy(words_, &pointer, sizeof pointer); }

private:
    static_assert(sizeof(T*) % sizeof(uint32_t) == 0);
    uint32_t words_[sizeof(T*) / sizeof(uint32_t)] = {};
};

}  // namespace TarnJson
