#pragma once

#include <string>
#include <string_view>

// The library's own scrambled form of short texts: six upper-case hexadecimal characters for every
// two characters (and for a last odd one), from the characters' codes, rearranged by the
// EMBARALHA_PERMUTACAO and EMBARALHA_SEQUENCIA settings.
//
// A character's code is its Unicode code point as read from Windows-1252, as the 8-bit programs
// read it; the characters whose code point does not fit three digits (the euro sign, typographic
// quotes, dashes and the like) take their Windows-1252 byte value instead, which no other
// character of the code page has as code point.

// Over Windows-1252 bytes; a zero byte is refused, since the form cannot keep it.
std::string CriptografaTextoKorvelAnsi(std::string_view ansi);
// Over UTF-8; a character outside Windows-1252 is refused with an error instead of being lost.
std::string CriptografaTextoKorvel(const std::string& texto);

// The Windows-1252 bytes of a scrambled text; throws on a malformed text.
std::string DescriptografaTextoKorvelAnsi(std::string_view scrambled);

// As the export gives it: session check with company code 0, then the plain text (UTF-8), or "ERRO " + message.
std::string DescriptografaTextoKorvel(int id, const std::string& hashConexao, const std::string& texto);
