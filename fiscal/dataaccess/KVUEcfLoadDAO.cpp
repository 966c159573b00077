/*
 * Selects fiscal printers from TD_ECF and turns each row into a TECF owned by List. The derived
 * class supplies the connection and the statement, while the base class walks whatever Query
 * holds, so Query must exist and be open before CarregaLista runs.
 */
#include "fiscal/dataaccess/KVUEcfLoadDAO.h"

#include "platform/rtl/StrUtils.h"
#include "shared/db/KVUFuncoesUniDAC.h"

namespace {

std::unique_ptr<TECF> NovoECF(TDbQuery& q) {
    const std::string filial = q.FieldByName("FILECF").AsString();
    const std::string numero = q.FieldByName("NUMECF").AsString();
    // The record's key is branch and number joined: "001" and "002" give "001002".
    auto ecf = std::make_unique<TECF>(filial + numero);
    ecf->Filial = filial;
    ecf->Numero = numero;
    ecf->EmHomologacao = q.FieldByName("VQ7T_HOMOL").AsString() == "T";
    ecf->NumeroFabricacao = q.FieldByName("SERECF").AsString();
    ecf->Tipo = q.FieldByName("ECFTIP").AsString();
    ecf->SetMarca(q.FieldByName("MARECF").AsString());
    ecf->Modelo = q.FieldByName("MODECF").AsString();
    ecf->VersaoSoftware = q.FieldByName("VSWECF").AsString();
    ecf->DataSoftware = q.FieldByName("DSWECF").AsDateTime();
    ecf->CodigoModelo = q.FieldByName("CODMOD").AsString();
    ecf->CodigoFabricante = q.FieldByName("CODFAB").AsString();
    ecf->MFAdicional = q.FieldByName("ECFMFA").AsString();
    ecf->ArredondaTrunca = TEnum::ECFArredondaTruncaFromStr(q.FieldByName("ARRTRU").AsString());
    return ecf;
}

} // namespace

TEcfLoadDAO::TEcfLoadDAO(const std::string& pFilial, const std::string& pNumecf) : Filial(pFilial), Numecf(pNumecf) {
    List = std::make_unique<TLista>();
}

void TEcfLoadDAO::CarregaLista() {
    // An empty result leaves List empty, not null.
    if (Eof())
        return;
    First();
    while (!Eof()) {
        List->Add(NovoECF(*Query));
        Next();
    }
}

TECFLoadQueryDAO::TECFLoadQueryDAO(const std::string& pFilial, TTransacaoBancoDAO* pTransacao,
                                   const std::string& pNumecf)
    : TEcfLoadDAO(pFilial, pNumecf) {
    Query = TFuncoesUniDAC::CriaQuery(pTransacao->Conn());
    // Query has to exist by now, since AbreQuery dereferences it. Virtual calls made from this
    // constructor's body reach this class's AbreQuery; from the base constructor they would not.
    Inicia();
}

void TECFLoadQueryDAO::AbreQuery() {
    TDbQuery& q = *Query;
    q.SQL().Clear();
    q.SQL().Add("SELECT DECF.FILECF, DECF.NUMECF, DECF.VQ7T_HOMOL, DECF.MODECF, DECF.MARECF, DECF.SERECF,");
    q.SQL().Add("       DECF.VSWECF, DECF.ECFTIP, DECF.CODMOD, DECF.ECFMFA, DECF.CODFAB, DECF.DSWECF, DECF.ARRTRU");
    q.SQL().Add("  FROM TD_ECF DECF");
    // The branch alone decides: when it is filled, Numecf is compared even if blank.
    if (!Trim(Filial).empty()) {
        q.SQL().Add(" WHERE DECF.FILECF = :FILECF");
        q.SQL().Add("   AND DECF.NUMECF = :NUMECF");
        q.ParamByName("FILECF").SetAsString(Filial);
        q.ParamByName("NUMECF").SetAsString(Numecf);
    } else {
        // NOT LIKE is not true for NULL, so printers without a serial are left out as well.
        q.SQL().Add(" WHERE DECF.SERECF NOT LIKE '%-%'");
        q.SQL().Add("   AND DECF.SERECF NOT LIKE '%/%'");
        q.SQL().Add("   AND DECF.SERECF NOT LIKE '%:%'");
    }
    TEcfLoadDAO::AbreQuery();
}
