// The bonus DAV of a redemption as products: header and items at purchase price, the product detail copied into
// each item, the taxes through the tax engine, the ICMS exemption of exempt entities and the totals.
#include "sales/finance/KVFCDBON.h"

#include "platform/data/EditMode.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/AtributosFiscaisItem.h"
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/ProximoNSU.h"
#include "sales/dav/TabelasImpostosItem.h"
#include "sales/dav/TabelasModeloImpostos.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVDPEDIX_SQL.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUNovoCodigo.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/tax/KVUImpostos.h"

#include <memory>

using modelo_impostos::kEstaduaisComum;
using modelo_impostos::kFederaisComum;
using modelo_impostos::kProdutoComum;
using modelo_impostos::Preenche;
using modelo_impostos::TCampo;
using modelo_impostos::TColuna;
using modelo_impostos::TTabelaLigada;

namespace {

using TC = TColuna;

std::string Texto(TDataSet& pDados, const char* pColuna) {
    return pDados.FieldByName(pColuna).AsString();
}

double Real(TDataSet& pDados, const char* pColuna) {
    return pDados.FieldByName(pColuna).AsFloat();
}

// A value into a column, whatever its read-only mark.
void Grava(TDataSet& pDados, const std::string& pColuna, const Variant& pValor) {
    // The mark is read first, lifted for this one write and put back, so the column is as locked
    // for other writers afterwards as it was before.
    TField& f = pDados.FieldByName(pColuna);
    const bool trava = f.ReadOnly();
    f.SetReadOnly(false);
    f.SetValue(pValor);
    f.SetReadOnly(trava);
}

// Step 1 of the detail copy: the product columns taken as they are.
constexpr const char* kDetalheProduto[] = {
    "ESPMAT", "DESMAR", "UNIMED", "DECIMA", "NOMDIV", "NOMITDIV", "NOMSUB", "NOMITSUB",   "REFPRO", "MONTAR",
    "PODEMT", "REFBAS", "PTOQTD", "PERCOM", "CUSREP", "DESMAX",   "PERLUC", "NUMEXT",     "BRINDE", "LUCSUB",
    "LOCALI", "SUBTRI", "DESECF", "TIPPRO", "RESICM", "VALCON",   "MINQTD", "CONTRA",     "CODMOE", "CONTRO",
    "CONAPL", "OBSERV", "VALEST", "PESLIQ", "PESBRU", "QTDMUL",   "CODRGC", "RGC_FLGENC", "DESFRE", "SUBFRE"};

// Step 2: the branch state's tax columns and the municipal ones.
const std::vector<const char*> kOrigem = {"IUF_REGESP",    "ICM_RESICM", "IUF_SUBTRI", "IUF_CALSUB", "IES_ICMSES",
                                          "IRE_ICMSRE",    "IRE_REDCON", "IRE_APLCON", "IR1_ICMSR1", "IR2_ICMSR2",
                                          "IUF_REDSIM",    "IUF_FLGRED", "IUF_MVAVEN", "IUF_MVAC07", "IUF_MVAC12",
                                          "IME_ICMSME",    "IUF_PERSRV", "IUF_INSAGR", "IUF_ICMISE", "IUF_REDICM",
                                          "IUF_REGESPIMP", "IUF_REDINT", "IMU_CODCID", "IMU_SITTRI", "ISS_RESISS"};

// Step 5: the federal columns.
const std::vector<const char*> kFederaisDetalhe = {"IPI_RESIPI", "IRR_RESIRR", "PRO_ISEPIS", "PRO_SUBFED", "PRO_ORIPRO",
                                                   "PRO_RETCOF", "PRO_COD_EX", "PRO_SITIPI", "PRO_SITPIS", "PRO_VLRPIS",
                                                   "PRO_VLRCOF", "PRO_VENPIS", "PRO_VENCOF", "PRO_TIPMPB"};

// Zeroed for a delivery to another state.
constexpr const char* kColunasInterestadual[] = {"REDICM", "REDSUB", "BASSTC", "VLRSTC",   "MVAVEN", "DESRAT",
                                                 "VLRSEG", "TAXICM", "TAXSUB", "BASICM",   "VLRICM", "BASIPI",
                                                 "VLRIPI", "BASSUB", "VLRSUB", "VLRIPIFRE"};

// ---- Tax inputs, in the order of their table ----

constexpr TCampo<TImpostosConfiguracoes> kConfiguracoes[] = {
    {"CFG_CHAVEPARCEIRO",
     [](TImpostosConfiguracoes& r, const TC& c) { r.SetChaveParceiroVendaAoConsumidor(c.Texto()); }},
    {"CFG_TRANSPICM", [](TImpostosConfiguracoes& r, const TC& c) { r.TransporteMercadoriasICMS = c.Logico(); }},
};

// Each row pairs a column name with the setter for it. ModeloImpostosDAV hands this table to
// Preenche together with qrDAV, so the header query has to deliver every column named here.
constexpr TCampo<TImpostosDocumento> kDocumento[] = {
    {"VLRDES", [](TImpostosDocumento& r, const TC& c) { r.DescAcres = c.Real(); }},
    {"VLRFRE", [](TImpostosDocumento& r, const TC& c) { r.ValorFrete = c.Real(); }},
    {"VLRSEG", [](TImpostosDocumento& r, const TC& c) { r.ValorSeguro = c.Real(); }},
};

// The branch's values also come from the DAV header: the DFIL_ columns are read from qrDAV, not
// from qrFilial.
constexpr TCampo<TImpostosFilial> kFilial[] = {
    {"DFIL_UFLOJA", [](TImpostosFilial& r, const TC& c) { r.UFLoja = c.Texto(); }},
    {"DFIL_BASICM_MAJ", [](TImpostosFilial& r, const TC& c) { r.BaseICMSMajorada = c.Logico(); }},
    {"DFIL_RED_CF", [](TImpostosFilial& r, const TC& c) { r.ReducaoBaseICMSConsumidorFinal = c.Logico(); }},
    {"DFIL_SUBSTITUTA", [](TImpostosFilial& r, const TC& c) { r.Substituta = c.Logico(); }},
};

// The FILCLI row builds the partner's key from two columns, FILCLI followed by CODCLI: "01" and
// "000123" are passed on as "01000123". ModeloImpostosDAV compares this key with the one from
// CFG_CHAVEPARCEIRO, so both must be built the same way.
constexpr TCampo<TImpostosParceiro> kParceiro[] = {
    {"SIMPLE", [](TImpostosParceiro& r, const TC& c) { r.Simples = c.Logico(); }},
    {"CLI_ISENTO", [](TImpostosParceiro& r, const TC& c) { r.Isento = c.Logico(); }},
    {"CLI_INSEST", [](TImpostosParceiro& r, const TC& c) { r.InscEstadual = c.Texto(); }},
    {"FILCLI", [](TImpostosParceiro& r, const TC& c) { r.SetChaveParceiro(c.Texto() + c.Outra("CODCLI").Texto()); }},
    {"CLI_TIPDOC", [](TImpostosParceiro& r, const TC& c) { r.TipoDocumento = TEnum::TipoDocumentoFromStr(c.Texto()); }},
    {"CLI_FLGTIP", [](TImpostosParceiro& r, const TC& c) { r.TipoParceiro = TEnum::TipoParceiroFromInt(c.Inteiro()); }},
};

// CalcTribut is true for exactly "T"; blank or other text turns it off.
constexpr TCampo<TImpostosNatureza> kNatureza[] = {
    {"DNAT_TRIBUT", [](TImpostosNatureza& r, const TC& c) { r.CalcTribut = c.Texto() == "T"; }},
    {"DNAT_SERVIN", [](TImpostosNatureza& r, const TC& c) { r.SerieVinculada = c.Texto(); }},
    {"DNAT_TIPNAT", [](TImpostosNatureza& r, const TC& c) { r.TipoNatureza = TEnum::TipoNaturezaFromStr(c.Texto()); }},
};

// One table serves both states of the document. The engine is reached only when the delivery state
// is blank or equal to the branch's, so the DEST_ columns stand for origin and destination alike.
constexpr TCampo<TImpostosUF> kUF[] = {
    {"DEST_PERICM", [](TImpostosUF& r, const TC& c) { r.AliqICMS = c.Real(); }},
    {"DEST_ICMINT", [](TImpostosUF& r, const TC& c) { r.AliqICMSInterno = c.Real(); }},
    {"DEST_NORINT", [](TImpostosUF& r, const TC& c) { r.NormalInterno = c.Logico(); }},
    {"DEST_ICMIMP", [](TImpostosUF& r, const TC& c) { r.AliqICMSImportacao = c.Real(); }},
    {"DEST_ESTADO", [](TImpostosUF& r, const TC& c) { r.SetSiglaUF(c.Texto()); }},
};

// VLRCUS is a line value and VLRENT a unit price. GeraDAVBonus stores 3 pieces at 12.50 as VLRCUS
// 37.50 and VLRENT 12.50, so SetPrecoVenda receives 37.50 and SetPrecoUnitarioSemVariacoes 12.50.
constexpr TCampo<TImpostosItemDocumento> kItem[] = {
    {"VLRCUS", [](TImpostosItemDocumento& r, const TC& c) { r.SetPrecoVenda(c.Real()); }},
    {"QTDITE", [](TImpostosItemDocumento& r, const TC& c) { r.SetQuantidadeVendida(c.Real()); }},
    {"VLRENT", [](TImpostosItemDocumento& r, const TC& c) { r.SetPrecoUnitarioSemVariacoes(c.Real()); }},
    {"VLRFRE", [](TImpostosItemDocumento& r, const TC& c) { r.ValorFreteRateado = c.Real(); }},
    {"BASICM", [](TImpostosItemDocumento& r, const TC& c) { r.BaseICMS = c.Real(); }},
    {"VLRICM", [](TImpostosItemDocumento& r, const TC& c) { r.ValorICMS = c.Real(); }},
    {"BASSUB", [](TImpostosItemDocumento& r, const TC& c) { r.BaseST = c.Real(); }},
    {"VLRSUB", [](TImpostosItemDocumento& r, const TC& c) { r.ValorST = c.Real(); }},
};

} // namespace

