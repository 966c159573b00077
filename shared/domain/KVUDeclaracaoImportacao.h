#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/Variant.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUFrete.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/domain/KVUProdutoServico.h"
#include "shared/domain/KVUValorArredondado.h"
#include "shared/enums/KVUEnumeradores.h"

#include <cstdint>
#include <memory>
#include <string>

class TAdicaoDeclaracaoImportacao;
class TDeclaracaoImportacao;

// Customs clearance of an import declaration.
struct TDesembaracoDI {
    TDateTime FData;
    std::string FLocal;
    std::string FUF;

    void SetData(TDateTime Value) { FData = Value; }
    void SetLocal(const std::string& Value) { FLocal = Value; }
    void SetUF(const std::string& Value) { FUF = Value; }
};

// A goods line of an addition; it owns its product.
class TMercadoriaDI : public TKorvelObject {
public:
    explicit TMercadoriaDI(const Variant& pChave = Variant()) : TKorvelObject(VarToStr(pChave)) {}
    ~TMercadoriaDI() override;
    TMercadoriaDI(const TMercadoriaDI&) = delete;
    TMercadoriaDI& operator=(const TMercadoriaDI&) = delete;

    std::string Codfil;
    std::string Sequen;
    int Numite = 0;
    int NumeroSequencial = 0;
    std::string Descricao;
    std::string DescUnidade;
    Currency QtdMovimentada;
    Currency QtdOrigem;
    Currency VlrUnitarioUSD;
    std::unique_ptr<TProdutoServico> Produto;
    TValor2 ValorAntiDumpingBRL;
    TValor3 PesoLiquido;
    // The addition that holds the line; not owned unless handed over through AssumeAdicaoDI.
    TAdicaoDeclaracaoImportacao* AdicaoDI = nullptr;
    // For a line read alone (from a file) that nothing else holds: the line owns its addition.
    void AssumeAdicaoDI(std::unique_ptr<TAdicaoDeclaracaoImportacao> Value);

    // VlrUnitarioUSD x QtdMovimentada to four decimals.
    Currency GetValorFOBUSD() const { return VlrUnitarioUSD * QtdMovimentada; }
    // The line's share of the declaration's expenses by FOB value; 0 without an addition or a
    // declaration, and 0 when the declaration's lines total no FOB value.
    Currency GetDespAduanTribBRLRateado() const;
    Currency GetOutDespAduanBRLRateado() const;
    Currency GetValorAFRMMRateado() const;

private:
    Currency Rateado(Currency pValor) const;
    const TDeclaracaoImportacao* Declaracao() const;

    std::unique_ptr<TAdicaoDeclaracaoImportacao> FAdicaoDIPropria;
};

// One addition of a declaration (one supplier, manufacturer and NCM); it owns its goods lines,
// supplier and manufacturer.
class TAdicaoDeclaracaoImportacao : public TKorvelObject {
public:
    explicit TAdicaoDeclaracaoImportacao(const Variant& pChave = Variant()) : TKorvelObject(VarToStr(pChave)) {}
    ~TAdicaoDeclaracaoImportacao() override;
    TAdicaoDeclaracaoImportacao(const TAdicaoDeclaracaoImportacao&) = delete;
    TAdicaoDeclaracaoImportacao& operator=(const TAdicaoDeclaracaoImportacao&) = delete;

    std::string Codfil;
    std::string Sequen;
    int Numite = 0;
    int Sequenciador = 0;
    TValor2 ValorDesconto;
    Currency ValorAcrescimo;
    int64_t Drawback = 0;
    std::string CodigoNCM;
    std::unique_ptr<TParceiro> Fornecedor;
    std::string DescricaoFornecedor;
    std::string CodigoFabricante;
    std::unique_ptr<TParceiro> Fabricante;
    std::string DescricaoFabricante;
    TValor2 ValorSeguroUSD;
    TValor2 ValorFreteUSD;
    // Absent at first.
    std::unique_ptr<TKorvelList<TMercadoriaDI>> MercadoriaList;
    // The declaration that holds the addition; not owned unless handed over through
    // AssumeDeclaracaoImportacao.
    TDeclaracaoImportacao* DeclaracaoImportacao = nullptr;
    // For an addition read alone (from a file) that no declaration holds: it owns its declaration.
    void AssumeDeclaracaoImportacao(std::unique_ptr<TDeclaracaoImportacao> Value);

private:
    std::unique_ptr<TDeclaracaoImportacao> FDeclaracaoImportacaoPropria;
};

// An import declaration; it owns its additions, volumes and carrier.
class TDeclaracaoImportacao : public TKorvelObject {
public:
    explicit TDeclaracaoImportacao(const Variant& pChave = Variant()) : TKorvelObject(VarToStr(pChave)) {}

    std::string Codfil;
    std::string Sequen;
    std::string Numero;
    TEnumTipoDI Tipo = TEnumTipoDI::tpDeclaracaoImportacao;
    TDateTime DatInc;
    TDateTime Atu_em;
    TDateTime DataOperacao;
    TDesembaracoDI Desembaraco;
    TEnumViaTransporteDI ViaTransporte = TEnumViaTransporteDI::tiSemTransporte;
    TEnumIntermediacaoDI Intermediacao = TEnumIntermediacaoDI::inNaoInformada;
    TValor2 ValorAFRMM;
    // Absent at first.
    std::unique_ptr<TKorvelList<TAdicaoDeclaracaoImportacao>> AdicaoList;
    std::string CodfilArquivo;
    std::string SequenArquivo;
    std::string CodigoExportador;
    std::unique_ptr<TParceiro> Transportadora;
    std::string DescricaoTransportadora;
    TValor3 PesoLiquido;
    TValor3 PesoBruto;
    TEnumModalidadeFrete ModalidadeFrete = TEnumModalidadeFrete::tfEmitente;
    std::unique_ptr<TKorvelList<TVolume>> VolumeList;
    bool NotaEmitida = false;
    TEnumCadastroDI Cadastro = TEnumCadastroDI::caIncompleto;
    Currency DolarSeguro;
    Currency DolarFrete;
    Currency DolarFiscal;
    Currency DolarFornecedor;
    TValor2 DespAduanTribBRL;
    TValor2 OutDespAduanBRL;
    std::string CNPJAdquierente;
    std::string UFAdquirente;

    // Distinct suppliers (branch and code) over the additions that have one.
    int GetQtdFornecedores() const;
    Currency GetTotalFOBUSD() const;
};

class TDeclaracaoImportacaoHelper {
public:
    static std::string GetChave(const std::string& Codfil, const std::string& Sequen) { return Codfil + Sequen; }
};

class TAdicaoDeclaracaoImportacaoHelper {
public:
    // The declaration key and the addition number in three digits.
    static std::string GetChave(const std::string& Codfil, const std::string& Sequen, int Numite);
};

class TMercadoriaDIHelper {
public:
    // The addition key and the line number in three digits.
    static std::string GetChave(const std::string& Codfil, const std::string& Sequen, int Numite, int NumeroSequencial);
};
