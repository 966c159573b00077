#include "sales/finance/KVDRenegocia.h"

#include "platform/db/TDbConnection.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dialogs/ConexaoGeral.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/base/KVUFuncoes.h"

#include <memory>

namespace {

constexpr int MsgInformacao = 2;

constexpr const char* kDocume = "COALESCE(VEN.NUMECF, '') || ' / ' || COALESCE(VEN.CODSER, '') || ' - ' || "
                                "COALESCE(VEN.NUMNOT, '')";
constexpr const char* kParcelasAbertas = " FROM KV_VEN VEN INNER JOIN KV_REC REC ON REC.CODFIL = VEN.CODFIL AND "
                                         "REC.SEQUEN = VEN.SEQUEN WHERE VEN.FILCLI = :FILCLI AND VEN.CODCLI = :CODCLI"
                                         " AND REC.FLGEST = 'A' AND REC.SEQCHE IS NULL AND REC.CARTAO IS NULL";
constexpr const char* kOrdemParcelas =
    " ORDER BY VEN.CODFIL, REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR, REC.DATVEN";

std::string ColunasParcela() {
    return std::string("SELECT REC.CODFIL, ") + kDocume +
           " AS DOCUME, REC.NUMPAR, REC.DATVEN, REC.VLRPAR, CALCRECATU(REC.CODFIL, REC.SEQUEN, REC.NUMPAR, "
           "REC.SUBPAR, 0, TRUNC(AGORA())) AS JUROS, REC.SEQUEN, REC.SUBPAR, REC.FLGEST, OPERACAOCAIXA('REC', "
           "REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR) AS OPEREC";
}

double Arred(double v, int casas) {
    return ArredondaValor(v, casas);
}

} // namespace

