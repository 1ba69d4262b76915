# Makes the Shift-JIS (CP932) copy of the Japanese texts from their readable
# UTF-8 source: iconv converts the file, then every byte of a double-byte
# character and every other byte above 0x7F is written as a three-digit octal
# escape, so that no second byte (0x5C is a backslash) can be misread by the
# compiler and the file compiles under any source character set.
#
# usage: cmake -DICONV=iconv -DIN=msgjp.cpp -DOUT=msgjp_cp932.cpp -P cp932.cmake
get_filename_component(outdir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${outdir})
execute_process(COMMAND ${ICONV} -f UTF-8 -t CP932 ${IN}
                OUTPUT_FILE ${OUT}.raw RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "iconv could not convert ${IN} to CP932")
endif()
file(READ ${OUT}.raw hex HEX)
file(REMOVE ${OUT}.raw)
string(LENGTH "${hex}" n)
set(text "// Generated from ${IN} by cp932.cmake: do not edit.\n#define VOK_JP_CP932 1\n")
set(i 0)
set(trail OFF)
while(i LESS n)
  string(SUBSTRING "${hex}" ${i} 2 byte)
  math(EXPR code "0x${byte}")
  if(trail OR code GREATER 127)
    math(EXPR d1 "${code} / 64")
    math(EXPR d2 "(${code} / 8) % 8")
    math(EXPR d3 "${code} % 8")
    string(APPEND text "\\${d1}${d2}${d3}")
    # A lead byte (0x81-0x9F, 0xE0-0xFC) is followed by its second byte.
    if(NOT trail AND ((code GREATER_EQUAL 129 AND code LESS_EQUAL 159) OR (code GREATER_EQUAL 224 AND code LESS_EQUAL 252)))
      set(trail ON)
    else()
      set(trail OFF)
    endif()
  else()
    string(ASCII ${code} ch)
    string(APPEND text "${ch}")
  endif()
  math(EXPR i "${i} + 2")
endwhile()
file(WRITE ${OUT} "${text}")
