/*
 * Feeds small XML responses to the reader classes and compares the fields they fill with the
 * values in the text. The text goes to the object's Leitor first, and the reading method then
 * parses it and returns whether it succeeded. The tests go from flat responses to lists and then
 * to lists nested in list items, using distinct values so that a field read from the wrong place
 * shows up. Some objects are read twice, because a reader must not carry data over from one text
 * to the next.
 */
#include "fiscal/middleware/pcnRetEnvBlocoX.h"
#include "platform/rtl/TDateTime.h"

#include <gtest/gtest.h>

namespace {

// Works for each reader that has a Leitor and a LerXml. The text has to be set before LerXml,
// which takes no argument and reads what the Leitor holds. The object keeps the result, so callers
// inspect it after the call, even when false comes back.
template <class T> bool Le(T& pRet, const std::string& pTexto) {
    pRet.Leitor.SetArquivo(pTexto);
    return pRet.LerXml();
}

} // namespace

TEST(RetornoBlocoX, CamposDasRespostasSimples) {
    TRetEnvBlocoX env;
    // The codes arrive as text and are compared as integers, and the escaped ampersand in Mensagem
    // must come back as a plain one.
    EXPECT_TRUE(Le(env, "<EnviarResponse><Resposta Versao=\"1.0\"><Recibo>R-1</Recibo><Tipo>ReducaoZ</Tipo>"
                        "<SituacaoProcessamentoCodigo>1</SituacaoProcessamentoCodigo>"
                        "<SituacaoProcessamentoDescricao>Sucesso</SituacaoProcessamentoDescricao>"
                        "<Mensagem>Arquivo &amp; recibo</Mensagem><DataReferencia>2016-03-05</DataReferencia>"
                        "</Resposta></EnviarResponse>"));
    EXPECT_EQ(env.Versao, "1.0");
    EXPECT_EQ(env.SituacaoProcCod, 1);
    EXPECT_EQ(env.SituacaoProcStr, "Sucesso");
    EXPECT_EQ(env.Recibo, "R-1");
    EXPECT_EQ(env.Tipo, "ReducaoZ");
    EXPECT_EQ(env.Mensagem, "Arquivo & recibo");
    EXPECT_EQ(env.DataRef, "2016-03-05");

    // A second text without the root leaves nothing of the first.
    EXPECT_FALSE(Le(env, "<Outra><Recibo>R-2</Recibo></Outra>"));
    // A failed reading still clears the fields: neither R-1 from the first text nor R-2 from under
    // the wrong root remains, and the code falls from 1 back to 0.
    EXPECT_EQ(env.Recibo, "");
    EXPECT_EQ(env.SituacaoProcCod, 0);

    // This reader's method is spelled LerXML, so the Le helper, which calls LerXml, does not
    // compile for it; the two steps are written out instead.
    TRetConsultaArquivoBlocoX consulta;
    consulta.Leitor.SetArquivo("<RespostaManutencao><SituacaoOperacaoCodigo>2</SituacaoOperacaoCodigo>"
                               "<SituacaoOperacaoDescricao>Recibo nao encontrado</SituacaoOperacaoDescricao>"
                               "<Recibo>R-9</Recibo><SituacaoProcessamentoCodigo>3</SituacaoProcessamentoCodigo>"
                               "</RespostaManutencao>");
    EXPECT_TRUE(consulta.LerXML());
    // The operation code (2) and the processing code (3) differ on purpose, so swapping the two
    // fields would fail here.
    EXPECT_EQ(consulta.SituacaoOperCod, 2);
    EXPECT_EQ(consulta.SituacaoOperStr, "Recibo nao encontrado");
    EXPECT_EQ(consulta.Recibo, "R-9");
    EXPECT_EQ(consulta.SituacaoProcCod, 3);
    // An element missing from the text leaves its field blank and does not make the reading fail.
    EXPECT_EQ(consulta.SituacaoProcStr, "");

    // A "Resposta" is not a "RespostaManutencao", and a field that is no number stops the reading.
    TRetCancelarBlocoX cancelar;
    EXPECT_FALSE(Le(cancelar, "<Resposta><Recibo>R-1</Recibo></Resposta>"));
    TRetReprocessarBlocoX reprocessar;
    EXPECT_FALSE(Le(reprocessar, "<RespostaManutencao><SituacaoOperacaoCodigo>x</SituacaoOperacaoCodigo>"
                                 "</RespostaManutencao>"));
    TRetTransmitirBlocoX transmitir;
    // An empty text is a plain false, not an exception, and the fields stay blank.
    EXPECT_FALSE(Le(transmitir, ""));
    EXPECT_EQ(transmitir.Recibo, "");
    TRetDownloadBlocoX download;
    EXPECT_TRUE(Le(download, "<RespostaDownloadArquivo><Recibo>R-3</Recibo><Arquivo>UEsDBA==</Arquivo>"
                             "</RespostaDownloadArquivo>"));
    // The content is handed over as the text stood in the element; decoding it is left to the
    // caller.
    EXPECT_EQ(download.Arquivo, "UEsDBA==");
}

