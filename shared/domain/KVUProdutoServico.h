#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/Variant.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUEmbalagem.h"
#include "shared/domain/KVUMedida.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

// A product or service of the catalogue, for one grade cell.
class TProdutoServico : public TKorvelObject {
public:
    // The key is the variant's text.
    explicit TProdutoServico(const Variant& pChave = Variant());

    std::string Espmat;
    std::string Desmat;
    std::string Filmat;
    std::string Codmat;
    int Codcor = 0;
    int Codtam = 0;
    std::string RefPro;
    std::string NomPro;
    std::string RefBas;
    std::string CodAnt;
    // The product's own unit; shared with the records that hold it.
    std::shared_ptr<TMedida> Medida;
    TEnumTipoItem CodFps = TEnumTipoItem::tiMercadoriaRevenda;
    int Cod_Ex = 0;
    std::string GenNcm;
    std::string CodSrv;
    Currency PerIcm;
    std::string Codanp;
    std::string SitIpi;
    std::string CodExt;
    std::string IipTpr;
    int CodigoExcessaoIPI = 0;
    double FatCon = 0;
    std::string NatBcc;
    std::string FilMar;
    std::string CodMar;
    std::string ReferenciaVenda;
    bool Kit = false;
    TEnumOrigemProduto OrigemProduto = TEnumOrigemProduto::TEnumOrigemProduto_0_Nacional;
    std::string CodCEST;
    std::string CodEnqIPI;
    int Classe1 = 0;
    int Classe2 = 0;
    int Classe3 = 0;
    int Classe4 = 0;
    int Departamento = 0;
    Currency PercentualImpostoImportacao;
    bool UsaLote = false;
    bool UsaEmbalagem = false;
    Currency PesoLiquido;
    Currency PesoBruto;
    std::string CodigoFiscal;
    TEnumRegraTipoTributacao TipoTributacao = TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_NaoInformado;
    std::string Divisao;
    std::string SubDivisao;
    std::string NomeDivisao;
    std::string NomeSubDivisao;
    bool LoteIndividualizadoDNA = false;
    std::string Observacao;
    Currency BaseSTUltimaCompra;
    Currency PercentualSTUltimaCompra;
    Currency AliqICMSUltimaCompra;
    Currency ValorSTUltimaCompra;
    Currency BaseIpiUltimaCompra;
    Currency ValorIpiUltimaCompra;
    Currency ValorFreteUltimaCompra;
    Currency PrecoCompra;
    std::string NumeroFCIUltimaCompra;
    Currency BaseFcpUltimaCompra;
    Currency PercentualFcpUltimaCompra;
    Currency ValorFcpUltimaCompra;
    Currency ValorICMSUltimaCompra;

    // The stored barcode only when it is a valid GTIN, else empty.
    std::string CodEan() const;
    void SetCodEan(const std::string& Value) { FCodEan = Value; }
    std::string CodEanTrib() const;
    void SetCodEanTrib(const std::string& Value) { FCodEanTrib = Value; }
    // The stored NCM only when it has 8 or 2 characters, else empty.
    std::string CodNcm() const;
    void SetCodNcm(const std::string& Value) { FCodNcm = Value; }
    TMedida* MedidaVenda() const { return FMedidaVenda.get(); }
    void SetMedidaVenda(std::unique_ptr<TMedida> Value) { FMedidaVenda = std::move(Value); }
    TMedida* MedidaCompra() const { return FMedidaCompra.get(); }
    void SetMedidaCompra(std::unique_ptr<TMedida> Value) { FMedidaCompra = std::move(Value); }
    TKorvelList<TEmbalagem>& EmbalagemList() { return FEmbalagemList; }
    const TKorvelList<TEmbalagem>& EmbalagemList() const { return FEmbalagemList; }

    // Adds a package of the unit and factor unless it is the product's own unit or already there.
    void addEmbalagem(const std::shared_ptr<TMedida>& pMedida, double pFatconEmb);
    // The service code with a dot before its last two digits, left-padded with "0" to 5.
    std::string GetCodSrvFormatado() const;

private:
    std::string FCodEan;
    std::string FCodEanTrib;
    std::string FCodNcm;
    std::unique_ptr<TMedida> FMedidaVenda;
    std::unique_ptr<TMedida> FMedidaCompra;
    TKorvelList<TEmbalagem> FEmbalagemList;
};

// The key of one grade cell.
class TChaveProdutoGrade : public TKorvelObject {
public:
    explicit TChaveProdutoGrade(const std::string& pChave = std::string()) : TKorvelObject(pChave) {}

    std::string FilMat;
    std::string CodMat;
    int CodCor = 0;
    int CodTam = 0;
    Currency FatCon;
};

class TProdutoServicoHelper {
public:
    static std::string MontaChave(const std::string& pFilmat, const std::string& pSequen);
    static std::unique_ptr<TProdutoServico> fromJSON(const TJSONValue* pJsonObj);
    static TJSONValue toJSON(const TProdutoServico* pObject);
    static std::unique_ptr<TKorvelList<TProdutoServico>> ListaFromJSON(const TJSONValue* pJsonObj,
                                                                       const std::string& ArrayName);
};

// GTIN-8, -12, -13 or -14 with a right check digit and a prefix of goods in open circulation.
bool GtinValido(const std::string& pCodigo);
