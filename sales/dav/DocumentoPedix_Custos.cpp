// The DAV document's costs, margins and agreements: the price-formation figures of an item, its projected
// contribution margin, the operating expenses of a product in a price table and the customer's commercial
// agreement.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUTipoMensagem.h"

namespace {

using campos_linha::Numero;
using campos_linha::R4;
using campos_linha::Texto;

void Escreve(TDataSet& d, const char* campo, const Variant& valor) {
    EscreveCampo(d, campo, valor);
}

} // namespace

std::pair<double, double> TDocumentoPedix::ObtemDespesaOperacional(const std::string& FILPRE, const std::string& CODPRE,
                                                             const std::string& CLASS1, const std::string& CLASS2,
                                                             const std::string& CLASS3, const std::string& CLASS4,
                                                             const std::string& DEPART, const std::string& CODFIL) {
    TDbQuery q(&dmGeral().Db);
    q.SQL().SetText(
        "SELECT DespesaOperacional('F', :FILPRE, CAST(:CODPRE AS INTEGER), :CLASS1, :CLASS2, :CLASS3, :CLASS4,"
        " :DEPART, :CODFIL) AS PERFIX,"
        " DespesaOperacional('V', :FILPRE, CAST(:CODPRE AS INTEGER), :CLASS1, :CLASS2, :CLASS3, :CLASS4,"
        " :DEPART, :CODFIL) AS PERVAR FROM DUAL");
    for (auto [nome, valor] : {std::pair<const char*, const std::string&>{"FILPRE", FILPRE},
                               {"CODPRE", CODPRE},
                               {"CLASS1", CLASS1},
                               {"CLASS2", CLASS2},
                               {"CLASS3", CLASS3},
                               {"CLASS4", CLASS4},
                               {"DEPART", DEPART},
                               {"CODFIL", CODFIL}})
        q.ParamByName(nome).SetAsString(Trim(valor));
    q.Open();
    return {q.FieldByName("PERFIX").AsFloat(), q.FieldByName("PERVAR").AsFloat()};
}

void TDocumentoPedix::CopiaDadosPrecoItem(TDataSet& pItem, TDataSet& pPreco) {
    if (!IsEditing(pItem))
        return;
    // The price queries name the figures as the item does (PRE_...); a plain price row names them as KV_PRE.
    const auto figura = [&pPreco](const std::string& pItemCampo, const char* pCampo) -> TField& {
        TField* f = pPreco.FindField(pItemCampo);
        return f ? *f : pPreco.FieldByName(pCampo);
    };
    Escreve(pItem, "PRE_PRECOV",
            pPreco.FindField("PRECOV") ? pPreco.FieldByName("PRECOV").Value()
                                       : pPreco.FieldByName("PRE_PRECOV").Value());
    for (const char* campo : {"PERLUC", "PERLUCPRJ", "PEROPEFIX", "DESFIX", "LUCPRJ"}) {
        const std::string nome = std::string("PRE_") + campo;
        Escreve(pItem, nome.c_str(), figura(nome, campo).Value());
    }
}

void TDocumentoPedix::CalculaMargemProjetada(TDataSet& pItem, TDataSet* pPreco) {
    if (!IsEditing(pItem))
        return;
    if (pPreco)
        CopiaDadosPrecoItem(pItem, *pPreco);
    Escreve(pItem, "PERMCP", Variant(Numero(pItem, "PRE_PEROPEFIX") + Numero(pItem, "PRE_PERLUCPRJ")));
    Escreve(pItem, "VLRMCP",
            Variant(R4((Numero(pItem, "PRE_LUCPRJ") + Numero(pItem, "PRE_DESFIX")) * Numero(pItem, "QTDITE"))));
}

void TDocumentoPedix::AplicaAcordoComercial(TDataSet& pCabecalho, TDataSet& pItem) {
    // 1.
    if (R4(Numero(pItem, "QTDITE")) <= 0)
        return;
    // 2.
    std::string tipo, filpgt, codpgt;
    double valor = 0;
    const int resultado = Tela().BuscaAcordoComercial(
        Texto(pCabecalho, "FILCLI"), Texto(pCabecalho, "CODCLI"), Texto(pItem, "REFPRO"), Texto(pItem, "DESMAT"),
        Texto(pItem, "ESPMAT"), Numero(pItem, "VLRENT"), Texto(pItem, "FILMAT"), Texto(pItem, "CODMAT"),
        Texto(pItem, "CODCOR"), Texto(pItem, "CODTAM"), Texto(pItem, "CLASS1"), Texto(pItem, "CLASS2"),
        Texto(pItem, "CLASS3"), Texto(pItem, "CLASS4"), Texto(pCabecalho, "CODFIL"), Texto(pCabecalho, "FILPGT"),
        Texto(pCabecalho, "CODPGT"), tipo, valor, filpgt, codpgt);
    // 3. and 4.
    EnsureEditing(pItem);
    for (const char* campo : {"PERDXC", "VLRDXC", "FIXDXC"})
        Escreve(pItem, campo, Variant(0.0));
    if (resultado != 1)
        return;
    // The fields are written as they are; the items' field rules run once below for the one that spreads.
    const char* reacao = nullptr;
    if (tipo == "P") {
        Escreve(pItem, "PERDXC", Variant(valor));
        Escreve(pItem, "TAXDES", Variant(valor));
        reacao = "TAXDES";
    } else if (tipo == "V") {
        Escreve(pItem, "VLRDXC", Variant(valor));
        if (valor > 0) {
            Escreve(pItem, "VLRDES_ACRE", Variant(valor));
            reacao = "VLRDES_ACRE";
        } else {
            Escreve(pItem, "VLRDES_DESC", Variant(-valor));
            reacao = "VLRDES_DESC";
        }
    } else if (tipo == "F") {
        Escreve(pItem, "FIXDXC", Variant(valor));
        Escreve(pItem, "VLRITE", Variant(valor));
        reacao = "VLRITE";
    }
    if (reacao)
        gd_ItemFieldChanged(pItem.FieldByName(reacao));
    // 5.
    if (!Trim(filpgt).empty() && !Trim(codpgt).empty() && Trim(Texto(pCabecalho, "FILPGT")).empty() &&
        Tela().Pergunta("Deseja informar o Plano do Acordo Comercial?", "Confirmação", TTipoMensagem::SimNao) ==
            idYes) {
        EnsureEditing(pCabecalho);
        Escreve(pCabecalho, "FILCODPLA", Variant(filpgt + codpgt));
        Escreve(pCabecalho, "FILPGT", Variant(filpgt));
        Escreve(pCabecalho, "CODPGT", Variant(codpgt));
        Escreve(pCabecalho, "EXPIROU", Variant(std::string("T")));
        AtualizaPlano(false);
    }
}
