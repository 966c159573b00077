// The DAV document's pricing: the price table in use and its change, the default tint product, a tint formula's
// price, the item's own price and the plan's price rule; the stored header's version read back.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "shared/db/KVUFuncoesUniDAC.h"

#include <memory>

namespace {

using campos_linha::Numero;
using campos_linha::R4;
using campos_linha::Texto;

using campos_linha::Escreve;

} // namespace

// Picks the price table in three steps: the header's or the station's, depending on
// ChecaTabelaPreco, then a check against qr_TabPre, then the screen's table if that check fails.
// Both arguments are outputs, and what they held on entry is overwritten.
void TDocumentoPedix::TabelaUtilizada(std::string& FilPre, std::string& CodPre) {
    EscreveLogPedido("TabelaUtilizada", "1");
    TdmPedix& dm = Dados();
    // 1.
    if (Precos.ChecaTabelaPreco) {
        FilPre = Campo(dm.qr_Pedido, "FILPRE");
        CodPre = Campo(dm.qr_Pedido, "CODPRE");
    } else {
        FilPre = ConfigTexto("Preco", "FilialPreco");
        CodPre = ConfigTexto("Preco", "CodigoPreco");
    }
    // 2. The list of the valid tables, unfiltered while it is searched.
    TDataSet& tabelas = dm.qr_TabPre;
    // The destructor runs on each way out, also when Locate throws, so the controls disabled below
    // are enabled again.
    struct TRestaura {
        TDataSet& d;
        bool filtrado;
        ~TRestaura() {
            d.SetFiltered(true);
            d.EnableControls();
        }
    } restaura{tabelas, tabelas.Filtered()};
    tabelas.DisableControls();
    tabelas.SetFiltered(false);
    // A blank half of the key or a closed list ends the test before any search. The code is
    // searched as a number: " 12 " looks for 12, and a text that is not a number looks for -1.
    const bool valida = !Trim(FilPre).empty() && !Trim(CodPre).empty() && tabelas.Active() &&
                        tabelas.Locate("CODFIL;CODPRE", {Variant(FilPre), Variant(StrToIntDef(Trim(CodPre), -1))});
    // The screen's pair is taken as it is; it is not searched in the list.
    if (!valida) {
        FilPre = Precos.FilialPrecoTela;
        CodPre = Precos.CodigoPrecoTela;
    }
    EscreveLogPedido("TabelaUtilizada", "2");
}

// The test for an empty default comes first, because without it a product with a blank reference
// would match a default that was never set.
bool TDocumentoPedix::EhReferenciaPadraoTinta(const std::string& REFPRO) const {
    return !ProdutoPadraoTinta.REFPRO.empty() && REFPRO == ProdutoPadraoTinta.REFPRO;
}

// The four parts are compared exactly, with no trimming or padding, so callers must pass them in
// the same form the default product holds.
bool TDocumentoPedix::EhProdutoPadraoTinta(const std::string& FILMAT, const std::string& CODMAT,
                                           const std::string& CODCOR, const std::string& CODTAM) const {
    const TProdutoPadraoTinta& p = ProdutoPadraoTinta;
    return FILMAT == p.FILMAT && CODMAT == p.CODMAT && CODCOR == p.CODCOR && CODTAM == p.CODTAM;
}

