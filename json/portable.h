// What TarnJson asks of the compiler beyond standard C++17, in one place. GCC and clang
// give it; any other compiler gets the plain form, which behaves the same, only slower.
#pragma once

#if defined(__GNUC__)  // GCC, and clang, which defines it too

// A function to be inlined even where the optimiser would not (a hint-only function
// counts as free of effects, and its calls would be dropped).
#define TARNJSON_ALWAYS_INLINE [[gnu::always_inline]] inline
// Asks for the cache line at `address` ahead of its use, for reading (0) or writing (1);
// only a hint, an address that is not ours fetches nothing harmful.
#define TARNJSON_PREFETCH(address, forWriting) __builtin_prefetch((address), (forWriting))
// A scan that loads whole aligned blocks, which may reach past the end of the text
// within its last block (never into another page): AddressSanitizer would report that
// read, so the function is left out of its checks.
#define TARNJSON_READS_WHOLE_BLOCKS __attribute__((no_sanitize_address))

#else

#define TARNJSON_ALWAYS_INLINE inline
#define TARNJSON_PREFETCH(address, forWriting) static_cast<void>(address)
#define TARNJSON_READS_WHOLE_BLOCKS

#endif