TEST(RetornoBlocoX, ListasEmOrdemDoDocumento) {
    TRetConsHistBlocoX hist;
    // With no Eventos element at all the reading still succeeds and the list is simply empty, so
    // callers can ask for Count without a check first.
    EXPECT_TRUE(Le(hist, "<RespostaConsultarHistoricoArquivo><SituacaoOperacaoCodigo>0</SituacaoOperacaoCodigo>"
                         "<Recibo>R-1</Recibo></RespostaConsultarHistoricoArquivo>"));
    EXPECT_EQ(hist.Recibo, "R-1");
    EXPECT_EQ(hist.Eventos.Count(), 0);
    EXPECT_TRUE(Le(hist, "<RespostaConsultarHistoricoArquivo><Eventos><Evento><Codigo>5</Codigo>"
                         "<Motivo>M</Motivo><DataHora>2016-03-06T10:11:12</DataHora></Evento></Eventos>"
                         "</RespostaConsultarHistoricoArquivo>"));
    // ASSERT rather than EXPECT, because Items(0) below makes sense only when the event is there.
    ASSERT_EQ(hist.Eventos.Count(), 1);
    EXPECT_EQ(hist.Eventos.Items(0).Codigo, 5);
    EXPECT_EQ(hist.Eventos.Items(0).DataHora.Val, EncodeDateTime(2016, 3, 6, 10, 11, 12, 0).Val);

    TRetListarBlocoX lista;
    std::string texto = "<RespostaListarArquivos><SituacaoOperacaoCodigo>0</SituacaoOperacaoCodigo><IE>123</IE>"
                        "<Arquivos>";
    // Builds items 1 to 3. The day is made by appending one digit to "2016-03-0", so the loop
    // cannot go past 9. The status code is i % 3, giving 1, 2, 0, which keeps it from matching the
    // item's number throughout.
    for (int i = 1; i <= 3; ++i)
        texto += "<Arquivo><Recibo>R-" + std::to_string(i) + "</Recibo><HashArquivo>H" + std::to_string(i) +
                 "</HashArquivo><NumeroFabricacaoEcf>BE0" + std::to_string(i) +
                 "</NumeroFabricacaoEcf><DataReferencia>2016-03-0" + std::to_string(i) +
                 "</DataReferencia><DataHoraRecepcao>2016-03-10T08:00:00</DataHoraRecepcao>"
                 "<TipoRecepcaoCodigo>1</TipoRecepcaoCodigo><SituacaoProcessamentoCodigo>" +
                 std::to_string(i % 3) + "</SituacaoProcessamentoCodigo></Arquivo>";
    texto += "</Arquivos></RespostaListarArquivos>";
    EXPECT_TRUE(Le(lista, texto));
    EXPECT_EQ(lista.IE, "123");
    ASSERT_EQ(lista.Arquivos.Count(), 3);
    // Items counts from 0 while the text numbers its items from 1, hence the i + 1 in the expected
    // values: Items(0) must hold R-1, H1 and BE01.
    for (int i = 0; i < 3; ++i) {
        const TRetArquivoBlocoX& a = lista.Arquivos.Items(i);
        EXPECT_EQ(a.Recibo, "R-" + std::to_string(i + 1));
        EXPECT_EQ(a.HashArquivo, "H" + std::to_string(i + 1));
        EXPECT_EQ(a.NumeroFabrECF, "BE0" + std::to_string(i + 1));
        // The reference date of a list item is a date value, unlike DataRef in the simple response
        // above, which keeps the text "2016-03-05".
        EXPECT_EQ(a.DataRef.Val, EncodeDate(2016, 3, i + 1).Val);
        EXPECT_EQ(a.DataHoraRecepcao.Val, EncodeDateTime(2016, 3, 10, 8, 0, 0, 0).Val);
        // The text has no processing time, and an absent date reads as zero rather than as a
        // failure.
        EXPECT_EQ(a.DataHoraProcess.Val, 0);
        // Same formula as in the text: items 0, 1 and 2 expect 1, 2 and 0.
        EXPECT_EQ(a.SituacaoProcCod, (i + 1) % 3);
    }

    // A date that does not read stops at that item and keeps the ones before.
    EXPECT_FALSE(Le(lista, "<RespostaListarArquivos><Arquivos><Arquivo><Recibo>A</Recibo></Arquivo>"
                           "<Arquivo><Recibo>B</Recibo><DataReferencia>05/03/2016</DataReferencia></Arquivo>"
                           "</Arquivos></RespostaListarArquivos>"));
    // The count is 2, not 1: the item joins the list before its date is read, so the failing one
    // is there too, with the Recibo that came before the bad date. It is not 5 either, so the
    // three items of the previous reading are gone. After a false the list may therefore hold a
    // half-filled last item.
    ASSERT_EQ(lista.Arquivos.Count(), 2);
    EXPECT_EQ(lista.Arquivos.Items(0).Recibo, "A");
    EXPECT_EQ(lista.Arquivos.Items(1).Recibo, "B");
}

