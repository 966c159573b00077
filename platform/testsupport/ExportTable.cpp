/*
 * Judges an export's integer answer by the entry's answer kind: a listed code, a count of 0 or
 * more, or the range -99 to 1.
 */
#include "platform/testsupport/ExportTable.h"

#include <algorithm>

#include "platform/testsupport/ExportTable_gen.inc"

namespace korvel::test {

bool AllowedAnswer(const ExportEntry& e, int answer) {
    switch (e.Answers) {
    case TAnswers::Listed:
        return std::find(e.Codes.begin(), e.Codes.end(), answer) != e.Codes.end();
    case TAnswers::Count:
        return answer >= 0;
    case TAnswers::General:
        break;
    }
    return answer >= -99 && answer <= 1;
}

} // namespace korvel::test
