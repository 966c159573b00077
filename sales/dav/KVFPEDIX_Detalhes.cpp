// Detail rows of kit and tint items: the component queries of a formula or a kit, the rows' creation,
// recomputation, apportioning and removal, the default tint product and the price of a tint formula.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX_Log.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/db/KVUFuncoesUniDAC.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using campos_linha::Numero;

constexpr const char* kMensagemPrecoZerado =
    "Item não pode ser inserido, pois está vinculado a um item de kit/tinta que "
    "está com preço zerado na tabela de preços.";

// One element of an array text ("{a,b}"), quoted so that commas, braces and quotes stay inside it.
std::string ElementoVetorSql(const std::string& pValor) {
    std::string e = "\"";
    for (char c : pValor) {
        if (c == '"' || c == '\\')
            e += '\\';
        e += c;
    }
    return e + "\"";
}

// The filter of the detail query switched off whatever ends the block; a row left half-written is dropped.
// A field against a literal as a dataset filter compares them: a blank (null or empty text) equals only a blank.
bool IgualAoFiltro(const Variant& pCampo, const Variant& pLiteral) {
    const auto branco = [](const Variant& v) {
        return v.IsClear() || (v.VarType() == varString && v.AsString().empty());
    };
    if (branco(pCampo) || branco(pLiteral))
        return branco(pCampo) && branco(pLiteral);
    return pCampo.Compare(pLiteral) == 0;
}

void DesligaFiltro(TDataSet& d) {
    if (IsEditing(d))
        d.Cancel();
    d.SetFiltered(false);
}

template <typename F> void ComFiltro(TDataSet& d, const std::string& pFiltro, F&& pCorpo) {
    d.SetFiltered(false);
    d.SetFilter(pFiltro);
    d.SetFiltered(true);
    try {
        pCorpo();
    } catch (...) {
        DesligaFiltro(d);
        throw;
    }
    d.SetFiltered(false);
}

} // namespace

void TfrmPedix::ParametrosDetalhe(TDbDataSet& pDetalhe) {
    TdmPedix& dm = dmPedix();
    std::string filPre, codPre;
    TabelaUtilizada(filPre, codPre);
    const std::string filial = EditFilial->Value();
    pDetalhe.ParamByName("FILPRE").SetAsString(filPre);
    pDetalhe.ParamByName("CODPRE").SetAsInteger(StrToIntDef(Trim(codPre), 0));
    pDetalhe.ParamByName("DCODFIL").SetAsString(filial);
    pDetalhe.ParamByName("CODFIL").SetAsString(filial);
    pDetalhe.ParamByName("CODMUL").SetAsInteger(0);
    pDetalhe.ParamByName("UFCLIENTE").SetAsString(Campo(dm.qr_Pedido, "EENT_SIGEST"));
    pDetalhe.ParamByName("FILPGT").SetAsString(Campo(dm.qr_Pedido, "FILPGT"));
    pDetalhe.ParamByName("CODPGT").SetAsString(Campo(dm.qr_Pedido, "CODPGT"));
}

void TfrmPedix::AbreDetalhesComponentes(bool pTinta) {
    TdmPedix& dm = dmPedix();
    TDbDataSet& comp = dm.qr_KITXGRA;
    TDbDataSet& d = dm.qr_DetalheCelulas;
    const std::array<const char*, 4> colunas = pTinta
                                                   ? std::array<const char*, 4>{"FILMAT", "CODMAT", "CODCOR", "CODTAM"}
                                                   : std::array<const char*, 4>{"FILITE", "CODITE", "CORITE", "TAMITE"};
    std::array<std::string, 4> listas;
    for (comp.First(); !comp.Eof(); comp.Next())
        for (size_t i = 0; i < colunas.size(); ++i)
            listas[i] += (listas[i].empty() ? "" : ",") + ElementoVetorSql(comp.FieldByName(colunas[i]).AsString());
    d.Close();
    const std::array<const char*, 4> parametros = {"FILMAT", "CODMAT", "CODCOR", "CODTAM"};
    for (size_t i = 0; i < parametros.size(); ++i)
        d.ParamByName(parametros[i]).SetAsString("{" + listas[i] + "}");
    ParametrosDetalhe(d);
    d.Open();
}

