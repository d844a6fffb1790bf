# Writes an image's PE checksum into its optional header, as lld-link's /release does at
# the link, for an image changed after it (llvm-objcopy writes 0 there).
#   cmake -DIMAGE=file -P pe_checksum.cmake
#
# The checksum is the one's-complement sum of the file's 16-bit words, the checksum
# field read as 0, plus the file's length. osslsigncode writes the same when it takes a
# signature off, so a signed image less its signature is the image as built.
file(READ ${IMAGE} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR length "${digits} / 2")

# A little-endian number of <bytes> bytes at <offset>.
function(read_number offset bytes variable)
    set(value "")
    foreach(byte RANGE 1 ${bytes})
        math(EXPR at "(${offset} + ${bytes} - ${byte}) * 2")
        string(SUBSTRING "${hex}" ${at} 2 digit_pair)
        string(APPEND value ${digit_pair})
    endforeach()
    math(EXPR value "0x${value}")
    set(${variable} ${value} PARENT_SCOPE)
endfunction()

read_number(60 4 header)  # e_lfanew: where "PE\0\0" starts
read_number(${header} 4 signature)
if(length LESS 64 OR NOT signature EQUAL 17744)
    message(FATAL_ERROR "${IMAGE} is no PE image")
endif()
# After the signature (4 bytes) and the COFF header (20), at 64 into the optional header.
math(EXPR field "${header} + 4 + 20 + 64")
math(EXPR field_digits "${field} * 2")
math(EXPR after_field "${field_digits} + 8")
string(SUBSTRING "${hex}" 0 ${field_digits} before)
string(SUBSTRING "${hex}" ${after_field} -1 after)
set(hex "${before}00000000${after}")
if(length MATCHES "[13579]$")
    string(APPEND hex "00")
endif()

string(REGEX MATCHALL "...." words "${hex}")
set(sum 0)
foreach(word IN LISTS words)
    string(SUBSTRING ${word} 0 2 low)
    string(SUBSTRING ${word} 2 2 high)
    math(EXPR sum "${sum} + 0x${high}${low}")
endforeach()
foreach(fold 1 2)
    math(EXPR sum "(${sum} & 0xFFFF) + (${sum} >> 16)")
endforeach()
math(EXPR sum "${sum} + ${length}")

# Its four bytes, lowest first, as octal escapes for printf.
set(bytes "")
foreach(shift 0 8 16 24)
    math(EXPR byte "(${sum} >> ${shift}) & 0xFF" OUTPUT_FORMAT DECIMAL)
    math(EXPR high "${byte} / 64")
    math(EXPR middle "(${byte} / 8) % 8")
    math(EXPR low "${byte} % 8")
    string(APPEND bytes "\\${high}${middle}${low}")
endforeach()
execute_process(
    COMMAND printf "${bytes}"
    COMMAND dd of=${IMAGE} bs=1 seek=${field} count=4 conv=notrunc status=none
    COMMAND_ERROR_IS_FATAL ANY)