TdmRenegocia::TdmRenegocia(TDbConnection* pConexao) : conexao_(pConexao) {
    qrClientes.SQL().Add("SELECT DISTINCT NOMCLI, ULTNOM FROM KV_CLI WHERE FILCLI = :Filial AND CODCLI = :Codigo");
    qrVendas.SQL().Add(std::string("SELECT CAST('F' AS CHAR(1)) AS RENEG, VEN.CODFIL, ") + kDocume +
                       " AS DOCUME, VEN.CODCLI, VEN.FILCLI, VEN.SEQUEN, VEN.DATHOR, VEN.VLRLIQ, 0.00 AS PERCENTUAL,"
                       " VEN.FILCOB, VEN.ENDCOB, VEN.FILENT, VEN.ENDENT, VEN.FILFAT, VEN.ENDFAT FROM KV_VEN VEN"
                       " WHERE (VEN.CODFIL, VEN.SEQUEN) IN (SELECT REC.CODFIL, REC.SEQUEN FROM KV_REC REC WHERE"
                       " REC.FLGEST = 'A' AND REC.SEQCHE IS NULL AND REC.CARTAO IS NULL) AND VEN.FILCLI = :FILCLI"
                       " AND VEN.CODCLI = :CODCLI AND VEN.FLGEST = 'A' ORDER BY VEN.CODFIL, VEN.SEQUEN");
    qrVendas.SetCachedUpdates(true);
    qrVendas.SetUpdateObject(&UpdVendas);
    qrParcelas.SQL().Add(ColunasParcela() + kParcelasAbertas + kOrdemParcelas);
    qrRenegocia.SQL().Add(ColunasParcela() +
                          ", REC.PAGAME, REC.FILUSU, REC.CODUSU, REC.RENEGO, REC.FILREN, REC.SEQREN,"
                          " REC.VLRPAR AS VLRBASE" +
                          kParcelasAbertas + kOrdemParcelas);
    qrRenegocia.SetCachedUpdates(true);
    qrRenegocia.SetUpdateObject(&UpdRenegocia);
    qrItens.SQL().Add(std::string("SELECT VEN.CODFIL, ") + kDocume +
                      " AS DOCUME, IVE.QTDMOV, IPR.NOMPRO, IVE.VLRMOV, VEN.SEQUEN FROM KV_IVE IVE INNER JOIN KV_VEN"
                      " VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN LEFT JOIN TV_IPR_FAST IPR ON"
                      " IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT AND IPR.CODCOR = IVE.CODCOR AND"
                      " IPR.CODTAM = IVE.CODTAM WHERE VEN.FILCLI = :FILCLI AND VEN.CODCLI = :CODCLI AND"
                      " VEN.FLGEST = 'A' AND COALESCE(IVE.SITMOV, ' ') <> 'C' ORDER BY VEN.CODFIL, VEN.SEQUEN");
    qrPlanos.SQL().Add(
        "SELECT PLA.FILPGT, PLA.CODPGT, PLA.APEPGT, PLA.DESPGT, PLA.RENSOB, PLA.DESJUR, PLA.JURREN, PLA.PRIIDE,"
        " PLA.PRIMIN, PLA.PRIMAX, PLA.ENTVLR, PLA.PARIDE, PLA.PARMIN, PLA.PARMAX, PLA.DE1IDE, PLA.DE1MIN,"
        " PLA.DE1MAX, PLA.JURTOT, PLA.PRAIDE, PLA.PRAMIN, PLA.PRAMAX, PLA.PERIOD, PLA.CODCOB, PLA.ATU_EM,"
        " PLA.PREINF, PLA.NIVUSU, PLA.FLGESP, PLA.FLGJUR, PLA.ABAMIN, PLA.ABAMAX, PLA.VLRMIN, PLA.VLRMAX,"
        " PLA.DATMIN, PLA.DATMAX, PLA.ATRMAX, PLA.MEDMAX, PLA.ACRDIA, PLA.CARMAX, PLA.PERCOM, PLA.PERENT,"
        " PLA.FORMUL, PLA.COMSOB, PLA.PZOMIN, PLA.PZOMAX, PLA.PZOIDE, PLA.NROMES, PLA.PARVEN, PLA.DESANT,"
        " PLA.DIAANT, PLA.CLASS1, PLA.CLASS2, PLA.CLASS3, PLA.CLASS4, PLA.SIGNAT, PLA.DATPRE, PLA.APLICA,"
        " PLA.FILPGT || PLA.CODPGT AS FILCODPLA, AGORA() AS DATPRI, AGORA() AS DATSEG, 0 AS QTDPAR,"
        " 0 AS OLD_QTDPAR, 0.0000 AS VLRPAR, 0.0000 AS OLD_VLRPAR, 0.0000 AS VLRENT, 0.0000 AS OLD_VLRENT,"
        " 0.0000 AS VLRTOT, 0.0000 AS VLRTOTJUROS, 0.0000 AS OLD_TAXDES, 0.0000 AS VLRDES, 0.0000 AS OLD_VLRDES,"
        " 0.0000 AS VLRBASE, PLA.DE1IDE AS TAXDES FROM KV_PLA PLA WHERE COALESCE(PLA.SIGNAT, 0) >= 0 AND"
        " PLA.APLICA IN (0, 2, 3) AND PLA.RENEGO = 'T' AND PLA.RENSOB IS NOT NULL ORDER BY PLA.APEPGT");
    qrPlanos.SetCachedUpdates(true);
    qrPlanos.SetUpdateObject(&UpdPlanos);
    qrApos.SQL().Add(ColunasParcela() +
                     ", REC.ATU_EM, REC.CODMOE, REC.SIGNAT, REC.VLRPGT, REC.NUMECF, REC.PORTAD, REC.RENORI,"
                     " REC.RENEGO" +
                     kParcelasAbertas + kOrdemParcelas);
    qrApos.SetCachedUpdates(true);
    qrApos.SetUpdateObject(&UpdApos);
    qr_VenApos.SQL().Add(std::string("SELECT VEN.*, ") + kDocume + " AS DOCUME FROM KV_VEN VEN WHERE 1=0");
    qr_VenApos.SetCachedUpdates(true);
    qr_VenApos.SetUpdateObject(&up_VenApos);
    qr_ProxVen.SQL().Add("SELECT * FROM KV_VEN WHERE CODFIL = :CODFIL AND NUMNOT = :NUMNOT AND CODSER = :CODSER");
}

TDbConnection& TdmRenegocia::Conexao() {
    TDbConnection& c = ConexaoGeral(conexao_);
    for (TDataSet* d : DataSets())
        static_cast<TDbDataSet*>(d)->SetConnection(&c);
    for (TKORVELUpdateSQL* u : {&UpdRenegocia, &UpdApos, &up_VenApos, &UpdVendas, &UpdPlanos})
        u->SetConnection(&c);
    return c;
}

void TdmRenegocia::AbreParaCliente(TDbDataSet& pQuery, const std::string& pFilCli, const std::string& pCodCli) {
    pQuery.Close();
    pQuery.ParamByName("FILCLI").SetAsString(pFilCli);
    pQuery.ParamByName("CODCLI").SetAsString(pCodCli);
    pQuery.Open();
}

