// A growable, NUL-terminated run of text units on the C runtime's heap.
//
// The component is built without C++ exceptions and without the C++ library (a DLL
// that carries the exception runtime leaks a handle and a heap block at every unload,
// and this one is loaded for every call), so it cannot use std::string. A failed
// allocation keeps what the buffer held and marks it; readers treat a marked buffer
// as missing.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace mirelcore {

template <typename Unit>
class TextBuffer {
public:
    TextBuffer() = default;
    ~TextBuffer() { std::free(units_); }

    TextBuffer(TextBuffer&& other) noexcept
        : units_(other.units_), size_(other.size_), capacity_(other.capacity_), failed_(other.failed_) {
        other.units_ = nullptr;
        other.size_ = other.capacity_ = 0;
        other.failed_ = false;
    }
    TextBuffer& operator=(TextBuffer&& other) noexcept {
        if (this != &other) {
            std::free(units_);
            units_ = other.units_;
            size_ = other.size_;
            capacity_ = other.capacity_;
            failed_ = other.failed_;
            other.units_ = nullptr;
            other.size_ = other.capacity_ = 0;
            other.failed_ = false;
        }
        return *this;
    }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    // Room for `count` more units at the end, counted in the size; null when memory ran out.
    Unit* Extend(std::size_t count) {
        if (failed_ || !Reserve(size_ + count)) {
            failed_ = true;
            return nullptr;
        }
        Unit* added = units_ + size_;
        size_ += count;
        units_[size_] = Unit();
        return added;
    }

    TextBuffer& Append(const Unit* units, std::size_t count) {
        if (Unit* added = Extend(count)) std::memcpy(added, units, count * sizeof(Unit));
        return *this;
    }
    TextBuffer& Append(const Unit* text) {
        std::size_t length = 0;
        while (text[length] != Unit()) ++length;
        return Append(text, length);
    }
    TextBuffer& Append(Unit unit) { return Append(&unit, 1); }

    // Keeps the first `size` units (no more than it holds).
    void Truncate(std::size_t size) {
        if (size < size_) {
            size_ = size;
            units_[size_] = Unit();
        }
    }

    // Marks the buffer as short of memory, for a copy that could not be made whole.
    void MarkFailed() { failed_ = true; }

    const Unit* Data() const { return units_ != nullptr ? units_ : &Empty; }
    std::size_t Size() const { return size_; }
    bool Failed() const { return failed_; }

    bool Equals(const Unit* text) const {
        std::size_t at = 0;
        for (; at < size_; ++at) {
            if (text[at] == Unit() || text[at] != units_[at]) return false;
        }
        return text[at] == Unit();
    }

    // The same, against ASCII characters, unit by unit.
    bool EqualsAscii(const char* ascii) const {
        std::size_t at = 0;
        for (; at < size_; ++at) {
            if (ascii[at] == '\0' || static_cast<Unit>(static_cast<unsigned char>(ascii[at])) != units_[at]) return false;
        }
        return ascii[at] == '\0';
    }

private:
    static constexpr Unit Empty = Unit();

    bool Reserve(std::size_t units) {
        if (units < capacity_) return true;
        std::size_t capacity = capacity_ < 32 ? 32 : capacity_;
        while (capacity <= units) {
            if (capacity > (static_cast<std::size_t>(-1) / sizeof(Unit)) / 4) return false;
            capacity *= 2;
        }
        void* grown = std::realloc(units_, capacity * sizeof(Unit));
        if (grown == nullptr) return false;
        units_ = static_cast<Unit*>(grown);
        capacity_ = capacity;
        return true;
    }

    Unit* units_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;  // units, the terminating NUL included
    bool failed_ = false;
};

using Bytes = TextBuffer<char>;
using WideText = TextBuffer<wchar_t>;

}  // namespace mirelcore
