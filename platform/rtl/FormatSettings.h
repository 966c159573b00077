/*
 * Holds as plain data the separators, date and time masks, currency layout and Portuguese names
 * for text conversions, with defaults for Brazil. Functions take it by const reference, so a
 * caller can pass an altered copy, while the shared constant cannot change. The text members are
 * views: the defaults point to literals, which last as long as the program, and any replacement
 * must outlive the object.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Number, currency and date conventions used by every conversion; never the C locale.
struct TFormatSettings {
    // With these defaults 1234.5 as currency with two decimals reads "R$ 1.234,50".
    char DecimalSeparator = ',';
    char ThousandSeparator = '.';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    char ListSeparator = ';';
    std::string_view ShortDateFormat = "dd/mm/yyyy";
    std::string_view LongDateFormat = "dddd, d' de 'mmmm' de 'yyyy";
    std::string_view ShortTimeFormat = "hh:nn";
    std::string_view LongTimeFormat = "hh:nn:ss";
    std::string_view TimeAMString = "AM";
    std::string_view TimePMString = "PM";
    std::string_view CurrencyString = "R$";
    // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    uint8_t CurrencyFormat = 2;
    uint8_t CurrencyDecimals = 2;
    // Indexed from 0, so January is entry 0.
    std::array<std::string_view, 12> ShortMonthNames = {"jan", "fev", "mar", "abr", "mai", "jun",
                                                        "jul", "ago", "set", "out", "nov", "dez"};
    std::array<std::string_view, 12> LongMonthNames = {"janeiro",  "fevereiro", "março",    "abril",
                                                       "maio",     "junho",     "julho",    "agosto",
                                                       "setembro", "outubro",   "novembro", "dezembro"};
    // The week starts with Sunday at index 0.
    std::array<std::string_view, 7> ShortDayNames = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
    std::array<std::string_view, 7> LongDayNames = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                                                    "quinta-feira", "sexta-feira",   "sábado"};
};

// The settings of a Brazilian store workstation.
inline constexpr TFormatSettings FormatSettings{};
