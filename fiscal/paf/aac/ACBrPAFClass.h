#pragma once

#include "platform/rtl/Exception.h"
#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Identification of one PAF-ECF installation: the software house, the application with its switches, files
// with their MD5, the authorised fiscal printers with their grand totals; and the issued DAVs.

// The AAC file keeps these as their ordinal numbers.
enum class TACBrPAFTipoFuncionamento { tpfStandAlone, tpfEmRede, tpfParametrizavel };
enum class TACBrPAFTipoDesenvolvimento { tpdComercializavel, tpdExclusivoProprio, tpdExclusivoTerceirizado };
enum class TACBrPAFTipoIntegracao { tpiRetaguarda, tpiPED, tpiAmbos, tpiNaoIntegra };

// A grand total rounded to 2 decimals, an exact half to the even neighbour.
double ArredondaValorGT(double Valor);

// Owning list; replacing an entry frees the one it replaces.
template <class T> class TACBrObjectList {
public:
    T& New() {
        FItens.push_back(std::make_unique<T>());
        return *FItens.back();
    }
    int Add(std::unique_ptr<T> Obj) {
        FItens.push_back(std::move(Obj));
        return Count() - 1;
    }
    void Insert(int Index, std::unique_ptr<T> Obj) {
        if (Index != Count())
            CheckIndex(Index);
        FItens.insert(FItens.begin() + Index, std::move(Obj));
    }
    T& Objects(int Index) const {
        CheckIndex(Index);
        return *FItens[static_cast<size_t>(Index)];
    }
    // Writing the entry already in place changes nothing.
    void SetObjects(int Index, std::unique_ptr<T> Obj) {
        CheckIndex(Index);
        auto& atual = FItens[static_cast<size_t>(Index)];
        if (atual.get() == Obj.get()) {
            (void)Obj.release(); // already owned here
            return;
        }
        atual = std::move(Obj);
    }
    void Delete(int Index) {
        CheckIndex(Index);
        FItens.erase(FItens.begin() + Index);
    }
    int Count() const { return static_cast<int>(FItens.size()); }
    void Clear() { FItens.clear(); }

    auto begin() const { return FItens.begin(); }
    auto end() const { return FItens.end(); }

protected:
    std::vector<std::unique_ptr<T>>& Itens() { return FItens; }

private:
    void CheckIndex(int Index) const {
        if (Index < 0 || Index >= Count())
            throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    }

    std::vector<std::unique_ptr<T>> FItens;
};

// The software house.
class TACBrECFEmpresa {
public:
    const std::string& CNPJ() const { return FCNPJ; }
    // Only its digits, the first 14.
    void SetCNPJ(const std::string& Value);
    const std::string& RazaoSocial() const { return FRazaoSocial; }
    void SetRazaoSocial(const std::string& Value) { FRazaoSocial = Value; }
    const std::string& Endereco() const { return FEndereco; }
    void SetEndereco(const std::string& Value) { FEndereco = Value; }
    const std::string& Cep() const { return FCep; }
    void SetCep(const std::string& Value) { FCep = Value; }
    const std::string& Cidade() const { return FCidade; }
    void SetCidade(const std::string& Value) { FCidade = Value; }
    const std::string& Uf() const { return FUf; }
    void SetUf(const std::string& Value) { FUf = Value; }
    const std::string& Telefone() const { return FTelefone; }
    void SetTelefone(const std::string& Value) { FTelefone = Value; }
    const std::string& Contato() const { return FContato; }
    void SetContato(const std::string& Value) { FContato = Value; }
    const std::string& Email() const { return FEmail; }
    void SetEmail(const std::string& Value) { FEmail = Value; }
    const std::string& IE() const { return FIE; }
    // "ISENTO" stays; anything else as the CNPJ.
    void SetIE(const std::string& Value);
    const std::string& IM() const { return FIM; }
    // As the CNPJ.
    void SetIM(const std::string& Value);

private:
    std::string FCNPJ, FRazaoSocial, FEndereco, FCep, FCidade, FUf, FTelefone, FContato, FEmail, FIE, FIM;
};

// One file of the application with its MD5.
class TACBrECFArquivo {
public:
    const std::string& Nome() const { return FNome; }
    // Trimmed, at most 40 characters.
    void SetNome(const std::string& Value);
    const std::string& MD5() const { return FMD5; }
    // Trimmed, at most 32 characters, upper case.
    void SetMD5(const std::string& Value);

private:
    std::string FNome;
    std::string FMD5;
};

