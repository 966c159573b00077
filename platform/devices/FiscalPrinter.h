#pragma once

#include "platform/devices/FiscalPrinterDriver.h"

#include <memory>
#include <string>
#include <vector>

// The fiscal-printer component: properties and events under the names its callers use, each
// command handed to the driver of the chosen model.
class TFiscalPrinter : public TFiscalPrinterProperties {
public:
    explicit TFiscalPrinter(TFiscalPrinterDriverSettings settings);
    // Closes an open port.
    ~TFiscalPrinter();
    TFiscalPrinter(const TFiscalPrinter&) = delete;
    TFiscalPrinter& operator=(const TFiscalPrinter&) = delete;

    // Choosing a model picks its driver; not while the port is open.
    TFiscalPrinterModel GetModelo() const { return Modelo; }
    void SetModelo(TFiscalPrinterModel model);
    std::string ModeloStr() const;

    bool Ativo() const { return ativo_; }
    // false closes an open port, true opens it.
    void SetAtivo(bool value);
    void Ativar();
    void Desativar();

    bool EmLinha(int timeOutSeconds);
    TFiscalPrinterState Estado();
    std::string RespostaComando() const;
    // Passes the folder on to the model's driver; raises for a model without one.
    void SetPathDLL(const std::string& folder);
    void Espera(int milliseconds);

    // The fiscal coupon. Every command needs the port open.
    void AbreCupom(const std::string& cpfCnpj = "", const std::string& nome = "", const std::string& endereco = "");
    void IdentificaConsumidor(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco);
    void VendeItem(const std::string& codigo, const std::string& descricao, const std::string& aliquotaECF,
                   Currency qtd, Currency valorUnitario, Currency valorDescontoAcrescimo = Currency(),
                   const std::string& unidade = "", const std::string& tipoDescontoAcrescimo = "%",
                   const std::string& descontoAcrescimo = "D", int codDepartamento = -1);
    void AumentaDescricaoItem(const std::string& descricao);
    void CancelaItemVendido(int numItem);
    int NumUltItem();
    void DescontoAcrescimoItemAnterior(Currency valorDescontoAcrescimo, const std::string& descontoAcrescimo,
                                       const std::string& tipoDescontoAcrescimo, int numItem);
    void CancelaDescontoAcrescimoItem(int numItem, const std::string& tipoAcrescimoDesconto);
    void CancelaCupom(int numCOOCancelar = 0);
    Currency Subtotal();
    void SubtotalizaCupom(Currency descontoAcrescimo = Currency(), const std::string& mensagemRodape = "");
    void EfetuaPagamento(const std::string& codFormaPagto, Currency valor, const std::string& observacao = "",
                         bool imprimeVinculado = false);
    void FechaCupom(const std::string& observacao = "");

    // The lists as last loaded from the printer; empty until loaded.
    const std::vector<TFiscalPrinterRate>& Aliquotas() const { return aliquotas_; }
    void CarregaAliquotas();
    const std::vector<TFiscalPrinterPaymentMethod>& FormasPagamento() const { return formasPagamento_; }
    void CarregaFormasPagamento();
    // The first payment method whose description equals (exact) or begins with the trimmed text,
    // letter case and accents ignored as asked; an empty text finds none. Loads the list when it is
    // empty. Null when none matches.
    const TFiscalPrinterPaymentMethod* AchaFPGDescricao(const std::string& descricao, bool buscaExata = false,
                                                        bool ignorarCase = true, bool ignorarAcentos = false);

    // Non-fiscal documents.
    void AbreCupomVinculado(const std::string& coo, const std::string& codFormaPagto, Currency valor);
    void LinhaCupomVinculado(const std::string& linha);
    void LinhaRelatorioGerencial(const std::string& linha, int indiceBMP = 0);
    void FechaRelatorio();
    void CancelaNaoFiscal();
    void SegundaViaNaoFiscalMFD();
    std::string NumCupom();
    void AbreRelatorioGerencial(int indice = 0);
    // A whole report: opened, its lines, closed; once per copy.
    void RelatorioGerencial(const std::vector<std::string>& relatorio, int vias = 1, int indice = 0);
    void NaoFiscalCompleto(const std::string& codCNF, Currency valor, const std::string& codFormaPagto,
                           const std::string& observacao = "", int indiceBMP = 0);
    void Sangria(Currency valor, const std::string& observacao, const std::string& descricaoCNF = "SANGRIA",
                 const std::string& descricaoFPG = "DINHEIRO");
    void Suprimento(Currency valor, const std::string& observacao, const std::string& descricaoCNF = "SUPRIMENTO",
                    const std::string& descricaoFPG = "DINHEIRO");