TDataSet& TfrmPedix::DetalheComponente(TDataSet& pLinha) {
    TdmPedix& dm = dmPedix();
    TDbDataSet& celulas = dm.qr_DetalheCelulas;
    const std::vector<Variant> chave = {pLinha.FieldByName("FILMAT").Value(), pLinha.FieldByName("CODMAT").Value(),
                                        pLinha.FieldByName("CODCOR").Value(), pLinha.FieldByName("CODTAM").Value()};
    if (celulas.Active() && celulas.Locate("FILMAT;CODMAT;CODCOR;CODTAM", chave))
        return celulas;
    // A cell the joint read did not bring: the product detail of that cell alone, which may well be empty.
    TDbDataSet& d = dm.qr_Detalhe;
    d.Close();
    for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
        d.ParamByName(c).SetAsString(pLinha.FieldByName(c).AsString());
    ParametrosDetalhe(d);
    d.Open();
    return d;
}

double TfrmPedix::PrecoDetalheComponente(TDataSet& pLinha, TDataSet& pDetalhe) {
    const double preco = pDetalhe.IsEmpty() ? 0.0 : pDetalhe.FieldByName("PRECOV").AsFloat();
    // The row's weight in the apportioning is the price its base was built from.
    EscreveCampo(pLinha, "PRE_PRECOV", Variant(preco));
    return pLinha.FieldByName("QTDITE").AsFloat() * preco;
}

void TfrmPedix::IncluirDetalheItem(const std::string& CodFil, const std::string& NumPed, const std::string& TipPed,
                                   int ItePed, const std::string& FilMat, const std::string& CodMat,
                                   const std::string& CodCor, const std::string& CodTam, const std::string& FilTin,
                                   const std::string& SeqTin, const std::string& DesMat, double VlrDes, double DesRat,
                                   double VlrFre, double VlrSeg, double VlrCus, double VlrEnt) {
    EscreveLogPedido("IncluirDetalheItem", "Inicio");
    TdmPedix& dm = dmPedix();
    TDataSet& det = dm.qr_IORXDET;
    if (!det.Active()) {
        EscreveLogPedido("IncluirDetalheItem", "dmPedix.qr_IORXDET.Active=False");
        EscreveLogPedido("IncluirDetalheItem", "Final");
        return;
    }
    if (!AbreComponentesItem(FilMat, CodMat, false, SeqTin, FilTin, CodTam, CodCor)) {
        EscreveLogPedido("IncluirDetalheItem", "Final");
        return;
    }
    TDbDataSet& comp = dm.qr_KITXGRA;
    TDbDataSet& seq = dm.qr_UsoGeral;
    const bool tinta = !Trim(FilTin).empty();
    const TSessao& sessao = Sessao();
    AbreDetalhesComponentes(tinta);
    double base = 0;
    for (comp.First(); !comp.Eof(); comp.Next()) {
        seq.Close();
        seq.SQL().SetText(vendalo::SQLProximoValorSequencia("sqiorxdet"));
        seq.Open();
        const std::string sequen = PreencheEsquerda(seq.FieldByName("SEQUEN").AsString(), U' ', 10);
        seq.Close();

        det.Append();
        ImpostosSomenteLeitura(det, false);
        EscreveCampo(det, "CODFIL", Variant(CodFil));
        EscreveCampo(det, "SEQUEN", Variant(sequen));
        EscreveCampo(det, "FILUSU", Variant(sessao.UsuarioFilial));
        EscreveCampo(det, "CODUSU", Variant(sessao.UsuarioCodigo));
        EscreveCampo(det, "FILPED", Variant(CodFil));
        EscreveCampo(det, "NUMPED", Variant(NumPed));
        EscreveCampo(det, "TIPPED", Variant(TipPed));
        EscreveCampo(det, "ITEPED", Variant(ItePed));
        if (tinta) {
            EscreveCampo(det, "FILTIN", Variant(FilTin));
            EscreveCampo(det, "SEQTIN", Variant(SeqTin));
            EscreveCampo(det, "ITETIN", comp.FieldByName("NUMITE").Value());
            for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
                EscreveCampo(det, c, comp.FieldByName(c).Value());
        } else {
            EscreveCampo(det, "FILKIT", comp.FieldByName("FILMAT").Value());
            EscreveCampo(det, "SEQKIT", comp.FieldByName("SEQUEN").Value());
            EscreveCampo(det, "FILMAT", comp.FieldByName("FILITE").Value());
            EscreveCampo(det, "CODMAT", comp.FieldByName("CODITE").Value());
            EscreveCampo(det, "CODCOR", comp.FieldByName("CORITE").Value());
            EscreveCampo(det, "CODTAM", comp.FieldByName("TAMITE").Value());
        }
        EscreveCampo(det, "QTDITE", comp.FieldByName("QTDTOT").Value());
        TDataSet& detalhe = DetalheComponente(det);
        EscreveCampo(det, "HEADER_KIT",
                     detalhe.IsEmpty() ? Variant(std::string("F")) : detalhe.FieldByName("HEADER_KIT").Value());
        EscreveCampo(det, "DESMAT", Variant(DesMat));
        base += PrecoDetalheComponente(det, detalhe);
        AtualizaAtributosFiscaisItem(det, detalhe);
        ImpostosSomenteLeitura(det, false);
        for (const char* c : {"VLRDES", "DESRAT", "VLRFRE"})
            EscreveCampo(det, c, Variant(0.0));
        CalculaValorDetalheItem();
        EscreveCampo(det, "NUMITE", Variant(sequen));
        EscreveCampo(det, "FLGEST", Variant(std::string("A")));
        EscreveCampo(det, "PROMOC", Variant(std::string("N")));
        det.Post();
    }

    EscreveLogPedido("IncluirDetalheItem", "RateioSimplificadoDetalheItem");
    RateioSimplificadoDetalheItem(ItePed, VlrDes, DesRat, VlrFre, VlrSeg, VlrCus, VlrEnt, base);

    EscreveLogPedido("IncluirDetalheItem", "CalculaImpostos");
    // Refused when no row of the new item has a value: its components have no price in the table in use.
    bool comValor = false;
    for (det.First(); !det.Eof() && !comValor; det.Next())
        comValor = det.FieldByName("ITEPED").AsInteger() == ItePed &&
                   ArredondaValor(det.FieldByName("VLRCUS").AsFloat(), 2) != 0;
    if (!comValor) {
        ExibeMensagem(kMensagemPrecoZerado, "Aviso", TTipoMensagem::Erro);
        EnsureEditing(dm.qr_Item);
        EscreveCampo(dm.qr_Item, "ITEM_EXCLUIR", Variant(std::string("T")));
        return;
    }
    CalculaImpostos(dm.qr_Pedido, det, dm.qr_Plano, false);
    EscreveLogPedido("IncluirDetalheItem", "Final");
}