class TACBrECFArquivos : public TACBrObjectList<TACBrECFArquivo> {
public:
    using TACBrObjectList::Add;
    // A new entry named through its setter; its index.
    int Add(const std::string& Nome);
};

// The application and its configuration switches.
class TACBrECFInfoPaf {
public:
    TACBrECFInfoPaf();

    std::string Nome;
    const std::string& Versao() const { return FVersao; }
    // Trimmed, at most 10 characters.
    void SetVersao(const std::string& Value);
    std::string BancoDados;
    std::string Linguagem;
    std::string SistemaOperacional;
    // Name and MD5 of the main executable.
    TACBrECFArquivo& PrincipalExe() { return *FPrincipalExe; }
    const TACBrECFArquivo& PrincipalExe() const { return *FPrincipalExe; }
    TACBrPAFTipoFuncionamento TipoFuncionamento = TACBrPAFTipoFuncionamento::tpfStandAlone;
    TACBrPAFTipoDesenvolvimento TipoDesenvolvimento = TACBrPAFTipoDesenvolvimento::tpdComercializavel;
    TACBrPAFTipoIntegracao IntegracaoFiscora = TACBrPAFTipoIntegracao::tpiRetaguarda;

    bool RealizaPreVenda = false;
    bool RealizaDAVECF = false;
    bool RealizaDAVNaoFiscal = false;
    bool RealizaDAVOS = false;
    bool DAVConfAnexoII = false;
    bool RealizaLancamentoMesa = false;
    bool IndiceTecnicoProd = false;
    bool BarSimilarECFRestaurante = false;
    bool BarSimilarECFComum = false;
    bool BarSimilarBalanca = false;
    bool UsaImpressoraNaoFiscal = false;
    bool DAVDiscrFormula = false;
    bool ImpedeVendaVlrZero = false;
    bool AcumulaVolumeDiario = false;
    bool ArmazenaEncerranteIniFinal = false;
    bool EmiteContrEncerrAposREDZLEIX = false;
    bool IntegradoComBombas = false;
    bool CriaAbastDivergEncerrante = false;
    bool CadastroPlacaBomba = false;
    bool TransportePassageiro = false;
    bool TotalizaValoresLista = false;
    bool TransfPreVenda = false;
    bool TransfDAV = false;
    bool RecompoeGT = false;       // the AAC may recompose a grand total
    bool RecompoeNumSerie = false; // the AAC may recompose a missing printer
    bool EmitePED = false;
    bool CupomMania = false;
    bool MinasLegal = false;
    bool NotaLegalDF = false;
    bool ParaibaLegal = false;
    bool TrocoEmCartao = false;

    std::string PerfilRequisitos;
    std::string UFContribuinte;

private:
    std::string FVersao;
    std::unique_ptr<TACBrECFArquivo> FPrincipalExe;
};

// The 31 switches under their names, in their order; the AAC file keeps them so.
struct TACBrChaveConfigApp {
    const char* Nome;
    bool TACBrECFInfoPaf::*Campo;
};