bool TdmRenegocia::AbreCliente(const std::string& pFilCli, const std::string& pCodCli) {
    Conexao();
    filCli_ = pFilCli;
    codCli_ = pCodCli;
    qrClientes.Close();
    qrClientes.ParamByName("Filial").SetAsString(pFilCli);
    qrClientes.ParamByName("Codigo").SetAsString(pCodCli);
    qrClientes.Open();
    AbreParaCliente(qrVendas, pFilCli, pCodCli);
    if (qrVendas.IsEmpty()) {
        qrVendas.Close();
        return false;
    }
    DefineFormatoCampo(qrVendas.FieldByName("VLRLIQ"), 12, 2, false, 2);
    DefineFormatoCampo(qrVendas.FieldByName("PERCENTUAL"), 12, 2, false, 2);
    for (int i = 0; i < qrVendas.FieldCount(); ++i)
        qrVendas.Fields(i).SetReadOnly(UpperCase(qrVendas.Fields(i).FieldName()) != "RENEG");
    AbreParaCliente(qrParcelas, pFilCli, pCodCli);
    DefineFormatoCampo(qrParcelas.FieldByName("VLRPAR"), 12, 2, false, 2);
    DefineFormatoCampo(qrParcelas.FieldByName("JUROS"), 12, 2, false, 2);
    AbreParaCliente(qrItens, pFilCli, pCodCli);
    DefineFormatoCampo(qrItens.FieldByName("VLRMOV"), 12, 4, false, 4);
    qrRenegocia.Close();
    qrPlanos.Close();
    qrApos.Close();
    qr_VenApos.Close();
    return true;
}

bool TdmRenegocia::FiltraParcelasSelecionadas() {
    AbreParaCliente(qrRenegocia, filCli_, codCli_);
    for (const char* campo : {"VLRPAR", "JUROS", "VLRBASE"})
        DefineFormatoCampo(qrRenegocia.FieldByName(campo), 12, 2, false, 2);
    std::string filtro;
    qrVendas.DisableControls();
    const TBookmark marca = qrVendas.GetBookmark();
    for (qrVendas.First(); !qrVendas.Eof(); qrVendas.Next()) {
        if (qrVendas.FieldByName("RENEG").AsString() != "T")
            continue;
        filtro += (filtro.empty() ? "" : " or ") + std::string("(CODFIL = '") +
                  StringReplace(qrVendas.FieldByName("CODFIL").AsString(), "'", "''", rfReplaceAll) +
                  "' and SEQUEN = '" +
                  StringReplace(qrVendas.FieldByName("SEQUEN").AsString(), "'", "''", rfReplaceAll) + "')";
    }
    if (qrVendas.BookmarkValid(marca))
        qrVendas.GotoBookmark(marca);
    qrVendas.EnableControls();
    if (filtro.empty()) {
        qrRenegocia.Close();
        return false;
    }
    qrRenegocia.SetFilter(filtro);
    qrRenegocia.SetFiltered(true);
    qrRenegocia.First();
    return true;
}

void TdmRenegocia::CalculaPercentualVenda() {
    try {
        TField& percentual = qrVendas.FieldByName("PERCENTUAL");
        qrVendas.DisableControls();
        const TBookmark marca = qrVendas.GetBookmark();
        double soma = 0;
        for (qrVendas.First(); !qrVendas.Eof(); qrVendas.Next())
            if (qrVendas.FieldByName("RENEG").AsString() == "T")
                soma += qrVendas.FieldByName("VLRLIQ").AsFloat();
        percentual.SetReadOnly(false);
        for (qrVendas.First(); !qrVendas.Eof(); qrVendas.Next()) {
            const bool marcada = qrVendas.FieldByName("RENEG").AsString() == "T";
            qrVendas.Edit();
            percentual.SetAsFloat(marcada && soma > 0 ? Arred(qrVendas.FieldByName("VLRLIQ").AsFloat() * 100 / soma, 4)
                                                      : 0);
            qrVendas.Post();
        }
        percentual.SetReadOnly(true);
        if (qrVendas.BookmarkValid(marca))
            qrVendas.GotoBookmark(marca);
        qrVendas.EnableControls();
    } catch (const std::exception&) {
        qrVendas.EnableControls();
        ExibeMensagem("Erro em TfrmRenegocia.CalculaPercentualVenda!", "Erro.", 0);
    }
}