// Prices one formula, FILTIN and SEQTIN, in one price table. When the query finds no row, the
// result comes back just as it was constructed, so callers get no error for an unknown formula.
TDadosTinta TDocumentoPedix::ConsultaPrecoTinta(const std::string& FILTIN, const std::string& SEQTIN,
                                                const std::string& FILPRE, const std::string& CODPRE) {
    TDadosTinta dados;
    std::unique_ptr<TDbQuery> q = TFuncoesUniDAC::CriaQuery(&Dados().Conexao());
    // Each ingredient is rounded to cents before the sum, and the total is then raised to the
    // highest PRECO_MIN among rows with COD_BASE above zero. Ingredients at 15.00 and 2.40 make
    // 17.40: a minimum of 20.00 gives PRECOV 20.00 and VLRDIF 2.60, while a minimum of 10.00 or
    // zero gives 17.40 and 0. The joins are inner, so an ingredient without a price in this table
    // adds nothing. Only items of type 'B' add weight.
    q->SQL().SetText(R"(SELECT F.CODFIL, F.SEQUEN, F.DESMAT, F.ESPMAT, F.PESBRU, F.PESLIQ,
       CAST(CASE WHEN F.PRECO < F.MINIMO AND F.MINIMO > 0 THEN F.MINIMO ELSE F.PRECO END AS NUMERIC(15,4)) AS PRECOV,
       CAST(CASE WHEN F.PRECO < F.MINIMO AND F.MINIMO > 0 THEN F.MINIMO - F.PRECO ELSE 0 END AS NUMERIC(15,4)) AS VLRDIF
  FROM (SELECT TIN.CODFIL, TIN.SEQUEN, TIN.DESMAT, TIN.ESPMAT,
               SUM(ROUND(ITI.QTDITE * PRE.PRECOV, 2)) AS PRECO,
               SUM(CASE WHEN ITI.TIPITI = 'B' THEN NVL(GRA.PESBRU, 0) ELSE 0 END) AS PESBRU,
               SUM(CASE WHEN ITI.TIPITI = 'B' THEN NVL(GRA.PESLIQ, 0) ELSE 0 END) AS PESLIQ,
               NVL(MAX(CASE WHEN NVL(GSC.COD_BASE, 0) > 0 THEN NVL(GSC.PRECO_MIN, 0) END), 0) AS MINIMO
          FROM KV_ITI ITI
          JOIN KV_GRAXSC GSC ON GSC.CODFIL = ITI.FILCXS AND GSC.ID = ITI.ID_CXS
          JOIN KV_TIN TIN ON TIN.CODFIL = ITI.CODFIL AND TIN.SEQUEN = ITI.SEQUEN
          JOIN KV_GRA GRA ON GRA.FILMAT = GSC.FILMAT AND GRA.CODMAT = GSC.CODMAT AND GRA.CODCOR = GSC.CODCOR
                         AND GRA.CODTAM = GSC.CODTAM
          JOIN KV_PRE PRE ON PRE.FILPRE = :FILPRE AND PRE.CODPRE = :CODPRE AND PRE.FILMAT = GSC.FILMAT
                         AND PRE.CODMAT = GSC.CODMAT AND PRE.CODCOR = GSC.CODCOR AND PRE.CODTAM = GSC.CODTAM
         WHERE ITI.CODFIL = :CODFIL AND ITI.SEQUEN = :SEQUEN AND ITI.FLGATI = 'T'
         GROUP BY TIN.CODFIL, TIN.SEQUEN, TIN.DESMAT, TIN.ESPMAT) F)");
    q->ParamByName("CODFIL").SetAsString(FILTIN);
    q->ParamByName("SEQUEN").SetAsString(SEQTIN);
    q->ParamByName("FILPRE").SetAsString(FILPRE);
    // The code is bound as an integer here, and a text that is not a number becomes 0.
    q->ParamByName("CODPRE").SetAsInteger(StrToIntDef(Trim(CODPRE), 0));
    q->Open();
    if (!q->IsEmpty()) {
        dados.CODFIL = q->FieldByName("CODFIL").AsString();
        dados.SEQUEN = q->FieldByName("SEQUEN").AsString();
        dados.DESMAT = q->FieldByName("DESMAT").AsString();
        dados.ESPMAT = q->FieldByName("ESPMAT").AsString();
        dados.PRECOV = q->FieldByName("PRECOV").AsFloat();
        dados.PESBRU = q->FieldByName("PESBRU").AsFloat();
        dados.PESLIQ = q->FieldByName("PESLIQ").AsFloat();
        dados.VLRDIF = q->FieldByName("VLRDIF").AsFloat();
    }
    return dados;
}

