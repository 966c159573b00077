/*
 * Fills a database for the logistics tests with one connected case: supplier, products, a purchase
 * order and a sales order whose second item is tied to a purchase item. It builds on the rows of
 * CadastroDocumentos.
 */
#include "fiscal/documents/tests/support/LogisticaTeste.h"

#include "fiscal/documents/tests/support/DocumentosTeste.h"

namespace korvel::test {

void CadastroLogistica(DaoTestDatabase& d) {
    // Has to run first, because the UPDATE below expects partner 77 to exist.
    CadastroDocumentos(d);
    // The supplier and its address carry different state registrations, 111 and 222, so a result
    // shows which one was read. The last row links sales item 2 to purchase item 1, although the
    // products differ. CadastroLeitura also inserts product 10, unit 1 and this address, so
    // running both would duplicate them.
    d.Exec(R"(
UPDATE kv_cli SET filend = '001', numend = 2, isento = 'F', simple = 'T', insest = '111', tipdoc = 'J', flgtip = 1,
                  numdoc = '11222333000181', ultnom = 'Forn', codpai = '1058', e_mcon = 'compras@forn.com.br'
 WHERE codcli = '    77';
INSERT INTO kv_end (filcli, codcli, filend, numend, insest) VALUES ('001', '    77', '001', 2, '222');
INSERT INTO td_med (codtab, unimed) VALUES (1, 'UN');
INSERT INTO kv_pro (filmat, codmat, desmat, unidad, decima, oripro)
VALUES ('001', '    10', 'Tinta', 1, 0, 2), ('001', '    11', 'Cabo', 1, 1, 0);
INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro, qtdmul)
VALUES ('001', '    10', '1', '1', '7891234567895', 0), ('001', '    11', '1', '1', NULL, 0.5);
INSERT INTO kv_ped (codfil, numped, filfor, codfor, flgest) VALUES ('001', '     100', '001', '    77', 'A');
INSERT INTO kv_ipe (codfil, numped, numite, flgest, filmat, codmat, codcor, codtam, qtdite, qtdped, valcon, vlrite,
                    basicm, icmite, vlricm, outicm, iseicm, unicom, codmoe)
VALUES ('001', '     100', 1, 'A', '001', '    10', '1', '1', 10, 1, 10, 100, 100, 18, 18, 0, 0, 1, 'R$'),
       ('001', '     100', 2, 'A', '001', '    11', '1', '1', 2, 2, 1, 20, 20, 18, 3.6, 0, 0, 1, 'R$');
INSERT INTO kv_orc (codfil, tipped, numped, flgest, flgeco, signat)
VALUES ('001', 'O', '00000090', 'A', 'P', 1);
INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite, vlrcus,
                    vlrpgt, flgest, flgenc, signat)
VALUES ('001', 'O', '00000090', 1, 1, '001', '    10', '1', '1', 10, 5, 50, 50, 'A', 'F', 1),
       ('001', 'O', '00000090', 2, 2, '001', '    11', '1', '1', 10, 2, 20, 20, 'A', 'T', 1);
INSERT INTO kv_ivexipe (codfil, tipped, numped, numite, sequen, filipe, numipe, iteipe, flgest, qtdenc)
VALUES ('001', 'O', '00000090', 2, 901, '001', '     100', 1, 'E', 10);
)");
}

} // namespace korvel::test