// The redemption as products: steps 1 to 4, in one transaction with the DAV.
void TfrmResgateBonus::ResgataProdutos() {
    // The price check and the sum run before the transaction opens. Inside it the bonus rows are
    // consumed in the cache, the DAV is built and the caches are applied. A failure at any of
    // these points ends in the one catch below, which tidies the DAV's datasets, shows the text
    // and aborts.
    TdmResgateBonus& d = dm();
    TDataSet& p = d.qrResgateProduto;
    std::string numero;
    try {
        VerificaPrecosDAV();
        // The sum is kept as Currency rather than double, so that fractions such as 0.10 + 0.20
        // leave no binary remainder in the quantity that ConsomeBonus has to cover.
        Currency soma;
        for (p.First(); !p.Eof(); p.Next())
            soma += Currency(p.FieldByName("TOTBON").AsFloat());
        EmTransacao([&] {
            ConsomeBonus(soma.ToDouble(), "", "");
            std::string erro;
            // GeraDAVBonus swallows its exceptions and answers false. The answer has to become an
            // exception again here, because EmTransacao rolls back on an error and would otherwise
            // keep a half-built DAV.
            if (!GeraDAVBonus(erro, numero))
                throw Exception(erro);
            // GeraDAVBonus only posts the taxes, the exemption and the final totals into the
            // caches, and ConsomeBonus does the same with qrBonus. This loop sends them to the
            // database while the transaction is still open, the header before its items.
            for (TDataSet* ds : {static_cast<TDataSet*>(&d.qrDAV), static_cast<TDataSet*>(&d.qrItemDAV),
                                 static_cast<TDataSet*>(&d.qrBonus)})
                ds->ApplyUpdates();
        });
    } catch (const std::exception& e) {
        // The failure may come from the price check, before the DAV was opened, hence the test of
        // Active. A row still being edited is cancelled first, then the pending changes of the
        // cache are dropped.
        for (TDataSet* ds : {static_cast<TDataSet*>(&d.qrDAV), static_cast<TDataSet*>(&d.qrItemDAV)})
            if (ds->Active()) {
                if (IsEditing(*ds))
                    ds->Cancel();
                ds->CancelUpdates();
            }
        ExibeMensagem(std::string("Erro ao realizar \"Resgate de Produto\": ") + e.what(), "Erro", TTipoMensagem::Erro);
        // The user has already seen the message. EAbort is the silent exception: it stops the
        // caller's remaining steps without a second text.
        throw EAbort("");
    }
    // The cached changes are marked as done only after EmTransacao has returned. Until then the
    // catch above may still need them for CancelUpdates.
    for (TDataSet* ds : {static_cast<TDataSet*>(&d.qrDAV), static_cast<TDataSet*>(&d.qrItemDAV)})
        ds->CommitUpdates();
    ExibeMensagem("Resgate de Produto realizado com sucesso.\r\nDAV Bônus Nº: " + numero, "Aviso",
                  TTipoMensagem::Informacao);
}