inline constexpr TACBrChaveConfigApp kChavesConfigApp[] = {
    {"RealizaPreVenda", &TACBrECFInfoPaf::RealizaPreVenda},
    {"RealizaDAVECF", &TACBrECFInfoPaf::RealizaDAVECF},
    {"RealizaDAVNaoFiscal", &TACBrECFInfoPaf::RealizaDAVNaoFiscal},
    {"RealizaDAVOS", &TACBrECFInfoPaf::RealizaDAVOS},
    {"DAVConfAnexoII", &TACBrECFInfoPaf::DAVConfAnexoII},
    {"RealizaLancamentoMesa", &TACBrECFInfoPaf::RealizaLancamentoMesa},
    {"IndiceTecnicoProd", &TACBrECFInfoPaf::IndiceTecnicoProd},
    {"BarSimilarECFRestaurante", &TACBrECFInfoPaf::BarSimilarECFRestaurante},
    {"BarSimilarECFComum", &TACBrECFInfoPaf::BarSimilarECFComum},
    {"BarSimilarBalanca", &TACBrECFInfoPaf::BarSimilarBalanca},
    {"UsaImpressoraNaoFiscal", &TACBrECFInfoPaf::UsaImpressoraNaoFiscal},
    {"DAVDiscrFormula", &TACBrECFInfoPaf::DAVDiscrFormula},
    {"ImpedeVendaVlrZero", &TACBrECFInfoPaf::ImpedeVendaVlrZero},
    {"AcumulaVolumeDiario", &TACBrECFInfoPaf::AcumulaVolumeDiario},
    {"ArmazenaEncerranteIniFinal", &TACBrECFInfoPaf::ArmazenaEncerranteIniFinal},
    {"EmiteContrEncerrAposREDZLEIX", &TACBrECFInfoPaf::EmiteContrEncerrAposREDZLEIX},
    {"IntegradoComBombas", &TACBrECFInfoPaf::IntegradoComBombas},
    {"CriaAbastDivergEncerrante", &TACBrECFInfoPaf::CriaAbastDivergEncerrante},
    {"CadastroPlacaBomba", &TACBrECFInfoPaf::CadastroPlacaBomba},
    {"TransportePassageiro", &TACBrECFInfoPaf::TransportePassageiro},
    {"TotalizaValoresLista", &TACBrECFInfoPaf::TotalizaValoresLista},
    {"TransfPreVenda", &TACBrECFInfoPaf::TransfPreVenda},
    {"TransfDAV", &TACBrECFInfoPaf::TransfDAV},
    {"RecompoeGT", &TACBrECFInfoPaf::RecompoeGT},
    {"RecompoeNumSerie", &TACBrECFInfoPaf::RecompoeNumSerie},
    {"EmitePED", &TACBrECFInfoPaf::EmitePED},
    {"CupomMania", &TACBrECFInfoPaf::CupomMania},
    {"MinasLegal", &TACBrECFInfoPaf::MinasLegal},
    {"NotaLegalDF", &TACBrECFInfoPaf::NotaLegalDF},
    {"ParaibaLegal", &TACBrECFInfoPaf::ParaibaLegal},
    {"TrocoEmCartao", &TACBrECFInfoPaf::TrocoEmCartao},
};
static_assert(std::size(kChavesConfigApp) == 31);

// One authorised fiscal printer.
class TACBrAACECF {
public:
    std::string NumeroSerie;
    int32_t CRO = 0;
    double ValorGT() const { return FValorGT; }
    // Rounded by ArredondaValorGT.
    void SetValorGT(double Value) { FValorGT = ArredondaValorGT(Value); }
    TDateTime DtHrAtualizado;
    int32_t CNI = 0;

    // "serie|CRO|GT|yyyymmddhhnnss|CNI", the grand total with the decimal comma.
    std::string LinhaDados() const;
    // Fewer than 4 parts change nothing; a part that does not convert gives 0 (a grand total takes "." and ","
    // alike as its decimal separator).
    void SetLinhaDados(const std::string& Value);

private:
    double FValorGT = 0;
};

class TACBrAACECFs : public TACBrObjectList<TACBrAACECF> {};

// The whole identification of the installation.
class TACBrECFIdentificacaoPAF {
public:
    TACBrECFIdentificacaoPAF();
    ~TACBrECFIdentificacaoPAF();
    TACBrECFIdentificacaoPAF(const TACBrECFIdentificacaoPAF&) = delete;
    TACBrECFIdentificacaoPAF& operator=(const TACBrECFIdentificacaoPAF&) = delete;

    std::string NumeroLaudo;
    TDateTime DataLaudo;
    std::string NumeroCredencimento;
    std::string VersaoER;
    TACBrECFEmpresa& Empresa() { return *FEmpresa; }
    TACBrECFInfoPaf& Paf() { return *FPaf; }
    TACBrAACECFs& ECFsAutorizados() { return *FECFsAutorizados; }
    TACBrECFArquivos& OutrosArquivos() { return *FOutrosArquivos; }
    // The file that lists the authenticated files, with its MD5.
    TACBrECFArquivo& ArquivoListaAutenticados() { return *FArquivoListaAutenticados; }

private:
    std::unique_ptr<TACBrECFEmpresa> FEmpresa;
    std::unique_ptr<TACBrECFInfoPaf> FPaf;
    std::unique_ptr<TACBrAACECFs> FECFsAutorizados;
    std::unique_ptr<TACBrECFArquivos> FOutrosArquivos;
    std::unique_ptr<TACBrECFArquivo> FArquivoListaAutenticados;
};

// One issued DAV.
class TACBrECFDAV {
public:
    std::string Numero;
    std::string Titulo;
    double Valor = 0;
    int32_t COO_Cupom = 0;
    int32_t COO_Dav = 0;
    TDateTime DtEmissao;

    void Assign(const TACBrECFDAV& Outro);
};

class TACBrECFDAVs : public TACBrObjectList<TACBrECFDAV> {
public:
    // By the date of issue ("yyyymmdd") followed by the trimmed number, compared as text.
    void Ordenar();
    double ValorTotalAcumulado() const;
};
