/*
 * Writes the identified-sales file in a single call: Gera_BlocoZ creates the writer,
 * CarregaEstabelecimento fills Z1, CarregaVendas adds the Z4 lines, and saving comes last. The
 * writer is a local object passed by reference, so nothing of one file remains for the next call.
 * Each level puts its own heading before the cause, so a message reads from the outer step to the
 * inner one.
 */
#include "fiscal/paf/services/arquivos/KVUServicoBlocoZ.h"

#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/paf/components/KVUKorvelACBrUtilPAF.h"
#include "fiscal/paf/registers/ACBrPAF.h"
#include "fiscal/paf/services/KVUFabricaPAFDAO.h"
#include "fiscal/paf/services/arquivos/KVUEstabelecimentoPAF.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"

TServicoBlocoZ::TServicoBlocoZ(TConexaoLojaneBancoDAO* In_DBLojane, const TCfgBancodeDados* In_CfgDBLojane)
    : TServicoPAF(nullptr, nullptr, In_DBLojane, In_CfgDBLojane) {}

TServicoBlocoZ::TServicoBlocoZ(TConexaoMiddlewareBancoDAO* In_DBMiddleware, const TIniGuardaLocal* In_CfgDBMiddleware,
                               TConexaoLojaneBancoDAO* In_DBLojane, const TCfgBancodeDados* In_CfgDBLojane)
    : TServicoPAF(In_DBMiddleware, In_CfgDBMiddleware, In_DBLojane, In_CfgDBLojane) {}

void TServicoBlocoZ::Gera_BlocoZ(const std::string& pDesenvCnpj, const std::string& pDesenvIE,
                                 const std::string& pDesenvIM, const std::string& pDesenvNome,
                                 const std::string& pDesenvUF, const std::string& pFiscoraNome,
                                 const std::string& pFiscoraVersao, const std::string& pFiscoraLaudo,
                                 const std::string& pFilial, TDateTime pDatIni, TDateTime pDatFim,
                                 const std::string& pCNPJ_CPF, const std::string& pNomeArquivo) {
    try {
        // A branch made of spaces counts as blank and stops before the writer is created or the
        // database is read.
        if (Trim(pFilial).empty())
            throw Exception("Filial não informada.");
        // The developer and program arguments fill Z2 and Z3 in here, which is why no later step
        // loads them. Blank developer values take the configured ones, while a blank program name,
        // version or report raises.
        auto paf = TKorvelACBrHelperPAF::ACBrPAFNew(pDesenvCnpj, pDesenvIE, pDesenvIM, pDesenvNome, pDesenvUF,
                                                    pFiscoraNome, pFiscoraVersao, pFiscoraLaudo);
        CarregaEstabelecimento(*paf, pFilial);
        CarregaVendas(*paf, pFilial, pDatIni, pDatFim, pCNPJ_CPF);
        paf->SaveToFile_Z(pNomeArquivo);
    } catch (const std::exception& e) {
        throw Exception(std::string("ERRO ao gerar Arquivo do Bloco Z:\r\n") + e.what());
    }
}

void TServicoBlocoZ::CarregaEstabelecimento(TACBrPAF& pPAF, const std::string& pFilial) {
    try {
        TRegistroZ1& z1 = pPAF.PAF_Z().RegistroZ1();
        PreencheEstabelecimento(z1, *DBLojane(), pFilial, "Filial não localizado.");
        // A branch can be found and still have an incomplete record, so tax number and company
        // name are checked after the fill. The other Z1 fields may stay blank.
        if (Trim(z1.CNPJ).empty())
            throw Exception("CNPJ do estabelecimento não informado.");
        if (Trim(z1.RAZAOSOCIAL).empty())
            throw Exception("Razão Social do estabelecimento não informado.");
    } catch (const std::exception& e) {
        throw Exception(std::string("ERRO ao consultar dados do Estabelecimento:\r\n") + e.what());
    }
}

void TServicoBlocoZ::CarregaVendas(TACBrPAF& pPAF, const std::string& pFilial, TDateTime pDatIni, TDateTime pDatFim,
                                   const std::string& pCNPJ_CPF) {
    try {
        auto dao = TFabricaPAFDAO::GetBlocoZDAO(DBLojane());
        // A blank pCNPJ_CPF lists the documents of all identified customers; otherwise only that
        // document comes back.
        const auto vendas = dao->LoadListVendaIdentificada(pFilial, pDatIni, pDatFim, pCNPJ_CPF);
        TRegistroZ4List& z4 = pPAF.PAF_Z().RegistroZ4();
        for (const auto& venda : *vendas) {
            TRegistroZ4& r = z4.New();
            r.CPF_CNPJ = venda->Documento;
            r.VL_TOTAL = venda->Valor;
            // Every line carries the requested period, not the dates of its sales: a single sale
            // on 10 February still shows 1 to 29 February when the month was asked for.
            r.DATA_INI = pDatIni;
            r.DATA_FIM = pDatFim;
        }
    } catch (const std::exception& e) {
        throw Exception(std::string("ERRO ao consultar dados das Vendas:\r\n") + e.what());
    }
}
