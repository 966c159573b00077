#pragma once

#include <string>
#include <vector>

namespace korvel::test {

// One argument of an export, by the kind of its parameter.
struct ExportArg {
    const char* s = nullptr; // const char*: a text
    char* b = nullptr;       // char*: the caller's buffer
    int i = 0;               // int
    int* p = nullptr;        // int*: an out number
};

// What an export answered, by its result kind.
struct ExportResult {
    int Int = 0;
    const char* Text = nullptr; // the library's text
    char* Owned = nullptr;      // a text the caller frees (Guardela's DllStrFree)
};

// An export of a public header: parameter kinds "s" const char*, "b" char*, "i" int, "p" int*; result kind
// 'i' int, 's' const char*, 'o' char* owned by the caller, 'v' none. Call takes the export's address and
// one argument per parameter, and calls it through a pointer of the export's own type.
// The integer answers an export's header allows: the general codes (1 success, 0 failure, negative
// refusals down to -99), only the codes its header lists, or a count (0 or more).
enum class TAnswers { General, Listed, Count };

struct ExportEntry {
    std::string Library;
    std::string Name;
    std::string Kinds;
    std::vector<std::string> Names;
    char Result;
    ExportResult (*Call)(void* function, const ExportArg* args);
    TAnswers Answers;
    std::vector<int> Codes; // the listed codes
};

// Whether an integer answer is one the export's header allows.
bool AllowedAnswer(const ExportEntry& e, int answer);

// Every export of include/korvel/*.h, in header order.
const std::vector<ExportEntry>& ExportTable();

} // namespace korvel::test