// A product without a price row in the configured table would be stored but left out of the item query, its taxes
// and the DAV's total: it is refused before anything is built.
void TfrmResgateBonus::VerificaPrecosDAV() {
    // One query object is reused for all rows, closed before each new set of parameters. Colour
    // and size columns belong to the key, so a price row for one CODTAM does not cover another.
    // The first product without a price throws, and ResgataProdutos shows the text with the
    // product's DESMAT.
    TdmResgateBonus& d = dm();
    TDbQuery preco(&d.Conexao());
    preco.SQL().Add("SELECT 1 FROM KV_PRE WHERE FILPRE = :FILPRE AND CODPRE = :CODPRE AND FILMAT = :FILMAT AND "
                    "CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM");
    TDataSet& p = d.qrResgateProduto;
    for (p.First(); !p.Eof(); p.Next()) {
        preco.Close();
        preco.ParamByName("FILPRE").SetAsString(Texto(d.qrCFG, "FILPRE"));
        preco.ParamByName("CODPRE").SetAsInteger(d.qrCFG.FieldByName("CODPRE").AsInteger());
        for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
            preco.ParamByName(c).SetAsString(Texto(p, c));
        preco.Open();
        if (preco.Eof())
            throw Exception("Produto " + Texto(p, "DESMAT") + " sem preço na tabela de preços configurada!");
    }
}

// Steps 1 to 6 of the bonus DAV; any error gives false with its text.
bool TfrmResgateBonus::GeraDAVBonus(std::string& pErro, std::string& pNumero) {
    // The DAV is built in two passes. The first stores header and items one by one; then both are
    // reopened from the database, and taxes and totals are worked out on the reread rows. On
    // success the last changes are posted but not yet applied, which is left to ResgataProdutos.
    TdmResgateBonus& d = dm();
    TDataSet& dav = d.qrDAV;
    TDataSet& itens = d.qrItemDAV;
    try {
        // 1.
        CriaCabecalhoDAV();
        // The key and the price table are copied into strings because qrDAV is closed and reopened
        // further down, while these values are still needed.
        const std::string codfil = Texto(dav, "CODFIL"), tipped = Texto(dav, "TIPPED"), numped = Texto(dav, "NUMPED");
        const std::string filpre = Texto(dav, "FILPRE"), codpre = Texto(dav, "CODPRE");
        // 2.
        AbreItensDAV(codfil, tipped, numped, Sessao().FilialAtual, codpre, filpre, "IOR.NUMITE");
        // 3.
        TDataSet& p = d.qrResgateProduto;
        double acumulado = 0;
        int posicao = 0;
        p.DisableControls();
        for (p.First(); !p.Eof(); p.Next()) {
            ++posicao;
            CriaItemDAV();
            Grava(itens, "ORDITE", Variant(posicao));
            // NUMITE runs from 1 without gaps and must stay unique in the DAV: the items are
            // ordered by it, the tax engine's results are found again by it, and the exemption
            // rows are located by it.
            Grava(itens, "NUMITE", Variant(posicao));
            for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
                Grava(itens, c, p.FieldByName(c).Value());
            const double quantidade = Real(p, "QTDREG"), preco = Real(p, "PRECOM");
            Grava(itens, "QTDITE", Variant(quantidade));
            Grava(itens, "VLRITE", Variant(preco));
            Grava(itens, "VLRENT", Variant(preco));
            // VLRCUS and VLRPGT hold the value of the line, VLRITE and VLRENT that of one piece.
            // With quantity 3 and price 12.50, the first two get 37.50 and the other two 12.50.
            Grava(itens, "VLRCUS", Variant(quantidade * preco));
            Grava(itens, "VLRPGT", Variant(quantidade * preco));
            TDbDataSet& detalhe = d.qrDetalhe;
            // The detail is read anew for each item, so the query is closed before its parameters
            // change. They mix the item's product key with the header's price table, payment key
            // and customer state; CODMUL is the 0 that CriaItemDAV has just written.
            detalhe.Close();
            for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
                detalhe.ParamByName(c).SetAsString(Texto(itens, c));
            detalhe.ParamByName("FILPRE").SetAsString(filpre);
            // The price table code was kept as text, but the parameter is an integer. Blank or
            // non-numeric text becomes 0.
            detalhe.ParamByName("CODPRE").SetAsInteger(StrToIntDef(codpre, 0));
            detalhe.ParamByName("CODFIL").SetAsString(Sessao().FilialAtual);
            detalhe.ParamByName("DCODFIL").SetAsString(codfil);
            detalhe.ParamByName("CODMUL").SetAsInteger(itens.FieldByName("CODMUL").AsInteger());
            detalhe.ParamByName("FILPGT").SetAsString(Texto(dav, "FILPGT"));
            detalhe.ParamByName("CODPGT").SetAsString(Texto(dav, "CODPGT"));
            detalhe.ParamByName("UFCLIENTE").SetAsString(Texto(dav, "EENT_SIGEST"));
            detalhe.Open();
            // The copy has to come before the Post below, so that the detail columns are stored
            // with the item in the same insert.
            CopiaDetalheProduto(detalhe);
            acumulado += Real(itens, "VLRITE");
            itens.Post();
            EnsureEditing(dav);
            // VLRTOT and SINAL are provisional at this point; step 6 overwrites both with the
            // final total.
            Grava(dav, "VLRTOT", Variant(acumulado));
            Grava(dav, "SINAL", Variant(acumulado));
            dav.Post();
            // The header goes to the database before the item, so that an item row finds its
            // header. CriaCabecalhoDAV leaves the header unposted, so the first pass of this loop
            // is what inserts it; later passes update it.
            dav.ApplyUpdates();
            dav.CommitUpdates();
            itens.ApplyUpdates();
            itens.CommitUpdates();
        }
        p.EnableControls();
        // 4.
        d.AbreCabecalhoDAV(codfil, tipped, PreencheEsquerda(numped, U'0', 8));
        // The header must be reopened before the items, because AbreItensDAV takes the customer's
        // state from EENT_SIGEST of the current header row.
        AbreItensDAV(codfil, tipped, Texto(dav, "NUMPED"), Sessao().FilialAtual, codpre, filpre, "IOR.NUMITE");
        // 5.
        if (!CalculaImpostos(pErro))
            return false;
        // 6.
        CalculaTotais();
        // CalculaTotais has filled TOTITE, TOTSUB and TOTVLRIPIFRE without posting, and this block
        // completes the same edit. All seven columns are added, so a discount in VLRDES lowers the
        // total only when it is negative: 100 + 5 + 2 + 0 + 10 - 7 + 0 gives 110.
        EnsureEditing(dav);
        double total = 0;
        for (const char* c : {"TOTITE", "TOTSUB", "TOTVLRIPIFRE", "JURPAR", "VLRFRE", "VLRDES", "VLRSAD"})
            total += Real(dav, c);
        Grava(dav, "VLRTOT", Variant(total));
        Grava(dav, "SINAL", Variant(total));
        pNumero = Texto(dav, "NUMPED");
        dav.Post();
        return true;
    } catch (const std::exception& e) {
        d.qrResgateProduto.EnableControls();
        // The text travels to ResgataProdutos, which throws it again inside the transaction.
        pErro = e.what();
        return false;
    }
}