void TfrmPedix::ModificaDetalheItem(const std::string& CodFil, const std::string& NumPed, const std::string& TipPed,
                                    int ItePed, const std::string& FilMat, const std::string& CodMat,
                                    const std::string& CodCor, const std::string& CodTam, const std::string& FilTin,
                                    const std::string& SeqTin, double VlrDes, double DesRat, double VlrFre,
                                    double VlrSeg, double VlrCus, double VlrEnt) {
    // The trace setting read once for the whole change, not at every step of every row.
    const TLogPedixLido log;
    EscreveLogPedido("ModificaDetalheItem", "Inicio");
    TdmPedix& dm = dmPedix();
    TDataSet& det = dm.qr_IORXDET;
    try {
        if (det.Active() && AbreComponentesItem(FilMat, CodMat, false, SeqTin, FilTin, CodTam, CodCor)) {
            TDbDataSet& comp = dm.qr_KITXGRA;
            const bool tinta = !Trim(FilTin).empty();
            const TSessao& sessao = Sessao();
            // Each component's row is the first one a filter on the DAV, item and component keys would show; the
            // keys of the rows are read once and compared as such a filter compares them.
            det.SetFiltered(false);
            const std::vector<const char*> campos =
                tinta ? std::vector<const char*>{"FILPED", "TIPPED", "NUMPED", "ITEPED", "FILTIN", "SEQTIN", "ITETIN"}
                      : std::vector<const char*>{"FILPED", "TIPPED", "NUMPED", "ITEPED", "FILKIT", "SEQKIT"};
            std::vector<TField*> camposLinha;
            for (const char* c : campos)
                camposLinha.push_back(&det.FieldByName(c));
            std::vector<std::vector<Variant>> chaves;
            PercorreLinhas(det, [&](int) {
                std::vector<Variant>& linha = chaves.emplace_back();
                for (TField* f : camposLinha)
                    linha.push_back(f->Value());
            });
            std::vector<Variant> procura = {Variant(CodFil), Variant(TipPed), Variant(NumPed),
                                            Variant(static_cast<long long>(ItePed))};
            procura.resize(campos.size());
            AbreDetalhesComponentes(tinta);
            double base = 0;
            for (comp.First(); !comp.Eof(); comp.Next()) {
                if (tinta) {
                    procura[4] = Variant(FilTin);
                    procura[5] = Variant(SeqTin);
                    procura[6] = Variant(static_cast<long long>(comp.FieldByName("NUMITE").AsInteger()));
                } else {
                    procura[4] = Variant(comp.FieldByName("FILMAT").AsString());
                    procura[5] = Variant(comp.FieldByName("SEQUEN").AsString());
                }
                const auto linha = std::find_if(chaves.begin(), chaves.end(), [&](const std::vector<Variant>& c) {
                    return std::equal(c.begin(), c.end(), procura.begin(), IgualAoFiltro);
                });
                if (linha == chaves.end())
                    continue;
                det.SetRecNo(static_cast<int>(linha - chaves.begin()) + 1);
                det.Edit();
                EscreveCampo(det, "FILUSU", Variant(sessao.UsuarioFilial));
                EscreveCampo(det, "CODUSU", Variant(sessao.UsuarioCodigo));
                EscreveCampo(det, "QTDITE", comp.FieldByName("QTDTOT").Value());
                TDataSet& detalhe = DetalheComponente(det);
                base += PrecoDetalheComponente(det, detalhe);
                AtualizaAtributosFiscaisItem(det, detalhe);
                CalculaValorDetalheItem();
                det.Post();
            }
            DesligaFiltro(det);
            EscreveLogPedido("ModificaDetalheItem", "RateioSimplificadoDetalheItem");
            RateioSimplificadoDetalheItem(ItePed, VlrDes, DesRat, VlrFre, VlrSeg, VlrCus, VlrEnt, base);
            EscreveLogPedido("ModificaDetalheItem", "CalculaImpostos");
            CalculaImpostos(dm.qr_Pedido, det, dm.qr_Plano, false);
        }
    } catch (...) {
        if (det.Active())
            DesligaFiltro(det);
        throw;
    }
    if (det.Active())
        DesligaFiltro(det);
    EscreveLogPedido("ModificaDetalheItem", "Final");
}

