#include "fiscal/documents/KVUFilial.h"

#include "platform/rtl/StrUtils.h"

void TFilial::SetDDDFone(const std::string& Value) {
    // Trimmed first, so that a padded code keeps both its digits.
    const std::string ddd = Trim(Value);
    FDDDFone = Length(ddd) < 3 ? ddd : Copy(ddd, 1, 2);
}

void TFilial::SetNumFone(const std::string& Value) {
    FNumFone = Trim(Value);
}
