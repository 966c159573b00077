// The checkout transaction types against a listing transcribed apart from the generator's table.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EnumNames.h"
#include "shared/enums/EEnumeradorInvalido.h"
#include "shared/enums/KVUEnumeradores.h"

namespace korvel::test {
namespace {

// One row of the listing: enumerator name, numeric code and display text, separated by tabs in the
// file.
struct Listed {
    std::string value;
    int code;
    std::string display;
};

// A file that cannot be opened gives an empty vector and no error here; the size check in the test
// catches it.
std::vector<Listed> ReadListing() {
    std::ifstream in(KORVEL_SOURCE_DIR "/shared/enums/tests/data/tipo_transacao.tsv");
    std::vector<Listed> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Listed r;
        std::string code;
        std::getline(fields, r.value, '\t');
        std::getline(fields, code, '\t');
        // With no delimiter given, the last field takes the rest of the line.
        std::getline(fields, r.display);
        // std::stoi throws on a field without a number, so a blank line in the listing ends the
        // test.
        r.code = std::stoi(code);
        rows.push_back(r);
    }
    return rows;
}

TEST(TipoTransacao, EachOfTheEightyOneTypesHasItsCodeAndText) {
    const auto listing = ReadListing();
    ASSERT_EQ(listing.size(), 81u);
    ASSERT_EQ(std::size(kAllTEnumTipoTransacao), listing.size());
    // Row i must describe enumerator i, so a reordered enumeration fails even when its codes are
    // right.
    for (std::size_t i = 0; i < listing.size(); ++i) {
        const auto& row = listing[i];
        const TEnumTipoTransacao v = kAllTEnumTipoTransacao[i];
        SCOPED_TRACE(row.value);
        EXPECT_EQ(NameOf(v), row.value) << "declaration order";
        EXPECT_EQ(TEnum::TipoTransacaoToInt(v), row.code);
        EXPECT_EQ(TEnum::TipoTransacao(v), row.display);
        EXPECT_EQ(NameOf(TEnum::TipoTransacaoFromInt(row.code)), row.value);
    }
}

TEST(TipoTransacao, UnknownCodeRaisesWithoutPeriod) {
    // Includes gaps between codes as well as zero and a negative number.
    for (const int code : {0, 4, 11, 1000, -1}) {
        try {
            TEnum::TipoTransacaoFromInt(code);
            ADD_FAILURE() << code << " was read";
        } catch (const EEnumeradorInvalido& e) {
            EXPECT_EQ(e.Message(), "Tipo de transação não implementado");
        }
    }
}

} // namespace
} // namespace korvel::test
