/*
 * Puts fixed figures into the header and items of an opened data module, so that calculated totals
 * can be compared with known numbers. PlanoDeSeisItens and ItensConhecidos each prepare a whole
 * scenario and write every item through DefineItem. Items 1 to 6 must already be open, and the
 * cursor moves as they are written.
 */
#pragma once

#include "platform/data/TDataSet.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/PedixTesteBanco.h"

#include <gtest/gtest.h>

#include <string>

// The rows the calculation tests of the window and of the document set on DAV 00000012's header and items.
namespace korvel::test::calculo {

// Item numite of the open items takes the values, posted.
inline void DefineItem(TdmPedix& dm, int numite, const TValores& valores) {
    // A missing item fails the test and returns before anything is written, so no other row is
    // changed by mistake. The assertion leaves only this function, and the caller carries on with
    // its next item.
    TDataSet& itens = dm.qr_Item;
    ASSERT_TRUE(itens.Locate("NUMITE", Variant(numite)));
    DefineValores(itens, valores);
    itens.Post();
}

// The DAV's plan (four instalments, 25% down, the first in 30 days) over six items of 1000.
inline void PlanoDeSeisItens(TdmPedix& dm) {
    // FILCODPLA must stay the joined FILPGT and CODPGT, "001" and "000010". The other amounts are
    // zeroed so that leftovers of the loaded DAV cannot enter a result. Unlike the items, the
    // header is not posted here.
    DefineValores(dm.qr_Pedido, {{"VLRSAD", Variant(0.0)},
                                 {"VLRFRE", Variant(0.0)},
                                 {"FILCODPLA", Variant(std::string("001000010"))},
                                 {"FILPGT", Variant(std::string("001"))},
                                 {"CODPGT", Variant(std::string("000010"))},
                                 {"TOTSUB", Variant(0.0)},
                                 {"TOTVLRIPIFRE", Variant(0.0)},
                                 {"VLRDES", Variant(0.0)},
                                 {"PLA_PRAIDE", Variant(30)},
                                 {"PLA_PARIDE", Variant(4)},
                                 {"PLA_PRIIDE", Variant(25)},
                                 {"PLA_DE1IDE", Variant(0.0)},
                                 {"PLA_JURTOT", Variant(0.0)},
                                 {"PLA_ENTVLR", Variant(std::string("F"))},
                                 {"PLA_FLGESP", Variant(std::string("F"))}});
    // Among the fields set here the six rows differ only in FLGEST, so unequal treatment of them
    // points to that field.
    for (int i = 1; i <= 6; ++i)
        DefineItem(dm, i,
                   {{"FLGEST", Variant(std::string(i == 1 ? "A" : "C"))},
                    {"QTDITE", Variant(1.0)},
                    {"VLRITE", Variant(1000.0)},
                    {"PROMOC", Variant(std::string("N"))},
                    {"VLRSUB", Variant(0.0)},
                    {"VLRIPIFRE", Variant(0.0)}});
}

// Open, cancelled, invoiced and promoted items; R4 stands in two open items, R1 in one open and one cancelled.
// The items end on item 3.
inline void ItensConhecidos(TdmPedix& dm) {
    // The arguments are positional, with neighbours of the same type that the compiler cannot tell
    // apart, such as qtdite and qtdent. TIPDET, VLRSUB and VLRIPIFRE are the same for every row
    // and so are not parameters.
    const auto item = [](const char* flgest, double qtdite, double qtdent, double vlrite, double vlrent, double iseicm,
                         const char* promoc, double vlrcus, double pesliq, double pesbru, const char* tipent,
                         double totdes, double vlrmcp, double precov, const char* refpro) {
        return TValores{{"FLGEST", Variant(std::string(flgest))},
                        {"QTDITE", Variant(qtdite)},
                        {"QTDENT", Variant(qtdent)},
                        {"VLRITE", Variant(vlrite)},
                        {"VLRENT", Variant(vlrent)},
                        {"ISEICM", Variant(iseicm)},
                        {"PROMOC", Variant(std::string(promoc))},
                        {"VLRCUS", Variant(vlrcus)},
                        {"PESLIQ", Variant(pesliq)},
                        {"PESBRU", Variant(pesbru)},
                        {"TIPENT", Variant(std::string(tipent))},
                        {"TOTDES", Variant(totdes)},
                        {"TIPDET", Variant::Null()},
                        {"VLRMCP", Variant(vlrmcp)},
                        {"PRE_PRECOV", Variant(precov)},
                        {"REFPRO", Variant(std::string(refpro))},
                        {"VLRSUB", Variant(0.0)},
                        {"VLRIPIFRE", Variant(0.0)}};
    };
    // In every row vlrcus equals qtdite times vlrite, here 10 x 12.345 = 123.45; keep them in step
    // when changing a figure. The third decimal of the price makes early rounding visible, as 10 x
    // 12.35 would give 123.50.
    DefineItem(dm, 1, item("A", 10, 0, 12.345, 12.345, 3, "N", 123.45, 1, 2, "1", 0.5, 5, 15, "R1"));
    DefineItem(dm, 2, item("C", 2, 0, 100, 100, 0, "Q", 200, 1, 1, "1", 1.25, 7, 120, "R1"));
    // The one row with a qtdent and with a vlrent unlike its vlrite: 2 x 9 = 18 against 5 x 10 =
    // 50 for the whole item, so mixing up the pairs changes the result.
    DefineItem(dm, 3, item("E", 5, 2, 10, 9, 0, "Q", 50, 2, 3, "0", 0, 3, 11, "R3"));
    DefineItem(dm, 4, item("A", 1, 0, 30, 30, 0, "Q", 30, 0, 0.5, "3", 0, 2, 40, "R4"));
    DefineItem(dm, 5, item("A", 2, 0, 5, 5, 0, "N", 10, 0, 0, "1", 0, 1, 6, "R4"));
    // All quantities and values are zero, which covers steps that divide by them.
    DefineItem(dm, 6, item("C", 0, 0, 0, 0, 0, "N", 0, 0, 0, "1", 0, 0, 0, "R6"));
    // The last DefineItem leaves the cursor on item 6. Starting from a middle row reveals a step
    // that walks the items without returning to its place.
    ASSERT_TRUE(dm.qr_Item.Locate("NUMITE", Variant(3)));
}

} // namespace korvel::test::calculo