    // The fiscal day and the fiscal memory.
    void LeituraX();
    void ReducaoZ(TDateTime dataHora = TDateTime());
    void LeituraMemoriaFiscal(TDateTime dataInicial, TDateTime dataFinal, bool simplificada = false);
    void LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada = false);
    void LeituraMemoriaFiscalSerial(TDateTime dataInicial, TDateTime dataFinal, const std::string& arquivo,
                                    bool simplificada = false);
    void LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, const std::string& arquivo,
                                    bool simplificada = false);

    // Downloads and files (the maker's library of PathDLL serves the "_DLL" ones).
    bool TestaSeE_MFD();
    std::string NumCRZ();
    std::string DadosUltimaReducaoZ();
    void ArquivoMFD_Binario_DLL(const std::string& arquivo);
    void ArquivoMFD_Binario_DLL(const std::string& arquivo, TDateTime dataInicial, TDateTime dataFinal);
    void ArquivoMFD_Binario_DLL(const std::string& arquivo, int cooInicial, int cooFinal);
    void ArquivoMF_Binario_DLL(const std::string& arquivo);
    void ArquivoMFD_DLL(TDateTime dataInicial, TDateTime dataFinal, const std::string& arquivo,
                        TFiscalPrinterDocuments documentos = docTodos, TFiscalPrinterFinality finalidade = finMFD);
    void ArquivoMFD_DLL(int contInicial, int contFinal, const std::string& arquivo,
                        TFiscalPrinterDocuments documentos = docTodos, TFiscalPrinterFinality finalidade = finMFD,
                        TFiscalPrinterCounter tipoContador = tpcCOO);
    void EspelhoMFD_DLL(TDateTime dataInicial, TDateTime dataFinal, const std::string& arquivo,
                        TFiscalPrinterDocuments documentos = docTodos);
    void EspelhoMFD_DLL(int cooInicial, int cooFinal, const std::string& arquivo,
                        TFiscalPrinterDocuments documentos = docTodos);
    void PafMF_LMFC_Cotepe1704(TDateTime dataInicial, TDateTime dataFinal, const std::string& arquivo);
    void PafMF_LMFC_Cotepe1704(int crzInicial, int crzFinal, const std::string& arquivo);
    void PafMF_MFD_Cotepe1704(int cooInicial, int cooFinal, const std::string& arquivo);

    // Identity and counters, as the printer writes them. Every query needs the port open.
    std::string NumSerie();
    std::string CNPJ();
    std::string IE();
    std::string NumCRO();
    std::string NumCCF();
    std::string NumECF();
    std::string NumGRG();
    std::string NumGNF();
    std::string NumCDC();
    std::string NumVersao();
    std::string SubModeloECF();
    TDateTime DataHoraSB();

    // State: true when the printer rounds, false when it truncates.
    bool Arredonda();
    TDateTime DataHora();
    // 0 while no movement is open.
    TDateTime DataMovimento();
    bool HorarioVerao();
    bool MFD();
    // The line width; 0 while no driver serves the model. Needs no open port.
    int Colunas();
    std::string RetornaInfoECF(const std::string& registrador);

    // The grand total and the day's totals.
    Currency GrandeTotal();
    Currency TotalCancelamentos();
    Currency TotalDescontos();
    Currency TotalAcrescimos();
    Currency TotalIsencao();
    Currency TotalNaoTributado();
    Currency TotalSubstituicaoTributaria();
    Currency TotalIsencaoISSQN();
    Currency TotalNaoTributadoISSQN();
    Currency TotalSubstituicaoTributariaISSQN();
    Currency TotalDescontosISSQN();
    Currency TotalAcrescimosISSQN();
    Currency TotalCancelamentosISSQN();
    // Reload the rates and the payment methods with their day's totals.
    void LerTotaisAliquota();
    void LerTotaisFormaPagamento();

    // The non-fiscal totalisers and managerial reports as last loaded; empty until loaded.
    const std::vector<TFiscalPrinterNonFiscal>& ComprovantesNaoFiscais() const { return comprovantesNaoFiscais_; }
    void CarregaComprovantesNaoFiscais();
    // The item whose code equals the trimmed text, letter case ignored; loads the list when it is
    // empty. Null when none matches.
    const TFiscalPrinterNonFiscal* AchaCNFIndice(const std::string& indice);
    const std::vector<TFiscalPrinterReport>& RelatoriosGerenciais() const { return relatoriosGerenciais_; }
    void CarregaRelatoriosGerenciais();
    const TFiscalPrinterReport* AchaRGIndice(const std::string& indice);
    // The last reduction Z as read by DadosUltimaReducaoZ.
    TFiscalPrinterReductionData DadosReducaoZClass;

    // Programming. Each reloads the list it changes on its next use.
    void ProgramaAliquota(Currency aliquota, char tipo = 'T', const std::string& posicao = "");
    void ProgramaFormaPagamento(const std::string& descricao, bool permiteVinculado = true,
                                const std::string& posicao = "");
    void MudaArredondamento(bool arredonda);
    // Switches daylight-saving time over.
    void MudaHorarioVerao();
    void MudaHorarioVerao(bool horarioVerao);
    void ProgramaComprovanteNaoFiscal(const std::string& descricao, const std::string& tipo = "",
                                      const std::string& posicao = "");
    void ProgramaRelatoriosGerenciais(const std::string& descricao, const std::string& posicao = "");
    void ProgramaIdAplicativoMFD(const std::string& nome);

    // Drawer, cheques and authentication.
    void AbreGaveta();
    std::string LeituraCMC7();
    void ImprimeCheque(const std::string& banco, Currency valor, const std::string& favorecido,
                       const std::string& cidade, TDateTime data, const std::string& observacao = "");
    void AutenticacaoMFD(const std::string& linhas, const std::string& texto);

private:
    TFiscalPrinterDriver& Driver() const;
    // The driver of an open port; raises while the port is closed.
    TFiscalPrinterDriver& Open() const;
    // One line of the component's own log in ArqLOG; a failing write is ignored.
    void Log(const std::string& command, const std::string& outcome) const;
    template <typename Command> auto Run(const std::string& name, Command command) -> decltype(command());

    using TFiscalPrinterProperties::Modelo;  // set through SetModelo
    using TFiscalPrinterProperties::PathDLL; // set through SetPathDLL

    TFiscalPrinterDriverSettings settings_;
    std::unique_ptr<TFiscalPrinterDriver> driver_;
    bool ativo_ = false;
    std::vector<TFiscalPrinterRate> aliquotas_;
    std::vector<TFiscalPrinterPaymentMethod> formasPagamento_;
    std::vector<TFiscalPrinterNonFiscal> comprovantesNaoFiscais_;
    std::vector<TFiscalPrinterReport> relatoriosGerenciais_;
};