// Opens the header query under number "00000000" to have a dataset to append to, then fills the
// new row. The row is left in insert state; GeraDAVBonus posts it together with the first item.
// qrCFG and qrParceiro must already stand on the rows to be copied.
void TfrmResgateBonus::CriaCabecalhoDAV() {
    TdmResgateBonus& d = dm();
    TDataSet& dav = d.qrDAV;
    TDataSet& cfg = d.qrCFG;
    TDataSet& cli = d.qrParceiro;
    const std::string filial = Sessao().FilialAtual;
    d.AbreCabecalhoDAV(filial, "O", "00000000");
    dav.Append();
    const double contador =
        NovoCodigoUni(false, "ORC", "DAV", U'0', &d.Conexao(), "KV_ORC", false, 8, filial, "NUMPED", "CODFIL", d.qrDAV);
    // A counter below 1 means that no number was obtained. The exception ends GeraDAVBonus before
    // any row of the DAV is written.
    if (contador < 1)
        throw Exception("Não foi possível obter o número do DAV.");
    // The counter arrives as a double. The format "0" turns 123.0 into "123" without decimals, and
    // FormataNumPed then gives it the form in which NUMPED is stored.
    Grava(dav, "NUMPED", Variant(TfrmPedix::FormataNumPed(FormatFloat("0", contador))));
    Grava(dav, "CODSEQ", Variant(ProximoNSU(d.Conexao(), filial)));
    // The clock is read once, so all date columns agree even if midnight passes meanwhile. DATVAL
    // counts whole days from the date alone: with a validity of 15, a DAV made on 10 March at
    // 18:00 gets 25 March at 0:00.
    const TDateTime agora = Now();
    // The values are read as the table is built and written in the loop below, through Grava
    // because some columns may be read-only. FILENT, FILCOB and FILFAT all take the customer's
    // FILCLI, each with number 1. The amounts start at 0 rather than null.
    const struct {
        const char* Coluna;
        Variant Valor;
    } valores[] = {
        {"CODFIL", Variant(filial)},
        {"FILPGT", cfg.FieldByName("VC_FILPGT").Value()},
        {"CODPGT", cfg.FieldByName("VC_CODPGT").Value()},
        {"FILPRE", cfg.FieldByName("FILPRE").Value()},
        {"CODPRE", Variant(cfg.FieldByName("CODPRE").AsInteger())},
        {"TIPPED", Variant(std::string("O"))},
        {"PREDAV", Variant(std::string("D"))},
        {"ATU_EM", Variant(agora)},
        {"PED_EM", Variant(agora)},
        {"DATVAL", Variant(TDateTime(DateOf(agora).Val + Sessao().ValidadeOrcamento))},
        {"DATPRI", Variant(DateOf(agora))},
        {"DATENT", Variant(DateOf(agora))},
        {"FILCLI", cli.FieldByName("FILCLI").Value()},
        {"CODCLI", cli.FieldByName("CODCLI").Value()},
        {"FILENT", cli.FieldByName("FILCLI").Value()},
        {"NUMENT", Variant(1)},
        {"FILCOB", cli.FieldByName("FILCLI").Value()},
        {"NUMCOB", Variant(1)},
        {"FILFAT", cli.FieldByName("FILCLI").Value()},
        {"NUMFAT", Variant(1)},
        {"CODFIN", Variant(0)},
        {"FILUSU", Variant(Sessao().UsuarioFilial)},
        {"CODUSU", Variant(Sessao().UsuarioCodigo)},
        {"FILVEN", Variant(Sessao().UsuarioFilial)},
        {"CODVEN", Variant(Sessao().UsuarioCodigo)},
        {"FLGEST", Variant(std::string("A"))},
        {"FLGBON", Variant(std::string("T"))},
        {"CHVAPR", Variant(std::string("0"))},
        {"APROVA", Variant(std::string("A"))},
        {"VLRTOT", Variant(0)},
        {"VLRDES", Variant(0)},
        {"VLRPAR", Variant(0)},
        {"JURPAR", Variant(0)},
        {"PESBRU_ENT", Variant(0)},
        {"PESBRU", Variant(0)},
        {"PESLIQ", Variant(0)},
        {"SINAL", Variant(0)},
        {"QTDPAR", Variant(0)},
        {"TIPENT", Variant(std::string("0"))},
        {"SIGNAT", Variant(2)},
    };
    for (const auto& v : valores)
        Grava(dav, v.Coluna, v.Valor);
}

