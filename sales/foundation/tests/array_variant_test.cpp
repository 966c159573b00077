/*
 * Pins how delimited text becomes rows of variants and how single rows are appended.
 */
#include "sales/foundation/ArrayVariant.h"

#include <gtest/gtest.h>

namespace {

// Reads the first column alone; at(0) throws on a row without columns, which fails the test
// instead of hiding the row.
std::vector<std::string> Partes(const TArrayVariant& a) {
    std::vector<std::string> out;
    for (const auto& linha : a)
        out.push_back(linha.at(0).AsString());
    return out;
}

TEST(ArrayVariant, TextSplitsIntoLeftTrimmedRows) {
    struct Caso {
        const char* texto;
        const char* separador;
        std::vector<std::string> partes;
    };
    // An empty part between separators is kept, but a separator at the end adds no further row.
    const Caso casos[] = {
        {"a; b;c", ";", {"a", "b", "c"}}, {"REF01;  2,5 ", ";", {"REF01", "2,5 "}},
        {"a;;b;", ";", {"a", "", "b"}},   {"", ";", {}},
        {"x--y", "--", {"x", "-y"}}, // only the separator's first character goes
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        // The array starts with an old row, so the comparison also proves that the conversion
        // replaces the contents.
        TArrayVariant a{{Variant("antigo")}};
        TextoParaArrayVariant(c.texto, c.separador, a);
        EXPECT_EQ(Partes(a), c.partes);
    }
}

TEST(ArrayVariant, RowsAreAppendedWithTheirIndex) {
    TArrayVariant a;
    // The result is the zero-based index of the new row.
    EXPECT_EQ(AdicionaLinhaArrayVariant(a, {Variant("001"), Variant(10)}), 0);
    EXPECT_EQ(AdicionaLinhaArrayVariant(a, {Variant("002")}), 1);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0][1].AsInteger(), 10);
}

} // namespace