void TfrmPedix::RateioSimplificadoDetalheItem(int ItePed, double VlrDes, double DesRat, double VlrFre, double VlrSeg,
                                              double VlrCus, double VlrEnt, double Base) {
    EscreveLogPedido("RateioSimplificadoDetalheItem", "Inicio");
    TDataSet& det = dmPedix().qr_IORXDET;
    ImpostosSomenteLeitura(det, false);
    struct TParte {
        const char* coluna;
        double valor;
        int casas;
    };
    const std::array<TParte, 6> partes = {{{"VLRDES", VlrDes, 2},
                                           {"DESRAT", DesRat, 2},
                                           {"VLRFRE", VlrFre, 2},
                                           {"VLRSEG", VlrSeg, 2},
                                           {"VLRTOT", VlrCus, 2},
                                           {"VLRUNI", VlrEnt, 4}}};
    bool rateado = false;
    ComFiltro(det, "ITEPED = " + IntToStr(ItePed), [&] {
        EscreveLogPedido("RateioSimplificadoDetalheItem", "Zerar Valores");
        for (det.First(); !det.Eof(); det.Next()) {
            det.Edit();
            for (const TParte& p : partes)
                EscreveCampo(det, p.coluna, Variant(0.0));
            CalculaValorDetalheItem();
            det.Post();
        }
        if (ArredondaValor(Base, 4) == 0)
            return;
        rateado = true;

        EscreveLogPedido("RateioSimplificadoDetalheItem", "Calcula Valores Rateados");
        std::array<double, 6> somas{};
        for (det.First(); !det.Eof(); det.Next()) {
            const double peso = Numero(det, "QTDITE") * Numero(det, "PRE_PRECOV");
            det.Edit();
            for (size_t i = 0; i < partes.size(); ++i) {
                const double parte = ArredondaValor(partes[i].valor / Base * peso, partes[i].casas);
                EscreveCampo(det, partes[i].coluna, Variant(parte));
                somas[i] += parte;
            }
            CalculaValorDetalheItem();
            det.Post();
        }

        EscreveLogPedido("RateioSimplificadoDetalheItem", "Aplica Diferença");
        std::array<double, 6> diferencas{};
        bool alguma = false;
        for (size_t i = 0; i < partes.size(); ++i) {
            diferencas[i] = ArredondaValor(partes[i].valor - somas[i], 2);
            alguma = alguma || diferencas[i] != 0;
        }
        det.First();
        if (alguma && !det.IsEmpty()) {
            EnsureEditing(det);
            for (size_t i = 0; i < partes.size(); ++i)
                if (diferencas[i] != 0)
                    EscreveCampo(det, partes[i].coluna, Variant(Numero(det, partes[i].coluna) + diferencas[i]));
            CalculaValorDetalheItem();
            det.Post();
        }
    });
    if (rateado)
        EscreveLogPedido("RateioSimplificadoDetalheItem", "Final");
}