// Hands its arguments to Precos.PrecoDoItem in the same order. Nearly all the neighbours are
// strings, so two swapped arguments would still compile; change both lists together.
void TDocumentoPedix::AtualizaPreco(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                                    const std::string& CODTAM, const std::string& FILPRE, const std::string& CODPRE,
                                    const std::string& FILPGT, const std::string& CODPGT, const std::string& CODFIL,
                                    double ValorItem, const std::string& Promocao, const std::string& FILLOT,
                                    const std::string& SEQLOT, double DESIDE, double INDDES, bool AvisaLote,
                                    const std::string& FILTIN, const std::string& SEQTIN, bool MantemValorTinta,
                                    double Quantidade) {
    Precos.PrecoDoItem(FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, FILPGT, CODPGT, CODFIL, ValorItem, Promocao,
                       FILLOT, SEQLOT, DESIDE, INDDES, AvisaLote, FILTIN, SEQTIN, MantemValorTinta, Quantidade);
}

// Checks the current row of qr_Item against the plan's price rule. Mensagem comes back empty when
// the item passes; otherwise it holds the text for the seller, and the price table has been
// applied again through DoAlteraTabela.
void TDocumentoPedix::VerificaPrecosOrcamento(std::string& Mensagem) {
    EscreveLogPedido("VerificaPrecosOrcamento", "1");
    Mensagem.clear();
    TdmPedix& dm = Dados();
    TDataSet &item = dm.qr_Item, &h = dm.qr_Pedido;
    // 1.
    const bool tinta = EhProdutoPadraoTinta(Campo(item, "FILMAT"), Campo(item, "CODMAT"), Campo(item, "CODCOR"),
                                            Campo(item, "CODTAM"));
    double precoTinta = 0;
    // The default tint product is compared with its formula's price in the table in use, not with
    // the item's PRECOV, so the formula is queried only for that product.
    if (tinta) {
        std::string filPre, codPre;
        TabelaUtilizada(filPre, codPre);
        precoTinta = ConsultaPrecoTinta(Campo(item, "FILTIN"), Campo(item, "SEQTIN"), filPre, codPre).PRECOV;
    }
    // The rule is a single value, so the "M" and "F" checks exclude each other and at most one
    // text ends up in the message.
    const std::string regra = Campo(h, "PLA_PREINF");
    // 2. A discount beyond the lot's abatement.
    if (regra == "M" && R4(Numero(item, "TAXDES") - Numero(item, "LOT_PERABA")) < 0)
        Mensagem = "Este plano não aceita descontos, os valores foram alterados para seus preços originais.";
    // 3.
    if (regra == "F" && Campo(item, "PROMOC") == "N") {
        // The lot's reduction is added back before comparing: a VLRITE of 95 with a UNI_VLRABA of
        // 5 stands for 100, which matches a PRECOV of 100 and is not a change.
        const double p = R4(Numero(item, "VLRITE") + Numero(item, "UNI_VLRABA"));
        if ((tinta ? R4(precoTinta) : R4(Numero(item, "PRECOV"))) != p)
            Mensagem +=
                "Este plano não aceita mudanças no preço, os valores foram alterados para seus preços originais.";
    }
    // 4.
    if (Mensagem.empty())
        return;
    // DoAlteraTabela works from the description shown on the screen, so the header's own table is
    // put there first.
    if (Precos.ChecaTabelaPreco) {
        std::string descricao;
        Precos.TabelaPrecos(Campo(h, "FILPRE"), Campo(h, "CODPRE"), descricao);
        Tela().MostraTabelaPreco(descricao);
    }
    DoAlteraTabela(true);
}