TEST(RetornoBlocoX, TransmiteEstoqueLidoComoTextoVerdadeiroQuandoNaoBooleano) {
    // Of these rows just the lower-case "false" gives false. "N", an empty element and a missing
    // one all give true, so the field's default is true and a text that is not a boolean does not
    // turn it off.
    const struct {
        const char* Elemento;
        bool Esperado;
    } casos[] = {{"<TransmiteEstoque>false</TransmiteEstoque>", false},
                 {"<TransmiteEstoque>N</TransmiteEstoque>", true},
                 {"<TransmiteEstoque></TransmiteEstoque>", true},
                 {"", true},
                 {"<TransmiteEstoque>TRUE</TransmiteEstoque>", true}};
    for (const auto& c : casos) {
        // Names the failing row in the test output; the row for the missing element shows as an
        // empty trace.
        SCOPED_TRACE(c.Elemento);
        TRetConsPendContribuinteBlocoX r;
        // The std::string starts the chain because two character pointers cannot be joined with +.
        EXPECT_TRUE(Le(r, std::string("<RespostaConsultarPendenciasContribuinte>") + c.Elemento +
                              "</RespostaConsultarPendenciasContribuinte>"));
        EXPECT_EQ(r.TransmiteEstoque, c.Esperado);

        TRetConsPendDesenvolvedorPafEcfBlocoX d;
        // The root name comes from the class itself, so this test follows the reader if the
        // constant changes. Here the flag sits inside the establishment, not directly under the
        // root, and the same rule must hold at both depths.
        EXPECT_TRUE(Le(d, std::string("<") + TRetConsPendDesenvolvedorPafEcfBlocoX::ElementoResposta +
                              "><Estabelecimentos><Estabelecimento><IE>1</IE>" + c.Elemento +
                              "</Estabelecimento></Estabelecimentos></" +
                              TRetConsPendDesenvolvedorPafEcfBlocoX::ElementoResposta + ">"));
        ASSERT_EQ(d.Estabelecimentos.Count(), 1);
        EXPECT_EQ(d.Estabelecimentos.Items(0).TransmiteEstoque, c.Esperado);
    }
}