// Appends one item carrying the header's key and leaves it in insert state; GeraDAVBonus adds
// product, values and detail and then posts it. The header row must be current, since the key is
// read from it.
void TfrmResgateBonus::CriaItemDAV() {
    TDataSet& dav = dm().qrDAV;
    TDataSet& itens = dm().qrItemDAV;
    itens.Append();
    Grava(itens, "FILRES", dav.FieldByName("CODFIL").Value());
    Grava(itens, "CODFIL", dav.FieldByName("CODFIL").Value());
    Grava(itens, "TIPPED", dav.FieldByName("TIPPED").Value());
    Grava(itens, "NUMPED", dav.FieldByName("NUMPED").Value());
    Grava(itens, "FLGENC", Variant(std::string("F")));
    // FLGEST, PROMOC and TIPENT decide how CalculaTotais treats the row. "A" counts it by QTDITE,
    // "N" keeps it out of the promotion total, and TIPENT "0" keeps its weight out of PESBRU_ENT.
    Grava(itens, "FLGEST", Variant(std::string("A")));
    Grava(itens, "PROMOC", Variant(std::string("N")));
    Grava(itens, "ATU_EM", Variant(Now()));
    Grava(itens, "QTDENT", Variant(0));
    Grava(itens, "CODMUL", Variant(0));
    // A starting value: CalculaImpostos replaces it for the items that went through the tax
    // engine.
    Grava(itens, "ICMTIP", Variant(std::string("0")));
    Grava(itens, "TIPENT", Variant(std::string("0")));
}

void TfrmResgateBonus::CopiaDetalheProduto(TDataSet& pDetalhe) {
    TDataSet& item = dm().qrItemDAV;
    EnsureEditing(item);
    // Grava lifts the mark for its own writes only. CopiaAtributosFiscais also writes to this row,
    // so the marks of all columns are remembered and lifted here, then restored one by one at the
    // end.
    std::vector<std::pair<TField*, bool>> travas;
    for (int i = 0; i < item.FieldCount(); ++i) {
        travas.emplace_back(&item.Fields(i), item.Fields(i).ReadOnly());
        item.Fields(i).SetReadOnly(false);
    }
    // 1.
    Grava(item, "DESMAT", pDetalhe.FieldByName("DESMAT").Value());
    Grava(item, "DESCRI", pDetalhe.FieldByName("DESMAT").Value());
    // A column is copied only when both datasets have it, so a name missing from either query is
    // passed over without an error.
    for (const char* c : kDetalheProduto)
        if (pDetalhe.FindField(c) && item.FindField(c))
            Grava(item, c, pDetalhe.FieldByName(c).Value());
    // Source and target have different names here, so this column cannot go through the list
    // above.
    Grava(item, "PERIPI", pDetalhe.FieldByName("IPI_RESIPI").Value());
    // CriaItemDAV has already set FILRES to the header's branch. A null in the detail must not
    // erase it.
    if (!pDetalhe.FieldByName("FILRES").IsNull())
        Grava(item, "FILRES", pDetalhe.FieldByName("FILRES").Value());
    // 2. to 5.
    CopiaAtributosFiscais(item, pDetalhe, kOrigem, kFederaisDetalhe);
    for (auto& [f, trava] : travas)
        f->SetReadOnly(trava);
}

// Rebuilds the item query for one DAV and opens it. pOrdem is joined to the SQL as text, not
// passed as a parameter, so it has to be a column expression of that query, such as "IOR.NUMITE".
// qrDAV must be open, because the customer's state is taken from its current row.
void TfrmResgateBonus::AbreItensDAV(const std::string& pCodFil, const std::string& pTipPed, const std::string& pNumPed,
                                    const std::string& pFilialAtual, const std::string& pCodPre,
                                    const std::string& pFilPre, const std::string& pOrdem) {
    TdmResgateBonus& d = dm();
    TDbDataSet& itens = d.qrItemDAV;
    d.Conexao();
    itens.Close();
    itens.SQL().Clear();
    itens.SQL().Add(pedix_sql::Itens(false) + " ORDER BY " + pOrdem);
    itens.ParamByName("CODFIL").SetAsString(pCodFil);
    itens.ParamByName("TIPPED").SetAsString(pTipPed);
    itens.ParamByName("NUMPED").SetAsString(pNumPed);
    itens.ParamByName("FILPRE").SetAsString(pFilPre);
    itens.ParamByName("CODPRE").SetAsInteger(StrToIntDef(pCodPre, 0));
    itens.ParamByName("DCODFIL").SetAsString(pFilialAtual);
    itens.ParamByName("UFCLIENTE").SetAsString(Texto(d.qrDAV, "EENT_SIGEST"));
    itens.Open();
}