// Turns the table shown on the screen into the one in use: the station's configuration and the
// order header take its key, and then the items and their services are priced again. While
// Desfazendo is set, the header is not written and nothing is repriced.
void TDocumentoPedix::DoAlteraTabela(bool pCombo) {
    // The box and a restored table take the same way.
    (void)pCombo;
    EscreveLogPedido("DoAlteraTabela", "1");
    TdmPedix& dm = Dados();
    TDataSet& tabelas = dm.qr_TabPre;
    // With no table to choose from, only the screen's text is cleared; configuration, header and
    // prices stay as they were.
    if (!tabelas.Active() || tabelas.IsEmpty()) {
        Tela().MostraTabelaPreco("");
        EscreveLogPedido("DoAlteraTabela", "2");
        return;
    }
    // 1.
    const std::string descricao = Precos.DescricaoTabelaMostrada;
    if (descricao.empty() || !tabelas.Locate("DESPRE", Variant(descricao)))
        Tela().MostraTabelaPreco("");
    const std::string filial = Texto(tabelas, "CODFIL"), codigo = Texto(tabelas, "CODPRE");
    TDataSet &cabecalho = dm.qr_Pedido, &itens = dm.qr_Item;
    const bool comCabecalho = cabecalho.Active() && !cabecalho.IsEmpty();
    // Read before DefineConfig overwrites the configuration below, because these values become the
    // previous table there.
    const std::string filialEstacao = ConfigTexto("Preco", "FilialPreco"),
                      codigoEstacao = ConfigTexto("Preco", "CodigoPreco");
    // The shown table must match the station's pair and also the header's CODPRE. With station and
    // screen both at 001/5 but a header at 3, the other branch runs and the items are repriced.
    if (filialEstacao == filial && codigoEstacao == codigo && codigoEstacao == Campo(cabecalho, "CODPRE")) {
        // 2.
        if (!Desfazendo && comCabecalho) {
            Escreve(cabecalho, "FILPRE", Variant(filial));
            Escreve(cabecalho, "CODPRE", Variant(codigo));
        }
        Precos.TabelaAlterada = false;
    } else {
        // 3.
        Precos.FilialPrecoAnterior = filialEstacao;
        Precos.CodigoPrecoAnterior = codigoEstacao;
        DefineConfig("Preco", "FilialPreco", filial);
        DefineConfig("Preco", "CodigoPreco", codigo);
        // Set only when the table changes, whereas ExigeQuantidadeTela at the end follows the
        // table on both branches.
        Precos.ExigeQuantidadeGravacao = Campo(tabelas, "TOTQTD") == "T";
        Precos.TabelaAlterada = true;
        if (!Desfazendo && comCabecalho) {
            Escreve(cabecalho, "FILPRE", Variant(filial));
            Escreve(cabecalho, "CODPRE", Variant(codigo));
            Escreve(cabecalho, "TPRCT1", tabelas.FieldByName("CATEG1").Value());
            Escreve(cabecalho, "TPRCT2", tabelas.FieldByName("CATEG2").Value());
            Escreve(cabecalho, "TPRCT3", tabelas.FieldByName("CATEG3").Value());
        }
    }
    // 4.
    if (itens.Active() && !itens.IsEmpty() && Precos.TabelaAlterada && !Desfazendo) {
        // The items come first: services priced as a percentage take their value from the item's
        // VLRENT, so they are worked out again only after TrocaTabela. Passing true covers the
        // services of all items, not just the current one.
        TrocaTabela(filial, codigo);
        RecalculaServicosAdicionais(true);
    }
    // 5.
    Precos.ExigeQuantidadeTela = Campo(tabelas, "TOTQTD") == "T";
    EscreveLogPedido("DoAlteraTabela", "2");
}

// Copies the stored SIGNAT of this order into the header. It runs on the shared qr_UsoGeral and
// closes it, so a caller must not be reading from that query across this call.
void TDocumentoPedix::AtualizaSignatPedido() {
    EscreveLogPedido("AtualizaSignatPedido", "1");
    TdmPedix& dm = Dados();
    TDataSet& cabecalho = dm.qr_Pedido;
    TDbDataSet& q = dm.qr_UsoGeral;
    q.Close();
    q.SQL().SetText("SELECT SIGNAT FROM KV_ORC WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED");
    // The three names serve both as header columns and as query parameters, so they must stay
    // equal in the two places.
    for (const char* chave : {"CODFIL", "TIPPED", "NUMPED"})
        q.ParamByName(chave).SetAsString(Campo(cabecalho, chave));
    q.Open();
    // If the order is not stored yet or the header is closed, SIGNAT keeps its value. The copy has
    // to happen before the query is closed.
    if (!q.IsEmpty() && cabecalho.Active())
        Escreve(cabecalho, "SIGNAT", q.FieldByName("SIGNAT").Value());
    q.Close();
    EscreveLogPedido("AtualizaSignatPedido", "2");
}