TSomasRenegociacao TdmRenegocia::SomasRenegociacao() {
    TSomasRenegociacao s;
    if (!qrRenegocia.Active())
        return s;
    const TBookmark marca = qrRenegocia.GetBookmark();
    for (qrRenegocia.First(); !qrRenegocia.Eof(); qrRenegocia.Next()) {
        s.Valor += qrRenegocia.FieldByName("VLRPAR").AsFloat();
        s.Atualizado += qrRenegocia.FieldByName("JUROS").AsFloat();
        s.Base += qrRenegocia.FieldByName("VLRBASE").AsFloat();
    }
    if (qrRenegocia.BookmarkValid(marca))
        qrRenegocia.GotoBookmark(marca);
    return s;
}

TPlanoRenegociacao TdmRenegocia::PlanoDaLinha(TDataSet& pPlanos) {
    TPlanoRenegociacao p;
    auto num = [&pPlanos](const char* c) { return pPlanos.FieldByName(c).AsFloat(); };
    auto inteiro = [&pPlanos](const char* c) { return pPlanos.FieldByName(c).AsInteger(); };
    p.RenSob = pPlanos.FieldByName("RENSOB").AsString();
    p.DesJur = num("DESJUR"), p.JurRen = num("JURREN");
    p.PriIde = num("PRIIDE"), p.PriMin = num("PRIMIN"), p.PriMax = num("PRIMAX");
    p.EntVlr = pPlanos.FieldByName("ENTVLR").AsString() == "T";
    p.ParIde = inteiro("PARIDE"), p.ParMin = inteiro("PARMIN"), p.ParMax = inteiro("PARMAX");
    p.De1Ide = num("DE1IDE"), p.De1Min = num("DE1MIN"), p.De1Max = num("DE1MAX");
    // JURTOT is numeric: non-zero is true.
    p.JurTot = num("JURTOT") != 0;
    p.PraIde = inteiro("PRAIDE"), p.PraMin = inteiro("PRAMIN"), p.PraMax = inteiro("PRAMAX");
    p.Period = inteiro("PERIOD");
    return p;
}

TCondicoes TdmRenegocia::CondicoesDaLinha(TDataSet& pPlanos) {
    TCondicoes c;
    c.QtdPar = pPlanos.FieldByName("QTDPAR").AsInteger();
    c.VlrEnt = pPlanos.FieldByName("VLRENT").AsFloat();
    c.VlrPar = pPlanos.FieldByName("VLRPAR").AsFloat();
    c.VlrDes = pPlanos.FieldByName("VLRDES").AsFloat();
    c.DatPri = pPlanos.FieldByName("DATPRI").AsDateTime();
    return c;
}

bool TdmRenegocia::PreparaPlanos(const TSomasRenegociacao& pSomas, TDateTime pHoje) {
    // 1.
    qrPlanos.Close();
    qrPlanos.Open();
    if (qrPlanos.IsEmpty()) {
        ExibeMensagem("Não existem planos configurados para renegociação.", "Aviso.", MsgInformacao);
        return false;
    }
    // 2.
    for (const char* campo : {"VLRENT", "VLRPAR", "TAXDES", "VLRDES"})
        DefineFormatoCampo(qrPlanos.FieldByName(campo), 12, 4, true, 4);
    // 3.
    for (qrPlanos.First(); !qrPlanos.Eof(); qrPlanos.Next()) {
        const TPlanoRenegociacao plano = PlanoDaLinha(qrPlanos);
        const double total = TotalPlano(plano, pSomas.Valor, pSomas.Atualizado);
        qrPlanos.Edit();
        if (plano.RenSob != "O")
            qrPlanos.FieldByName("VLRBASE").SetAsFloat(total);
        if (const std::optional<TCondicoes> c = CondicoesPadrao(plano, total, pHoje)) {
            qrPlanos.FieldByName("QTDPAR").SetAsInteger(c->QtdPar);
            qrPlanos.FieldByName("VLRENT").SetAsFloat(c->VlrEnt);
            qrPlanos.FieldByName("VLRPAR").SetAsFloat(c->VlrPar);
            qrPlanos.FieldByName("VLRDES").SetAsFloat(c->VlrDes);
            qrPlanos.FieldByName("DATPRI").SetAsDateTime(c->DatPri);
            qrPlanos.FieldByName("DATSEG").SetAsDateTime(c->QtdPar > 0 ? SegundoVencimento(plano, c->DatPri)
                                                                       : TDateTime());
        }
        for (const char* campo : {"VLRENT", "VLRPAR", "VLRDES", "QTDPAR"})
            qrPlanos.FieldByName(std::string("OLD_") + campo).SetValue(qrPlanos.FieldByName(campo).Value());
        qrPlanos.Post();
    }
    // 4.
    qrPlanos.First();
    return true;
}