// Steps 4 and 5 of the taxes: configuration, document, branch, partner (the consumer-sale customer as an exempt
// Simples person), nature and the two states from the header.
std::unique_ptr<TImpostos> TfrmResgateBonus::ModeloImpostosDAV() {
    // Every input comes from the current row of qrDAV, so the header must have been reread with
    // its joined columns. The returned object owns the whole tree; its item list is still empty.
    TDataSet& dav = dm().qrDAV;
    auto impostos = std::make_unique<vendalo::TImpostos>();
    impostos->Configuracoes = std::make_unique<TImpostosConfiguracoes>();
    impostos->Documento = std::make_unique<TImpostosDocumento>();
    TImpostosConfiguracoes& cfg = *impostos->Configuracoes;
    TImpostosDocumento& doc = *impostos->Documento;
    Preenche(cfg, dav, kConfiguracoes);
    Preenche(doc, dav, kDocumento);
    doc.Filial = std::make_unique<TImpostosFilial>();
    Preenche(*doc.Filial, dav, kFilial);
    doc.Parceiro = std::make_unique<TImpostosParceiro>();
    TImpostosParceiro& parceiro = *doc.Parceiro;
    Preenche(parceiro, dav, kParceiro);
    // This comparison needs both keys, so it follows the filling of cfg and parceiro. The fixed
    // values also have to come after Preenche, which would otherwise overwrite them with the
    // customer's own data.
    if (parceiro.ChaveParceiro() == cfg.ChaveParceiroVendaAoConsumidor()) {
        parceiro.Simples = true;
        parceiro.Isento = true;
        parceiro.InscEstadual = "ISENTO";
        parceiro.TipoDocumento = TEnumTipoDocumento::TEnumTipoDocumento_RG;
        parceiro.TipoParceiro = TEnumTipoParceiro::TEnumTipoParceiro_Fisica;
    }
    doc.Natureza = std::make_unique<TImpostosNatureza>();
    Preenche(*doc.Natureza, dav, kNatureza);
    doc.UFOrigem = std::make_unique<TImpostosUF>();
    Preenche(*doc.UFOrigem, dav, kUF);
    auto destino = std::make_unique<TImpostosUF>();
    Preenche(*destino, dav, kUF);
    doc.SetUFDestino(std::move(destino));
    return impostos;
}

// Steps 1 to 10 of the taxes.
bool TfrmResgateBonus::CalculaImpostos(std::string& pErro) {
    // False makes GeraDAVBonus fail and so rolls back the whole redemption, DAV and bonus use
    // together. True means either that the taxes were calculated or that the delivery state calls
    // for none.
    TDataSet& dav = dm().qrDAV;
    TDataSet& itens = dm().qrItemDAV;
    // 1. and 2.
    if (Trim(Texto(dav, "CFG_CHAVEPARCEIRO")).empty()) {
        // ModeloImpostosDAV recognises the consumer-sale customer by this key, so a blank one is
        // refused before the inputs are built.
        pErro = "Informe o código do cliente destinado para Venda Ao Consumidor no KVConfig.";
        return false;
    }
    if (Trim(Texto(dav, "DNAT_TIPNAT")).empty()) {
        pErro = "Informe a natureza de Venda Ao Consumidor no KVConfig.";
        return false;
    }
    // 3. Delivery in another state: no taxes.
    const std::string entrega = Trim(Texto(dav, "EENT_SIGEST"));
    // Only a filled state that differs from the branch's takes this way. "SP" against "RJ" does; a
    // blank state, or "SP " against "SP", goes on to the tax engine.
    if (!entrega.empty() && entrega != Trim(Texto(dav, "DFIL_UFLOJA"))) {
        itens.DisableControls();
        for (itens.First(); !itens.Eof(); itens.Next()) {
            EnsureEditing(itens);
            for (const char* c : kColunasInterestadual)
                Grava(itens, c, Variant(0));
            // With the taxes at zero nothing is added to the item's value. CalculaTotais still
            // runs afterwards and finds VLRSUB and VLRIPIFRE at 0.
            Grava(itens, "VLRITESUB", itens.FieldByName("VLRITE").Value());
            itens.Post();
        }
        itens.EnableControls();
        return true;
    }
    // 4. and 5. The inputs; freed on every way out.
    const std::unique_ptr<TImpostos> impostos = ModeloImpostosDAV();
    TImpostosDocumento& doc = *impostos->Documento;
    // 6.
    if (!doc.Valida(impostos->Revisao())) {
        // The item list is still empty when this check runs, so an item cannot be the cause of the
        // failure.
        pErro = "Houve inconsistência no cálculo de impostos |FImpostos.Documento.Valida|.";
        return false;
    }
    // 7.
    {
        // The four column tables are tied to the item dataset once, ahead of the loop. Each
        // Preenche call inside it then reads the row on which itens stands.
        const TTabelaLigada<TImpostosItemDocumento> item(itens, kItem);
        const TTabelaLigada<TImpostosProdutoServico> produto(itens, kProdutoComum);
        const TTabelaLigada<TImpostosEstaduais> estaduais(itens, kEstaduaisComum);
        const TTabelaLigada<TImpostosFederais> federais(itens, kFederaisComum);
        itens.DisableControls();
        for (itens.First(); !itens.Eof(); itens.Next()) {
            // Items with FLGEST "C" and items whose TIPPRO is not 0 stay out of the calculation. A
            // blank or non-numeric TIPPRO becomes -1 and is left out too. Step 9 finds no result
            // for these rows and leaves them as they are.
            if (Texto(itens, "FLGEST") == "C" || StrToIntDef(Trim(Texto(itens, "TIPPRO")), -1) != 0)
                continue;
            auto i = std::make_unique<TImpostosItemDocumento>();
            // This key is what TrazItemDocumentoByChave looks for in step 9, so both places must
            // use the same column.
            i->ChaveItem = Texto(itens, "NUMITE");
            item.Preenche(*i);
            auto p = std::make_unique<TImpostosProduto>();
            produto.Preenche(*p);
            p->ImpIufOrigem = std::make_unique<TImpostosEstaduais>();
            estaduais.Preenche(*p->ImpIufOrigem);
            p->ImpIufDestino = std::make_unique<TImpostosEstaduais>();
            // Origin and destination are separate objects filled from the same columns, since
            // delivery to another state has already returned above.
            estaduais.Preenche(*p->ImpIufDestino);
            p->ImpostosFederais = std::make_unique<TImpostosFederais>();
            federais.Preenche(*p->ImpostosFederais);
            // Ownership moves upwards: the product into the item, the item into the document's
            // list. Neither p nor i may be used after its move.
            i->ProdutoServico = std::move(p);
            doc.ItemDocumentoList.Add(std::move(i));
        }
        itens.EnableControls();
    }
    // 8.
    try {
        impostos->CalculaImpostos();
    } catch (const TKorvelException& e) {
        pErro = std::string("Os impostos não serão mais calculados, erro ao calcular impostos: ") + "\r\n" + e.what();
        return false;
    } catch (const std::exception& e) {
        pErro = e.what();
        return false;
    }
    // 9.
    itens.DisableControls();
    for (itens.First(); !itens.Eof(); itens.Next()) {
        // The result is matched by key, not by position, because the list lacks the items left out
        // in step 7. For those the search gives null and the row is not touched.
        const TImpostosItemDocumento* resultado = doc.TrazItemDocumentoByChave(Texto(itens, "NUMITE"));
        if (!resultado)
            continue;
        EnsureEditing(itens);
        for (const modelo_impostos::TResultado& r : modelo_impostos::kResultadosComum)
            Grava(itens, r.Coluna, Variant(r.Valor(*resultado)));
        Grava(itens, "ICMTIP", Variant(TEnum::TipoTributacaoToStr(resultado->RegraTipoTributacao)));
        // This sum reads VLRSUB and VLRIPIFRE back from the row, so it has to follow the loop that
        // writes the engine's results.
        Grava(itens, "VLRITESUB", Variant(Real(itens, "VLRITE") + Real(itens, "VLRSUB") + Real(itens, "VLRIPIFRE")));
        itens.Post();
    }
    itens.EnableControls();
    return true;
}