void TfrmPedix::CalculaValorDetalheItem() {
    EscreveLogPedido("CalculaValorDetalheItem", "Inicio");
    TDataSet& det = dmPedix().qr_IORXDET;
    const double qtdite = Numero(det, "QTDITE"), vlruni = Numero(det, "VLRUNI");
    // A row of quantity 0 has no discount per unit to take off.
    const double vlrite = qtdite == 0 ? vlruni : ArredondaValor(vlruni - Numero(det, "VLRDES") / qtdite, 4);
    EscreveCampo(det, "VLRITE", Variant(vlrite));
    EscreveCampo(det, "VLRCUS", det.FieldByName("VLRTOT").Value());
    EscreveCampo(det, "VLRENT", det.FieldByName("VLRUNI").Value());
}

void TfrmPedix::ApagaDetalheItem(TDataSet& pItens) {
    EscreveLogPedido("ApagaDetalheItem", "Inicio");
    TDataSet& det = dmPedix().qr_IORXDET;
    if (!det.Active()) {
        EscreveLogPedido("ApagaDetalheItem", "Final");
        return;
    }
    ComFiltro(det, "ITEPED = " + IntToStr(pItens.FieldByName("NUMITE").AsInteger()), [&] {
        EscreveLogPedido("ApagaDetalheItem", "DeleteLocal");
        for (det.First(); !det.IsEmpty(); det.First())
            det.Delete();
    });
    EscreveLogPedido("ApagaDetalheItem", "Final");
}

void TfrmPedix::LeProdutoPadraoTinta() {
    EscreveLogPedido("LeProdutoPadraoTinta", "1");
    ProdutoPadraoTinta = {};
    TDbDataSet& q = dmPedix().qr_UsoGeral;
    q.Close();
    q.SQL().SetText(R"(SELECT CFG.FILMAT_TIN, CFG.CODMAT_TIN, CFG.CODCOR_TIN, CFG.CODTAM_TIN, GRA.REFPRO
  FROM KV_CFG CFG
  JOIN KV_GRA GRA ON GRA.FILMAT = CFG.FILMAT_TIN AND GRA.CODMAT = CFG.CODMAT_TIN AND GRA.CODCOR = CFG.CODCOR_TIN
                 AND GRA.CODTAM = CFG.CODTAM_TIN)");
    q.Open();
    if (!q.IsEmpty())
        ProdutoPadraoTinta = {q.FieldByName("FILMAT_TIN").AsString(), q.FieldByName("CODMAT_TIN").AsString(),
                              q.FieldByName("CODCOR_TIN").AsString(), q.FieldByName("CODTAM_TIN").AsString(),
                              q.FieldByName("REFPRO").AsString()};
    q.Close();
    EscreveLogPedido("LeProdutoPadraoTinta", "2");
}
