#pragma once

#include "fiscal/paf/services/KVUServicoPAF.h"
#include "platform/rtl/TDateTime.h"

#include <string>

class TACBrBlocoX;
class TACBrBlocoX_Produto;
class TACBrBlocoX_Servico;
class TProdutoServicoBlocoX;

// The Bloco X documents of a reduction Z and of the month-end stock, written from the back-office data,
// and the checks that tell whether a document may be generated now (against the middleware store).
class TServicoBlocoX : public TServicoPAF {
public:
    using TServicoPAF::TServicoPAF;

    // The developer's and the PAF-ECF's texts go to the component; the state and municipal registrations
    // appear in no document. Any failure: "ERRO ao gerar XML da Redução Z:" CR LF and the cause.
    void GeracaoFiscoReducaoZ(const std::string& pDesenvCnpj, const std::string& pDesenvIE,
                              const std::string& pDesenvIM, const std::string& pDesenvNome,
                              const std::string& pFiscoraNome, const std::string& pFiscoraVersao,
                              const std::string& pFiscoraCredenciamento, const std::string& pFilial,
                              const std::string& pNumEcf, int pNumCRZ, int pNumCRO, const std::string& pFileName,
                              bool bAssinar);
    // pDatEst must be a month's last day. Any failure: "ERRO ao gerar XML de Estoque:" CR LF and the cause.
    void GeracaoFiscoEstoque(const std::string& pDesenvCnpj, const std::string& pDesenvIE, const std::string& pDesenvIM,
                             const std::string& pDesenvNome, const std::string& pFiscoraNome,
                             const std::string& pFiscoraVersao, const std::string& pFiscoraCredenciamento,
                             const std::string& pFilial, TDateTime pDatEst, const std::string& pFileName,
                             bool bAssinar);

    // False when the reduction is stored already, or it would leave a gap in the CRZ or go back in the CRO
    // against the last stored one; else true with the number of stored reductions of the ECF waiting for
    // transmission (-1 when false). A failure is logged and raised again.
    bool PermiteGeracaoFiscoReducaoZ(const std::string& pFilial, const std::string& pNumECF, int pNumCRZ, int pNumCRO,
                                     int& pNumPendencias);
    // False when the stock of the date is stored already or the date is not after the last stored one;
    // else true with the number of stock documents waiting (-1 when false). A failure is logged and raised.
    bool PermiteGeracaoFiscoEstoque(const std::string& pFilial, TDateTime pDataEstoque, int& pNumPendencias);

protected:
    void ValidaParametrosReducaoZ(const std::string& pFilial, const std::string& pNumEcf, int pNumCRZ,
                                  const std::string& pFileName);
    void ValidaParametrosEstoque(const std::string& pFilial, TDateTime pDatEst, const std::string& pFileName);
    void CarregaEstabelecimento(TACBrBlocoX& pBlocoX, const std::string& pFilial);
    void CarregaECF(TACBrBlocoX& pBlocoX, const std::string& pFilial, const std::string& pNumEcf,
                    const std::string& pNumeroCredenciamento);
    void CarregaReducaoZ(TACBrBlocoX& pBlocoX, const std::string& pFilial, int pNumCRO, int pNumCRZ,
                         const std::string& pNumEcf);
    void CarregaEstoque(TACBrBlocoX& pBlocoX, const std::string& pFilial, TDateTime pDatEst);
    // Fills the goods entry when given, else the service entry; with neither it does nothing.
    static void AdicionaProduto(const TProdutoServicoBlocoX& pProduto, TACBrBlocoX_Produto* pNovoProduto,
                                TACBrBlocoX_Servico* pNovoServico);
    static void PreencheProduto(TACBrBlocoX_Produto& pEntrada, const TProdutoServicoBlocoX& pProduto);

private:
    TConexaoLojaneBancoDAO& Lojane() const;
    TConexaoMiddlewareBancoDAO& Middleware() const;
};
