#pragma once

#include <string>

// Plain printable text for fixed-width files and fiscal XML: a letter with a diacritic becomes the plain
// letter, every other character outside printable ASCII (32 to 126) becomes a blank, except BS, LF and CR.
std::string StripAccents(const std::string& utf8);
// The plain letter of a letter with a diacritic that Windows-1252 holds ('ç' gives 'c'); 0 for any other character.
char PlainLetter(char32_t cp);