TEST(RetornoBlocoX, PendenciasDoContribuinteEmTodasAsListas) {
    // Builds one Pendencias and one Avisos list whose texts carry the owner's name: for "E1" they
    // say "Falta E1", "E1-R1", "E1-R2" and "Aviso E1". An entry attached to the wrong owner is
    // thus visible. The outer Recibo element is the list item and the inner one its field, so a
    // reader has to tell the two levels apart by position, not by name.
    auto pendencias = [](const std::string& p) {
        return "<Pendencias><Pendencia><Codigo>10</Codigo><Descricao>Falta " + p +
               "</Descricao><Quantidade>2</Quantidade><Recibos><Recibo><Recibo>" + p +
               "-R1</Recibo></Recibo><Recibo><Recibo>" + p +
               "-R2</Recibo></Recibo></Recibos></Pendencia></Pendencias><Avisos><Aviso><Codigo>7</Codigo>"
               "<Descricao>Aviso " +
               p + "</Descricao></Aviso></Avisos>";
    };
    std::string texto = "<RespostaConsultarPendenciasContribuinte><IE>254</IE>"
                        "<SituacaoOperacaoCodigo>0</SituacaoOperacaoCodigo>"
                        "<DataInicioObrigacao>2017-01-01</DataInicioObrigacao>"
                        "<TransmiteEstoque>true</TransmiteEstoque><ReducoesZ>";
    // Two devices are needed to show that the second starts with lists of its own rather than
    // adding to those of the first.
    for (const char* ecf : {"E1", "E2"})
        texto += std::string("<Ecf><NumeroFabricacaoEcf>") + ecf +
                 "</NumeroFabricacaoEcf><SituacaoPafEcfCodigo>1</SituacaoPafEcfCodigo>"
                 "<SituacaoPafEcfDescricao>Autorizado</SituacaoPafEcfDescricao>"
                 "<QuantidadePendencias>1</QuantidadePendencias><QuantidadeAvisos>1</QuantidadeAvisos>" +
                 pendencias(ecf) + "</Ecf>";
    // The totals 4 and 3 deliberately disagree with the single Estoque that follows, which has one
    // pending item and one notice.
    texto += "</ReducoesZ><Estoques><QuantidadePendencias>4</QuantidadePendencias>"
             "<QuantidadeAvisos>3</QuantidadeAvisos><Estoque><DataReferencia>2017-01-31</DataReferencia>" +
             pendencias("S1") + "</Estoque></Estoques></RespostaConsultarPendenciasContribuinte>";

    TRetConsPendContribuinteBlocoX r;
    ASSERT_TRUE(Le(r, texto));
    EXPECT_EQ(r.IE, "254");
    EXPECT_EQ(r.DataObrigacao.Val, EncodeDate(2017, 1, 1).Val);
    ASSERT_EQ(r.ReducaoZ.ECFs.Count(), 2);
    // Each pass checks one device down to its receipts; the expected texts are rebuilt from its
    // name, so order in the list must match order in the document.
    for (int i = 0; i < 2; ++i) {
        const TRetECFBlocoX& e = r.ReducaoZ.ECFs.Items(i);
        const std::string nome = i == 0 ? "E1" : "E2";
        EXPECT_EQ(e.NumeroFabricacao, nome);
        EXPECT_EQ(e.SituacaoPafEcfCod, 1);
        EXPECT_EQ(e.SituacaoPafEcfStr, "Autorizado");
        EXPECT_EQ(e.QtdPendencias, 1);
        ASSERT_EQ(e.Pendencias.Count(), 1);
        const TRetPendenciaBlocoX& p = e.Pendencias.Items(0);
        EXPECT_EQ(p.Codigo, 10);
        EXPECT_EQ(p.Descricao, "Falta " + nome);
        EXPECT_EQ(p.Quantidade, 2);
        // Two receipts per pending item, at the third level of nesting: device, pending item,
        // receipt.
        ASSERT_EQ(p.Recibos.Count(), 2);
        EXPECT_EQ(p.Recibos.Items(0).Recibo, nome + "-R1");
        EXPECT_EQ(p.Recibos.Items(1).Recibo, nome + "-R2");
        ASSERT_EQ(e.Avisos.Count(), 1);
        EXPECT_EQ(e.Avisos.Items(0).Codigo, 7);
        EXPECT_EQ(e.Avisos.Items(0).Descricao, "Aviso " + nome);
    }
    // The totals are taken from their own elements and not counted from the list, which has one
    // entry.
    EXPECT_EQ(r.Estoques.QtdPendencias, 4);
    EXPECT_EQ(r.Estoques.QtdAvisos, 3);
    // Estoques is both a list and the holder of the totals, whereas ReducaoZ keeps its devices in
    // a separate ECFs list.
    ASSERT_EQ(r.Estoques.Count(), 1);
    EXPECT_EQ(r.Estoques.Items(0).DataReferencia.Val, EncodeDate(2017, 1, 31).Val);
    ASSERT_EQ(r.Estoques.Items(0).Pendencias.Count(), 1);
    EXPECT_EQ(r.Estoques.Items(0).Pendencias.Items(0).Recibos.Count(), 2);
    EXPECT_EQ(r.Estoques.Items(0).Avisos.Items(0).Descricao, "Aviso S1");
}