// The exempt-entity customer: person type 2, detail 'E', ENTISE 'T', first invoice address in the branch's state.
bool TfrmResgateBonus::EntidadeIsenta() {
    // All conditions must hold. A customer without an open or filled address list is treated as
    // not exempt, and only the first row of qrEndereco counts, so the order of that query matters.
    // The states are trimmed before they are compared.
    TdmResgateBonus& d = dm();
    TDataSet& c = d.qrParceiro;
    if (Texto(c, "FLGTIP") != "2" || Texto(c, "DETTIP") != "E" || Texto(c, "ENTISE") != "T")
        return false;
    TDataSet& e = d.qrEndereco;
    if (!e.Active() || e.IsEmpty())
        return false;
    e.First();
    return Trim(Texto(e, "SIGEST")) == Trim(Texto(d.qrFilial, "UFLOJA"));
}

// Runs the ICMS exemption first, then adds up the items and writes the sums to the header. The
// header is left in edit state for GeraDAVBonus, which adds the final total and posts. The item
// dataset returns to the row it stood on.
void TfrmResgateBonus::CalculaTotais() {
    TDataSet& dav = dm().qrDAV;
    TDataSet& itens = dm().qrItemDAV;
    // 1. and 2.
    const Variant atual = itens.IsEmpty() ? Variant::Null() : itens.FieldByName("NUMITE").Value();
    const bool isenta = EntidadeIsenta();
    itens.DisableControls();
    itens.First();
    // Must come before the loop: it stores the ISEICM that the loop subtracts. It walks the items
    // itself and leaves at once if a row is being edited.
    CalculaIsencaoICMS(isenta);
    // 3.
    Currency totalItens, totalEntrada, totalSub, totalIpiFrete, totalPromocao, totalDescontos;
    double pesoLiquido = 0, pesoBruto = 0, pesoEntrega = 0, quantidadeTotal = 0;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        const std::string situacao = Texto(itens, "FLGEST");
        // All parts start at zero for each row, so a row with FLGEST "C" adds nothing to the
        // value, weight and quantity totals.
        double item = 0, entrada = 0, liquido = 0, bruto = 0, entrega = 0, quantidade = 0;
        const double isencao = isenta ? Real(itens, "ISEICM") : 0;
        if (situacao != "E" && situacao != "C") {
            const double q = Real(itens, "QTDITE");
            // Each line is rounded before it is added, so the total equals the sum of the rounded
            // lines. For an exempt customer, 3 pieces at 12.50 with an ISEICM of 4.50 give 37.50 -
            // 4.50 = 33.00.
            item = ArredondaValor(q * Real(itens, "VLRITE") - isencao, 2);
            entrada = ArredondaValor(q * Real(itens, "VLRENT") - isencao, 2);
            liquido = ArredondaValor(q * Real(itens, "PESLIQ"), 4);
            bruto = ArredondaValor(q * Real(itens, "PESBRU"), 4);
            const std::string tipent = Texto(itens, "TIPENT");
            // The gross weight counts towards PESBRU_ENT unless TIPENT is "0" or "3".
            entrega = tipent != "0" && tipent != "3" ? bruto : 0;
            quantidade = q;
            if (Texto(itens, "PROMOC") != "N")
                totalPromocao += Currency(Real(itens, "VLRCUS"));
        } else if (situacao == "E") {
            // A row with FLGEST "E" is valued by QTDENT instead of QTDITE: with QTDITE 5, QTDENT 2
            // and a price of 10.00 it adds 20.00. Its weights and quantity stay at zero.
            const double q = Real(itens, "QTDENT");
            item = ArredondaValor(q * Real(itens, "VLRITE") - isencao, 2);
            entrada = ArredondaValor(q * Real(itens, "VLRENT") - isencao, 2);
        }
        if (situacao != "C") {
            totalSub += Currency(Real(itens, "VLRSUB"));
            totalIpiFrete += Currency(Real(itens, "VLRIPIFRE"));
        }
        totalItens += Currency(item);
        totalEntrada += Currency(entrada);
        totalDescontos += Currency(ArredondaValor(Real(itens, "TOTDES"), 2));
        pesoLiquido += liquido;
        pesoBruto += bruto;
        pesoEntrega += entrega;
        quantidadeTotal += quantidade;
    }
    // 4.
    itens.First();
    itens.EnableControls();
    // A null means that there were no items when the method began, so there is no row to return
    // to.
    if (!atual.IsClear())
        itens.Locate("NUMITE", atual);
    // 5.
    EnsureEditing(dav);
    Grava(dav, "TOTITE", Variant(totalItens.ToDouble()));
    Grava(dav, "TOTSUB", Variant(totalSub.ToDouble()));
    Grava(dav, "TOTVLRIPIFRE", Variant(totalIpiFrete.ToDouble()));
    // These columns are written only if the header query has them. TOTITE, TOTSUB and TOTVLRIPIFRE
    // above have no such test, because GeraDAVBonus needs them for the DAV's total.
    for (const auto& [coluna, valor] :
         {std::pair<const char*, double>{"TOTITESUB", (totalItens + totalSub + totalIpiFrete).ToDouble()},
          {"TOTDESITE", totalDescontos.ToDouble()},
          {"TOTENTITE", totalEntrada.ToDouble()},
          {"TOTPRM", totalPromocao.ToDouble()},
          {"TOTQTDITE", quantidadeTotal}})
        if (dav.FindField(coluna))
            Grava(dav, coluna, Variant(valor));
    Grava(dav, "PESLIQ", Variant(pesoLiquido));
    Grava(dav, "PESBRU", Variant(pesoBruto));
    Grava(dav, "PESBRU_ENT", Variant(pesoEntrega));
}