void TdmRenegocia::DistribuiValorBase(double pBasePlano, double pSomaAtualizada) {
    if (!qrRenegocia.Active())
        return;
    for (qrRenegocia.First(); !qrRenegocia.Eof(); qrRenegocia.Next()) {
        qrRenegocia.Edit();
        qrRenegocia.FieldByName("VLRBASE").SetAsFloat(
            pSomaAtualizada == 0
                ? 0
                : pBasePlano * (qrRenegocia.FieldByName("JUROS").AsFloat() * 100 / pSomaAtualizada) / 100);
        qrRenegocia.Post();
    }
    qrRenegocia.First();
}

void TdmRenegocia::MontaSituacaoApos(TDateTime pAgora) {
    qrApos.Close();
    qrApos.ParamByName("FILCLI").SetAsString("");
    qrApos.ParamByName("CODCLI").SetAsString("");
    qrApos.Open();
    DefineFormatoCampo(qrApos.FieldByName("VLRPAR"), 12, 2, false, 2);
    if (!qrPlanos.Active() || qrPlanos.IsEmpty())
        return;
    const TCondicoes c = CondicoesDaLinha(qrPlanos);
    const TDateTime datSeg =
        qrPlanos.FieldByName("DATSEG").IsNull() ? TDateTime() : qrPlanos.FieldByName("DATSEG").AsDateTime();
    const int portador = qrPlanos.FieldByName("CODCOB").AsInteger();
    const bool temVenda = qr_VenApos.Active() && !qr_VenApos.IsEmpty();
    for (int i = 0; i < qrApos.FieldCount(); ++i)
        qrApos.Fields(i).SetReadOnly(false);
    for (const TParcelaApos& p : MontaParcelasApos(c, datSeg, pAgora)) {
        qrApos.Append();
        qrApos.FieldByName("CODFIL").SetAsString(temVenda ? qr_VenApos.FieldByName("CODFIL").AsString() : "");
        qrApos.FieldByName("SEQUEN").SetAsString(temVenda ? qr_VenApos.FieldByName("SEQUEN").AsString() : "");
        qrApos.FieldByName("DOCUME").SetAsString(temVenda ? qr_VenApos.FieldByName("DOCUME").AsString() : "");
        qrApos.FieldByName("NUMPAR").SetAsInteger(std::stoi(p.NumPar));
        qrApos.FieldByName("SUBPAR").SetAsString(" 0");
        qrApos.FieldByName("CODMOE").SetAsInteger(0);
        qrApos.FieldByName("SIGNAT").SetAsInteger(0);
        qrApos.FieldByName("FLGEST").SetAsString("A");
        qrApos.FieldByName("NUMECF").SetAsString("000");
        qrApos.FieldByName("PORTAD").SetAsInteger(portador);
        qrApos.FieldByName("RENORI").SetAsInteger(0);
        qrApos.FieldByName("DATVEN").SetAsDateTime(DateOf(p.DatVen));
        qrApos.FieldByName("VLRPAR").SetAsFloat(p.VlrPar);
        qrApos.Post();
    }
    for (int i = 0; i < qrApos.FieldCount(); ++i) {
        const std::string nome = UpperCase(qrApos.Fields(i).FieldName());
        qrApos.Fields(i).SetReadOnly(nome != "VLRPAR" && nome != "DATVEN");
    }
    qrApos.First();
}

void TdmRenegocia::Fecha() {
    qrVendas.SetFiltered(false);
    for (TDataSet* d : DataSets())
        d->Close();
}

namespace {

class TModuloRenegocia final : public TModuloAplicacao {
public:
    std::vector<TDataSet*> DataSets() override { return dm.DataSets(); }
    TdmRenegocia dm;
};

} // namespace

void RegistraModuloRenegocia() {
    if (!FormularioRegistrado("TdmRenegocia"))
        RegistraFormulario("TdmRenegocia", [] { return std::make_unique<TModuloRenegocia>(); });
}

TdmRenegocia& dmRenegocia() {
    RegistraModuloRenegocia();
    return static_cast<TModuloRenegocia&>(CriaFormulario("TdmRenegocia")).dm;
}
