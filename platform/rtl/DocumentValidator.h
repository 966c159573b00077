#pragma once

#include <string>
#include <string_view>

// Check digits of Brazilian documents and of trade item numbers. Texts are bare digits unless said otherwise.

// CNPJ of 14 digits with both modulo-11 check digits right.
bool CnpjValid(std::string_view cnpj);
// CPF of 11 digits with both modulo-11 check digits right.
bool CpfValid(std::string_view cpf);

// Answers of the state-registration check, numbered as the sales program's checker answers them.
enum StateRegistrationAnswer : unsigned char {
    srValid = 0,
    srWrongDigit = 1,
    srNoNumber = 3,
    srBadCharacters = 4,
    srWrongLength = 5,
    srUnknownState = 6,
};

// State registration of one of the 27 states (abbreviation in any case, blanks ignored); dots, dashes,
// slashes and blanks in the number are ignored, and a rural producer of SP starts with "P".
StateRegistrationAnswer CheckStateRegistration(std::string_view registration, std::string_view state);
// The checker's text for an answer: "Inscrição válida.", "Inscrição inválida." or "Parâmetros inválidos.".
std::string StateRegistrationMessage(StateRegistrationAnswer answer);
// The registration as documents carry it: digits only, with SP's rural "P" kept in front; "ISENTO" (any case,
// blanks around it) is written "ISENTO".
std::string NormalizeStateRegistration(std::string_view registration, std::string_view state);
// Empty when the registration is valid for the state, else the checker's text for the answer.
std::string ValidateStateRegistration(std::string_view registration, std::string_view state);

// GTIN of 8, 12, 13 or 14 digits whose last digit is the GS1 check digit.
bool GtinValid(std::string_view gtin);
// EAN-13: a GTIN of exactly 13 digits.
bool Ean13Valid(std::string_view ean);