// Sets ISEICM and VLRCUS of the items from the rows of qrUpiseicm for this DAV. If that query is
// empty, no item is changed.
void TfrmResgateBonus::CalculaIsencaoICMS(bool pIsenta) {
    TdmResgateBonus& d = dm();
    TDataSet& itens = d.qrItemDAV;
    // Moving through the items would disturb a row that is still being edited, so nothing is done
    // then. CalculaTotais in that case works with the ISEICM already in the rows.
    if (IsEditing(itens) || itens.IsEmpty())
        return;
    // 1.
    const Variant atual = itens.FieldByName("NUMITE").Value();
    TDbDataSet& rateio = d.qrUpiseicm;
    rateio.Close();
    rateio.ParamByName("CODFIL").SetAsString(Texto(d.qrDAV, "CODFIL"));
    rateio.ParamByName("TIPPED").SetAsString(Texto(d.qrDAV, "TIPPED"));
    rateio.ParamByName("NUMPED").SetAsString(Texto(d.qrDAV, "NUMPED"));
    rateio.ParamByName("FLGEST").SetAsString("C");
    rateio.Open();
    // 2.
    if (!rateio.IsEmpty())
        for (itens.First(); !itens.Eof(); itens.Next()) {
            const bool cancelado = Texto(itens, "FLGEST") == "C";
            // A hit also places rateio on the item's own row, from which the rates are read below.
            // An item without a hit keeps its values unless its FLGEST is "C".
            const bool achou =
                rateio.Locate("CODFIL;TIPPED;NUMPED;NUMITE",
                              {itens.FieldByName("CODFIL").Value(), itens.FieldByName("TIPPED").Value(),
                               itens.FieldByName("NUMPED").Value(), itens.FieldByName("NUMITE").Value()});
            const double bruto = Real(itens, "QTDITE") * Real(itens, "VLRITE");
            // This branch takes an exemption back: VLRCUS returns to quantity times price and
            // ISEICM to 0. It applies to "C" rows whoever the customer is, and to the other
            // located rows when the customer is not exempt.
            if (cancelado || (!pIsenta && achou)) {
                EnsureEditing(itens);
                Grava(itens, "VLRCUS", Variant(ArredondaValor(bruto, 2)));
                Grava(itens, "ISEICM", Variant(0));
                itens.Post();
            } else if (pIsenta && achou) {
                // Example: 2 pieces at 100.00 give bruto 200.00. With DESRAT -10 and FRTRAT 20 the
                // base is 210.00; BASRED 10 reduces it to 189.00; RESICM 18 gives an exemption of
                // 34.02, and VLRCUS becomes 200.00 - 34.02 = 165.98.
                const double base = bruto + Real(rateio, "DESRAT") + Real(rateio, "FRTRAT");
                const double reduzida = ArredondaValor((1 - Real(rateio, "BASRED") / 100) * base, 2);
                const double isencao = ArredondaValor(Real(rateio, "RESICM") / 100 * reduzida, 2);
                EnsureEditing(itens);
                Grava(itens, "ISEICM", Variant(isencao));
                // The exemption is taken from the gross value, without the apportioned amounts.
                // CalculaTotais starts again from quantity times VLRITE and not from VLRCUS, so
                // its item total does not subtract ISEICM twice.
                Grava(itens, "VLRCUS", Variant(bruto - isencao));
                itens.Post();
            }
        }
    // 3.
    rateio.Close();
    // Goes back to the row that was current at the start; if it cannot be found, the first row is
    // taken so that the dataset does not stay at its end.
    if (!itens.Locate("NUMITE", atual))
        itens.First();
}
