#pragma once

#include "platform/devices/FiscalPrinterInfo.h"
#include "platform/devices/FiscalPrinterTypes.h"

#include <memory>
#include <string>
#include <vector>

// One printer behind the fiscal-printer component. A command that the printer refuses raises an
// Exception with the printer's answer in RespostaComando.
class TFiscalPrinterDriver {
public:
    virtual ~TFiscalPrinterDriver() = default;

    // Opens the port and greets the printer.
    virtual void Ativar() = 0;
    virtual void Desativar() = 0;
    // Whether the printer answers within the time-out (seconds); never raises.
    virtual bool EmLinha(int timeOutSeconds) = 0;
    virtual TFiscalPrinterState Estado() = 0;
    // The folder of the maker's own library, used by file downloads.
    virtual void DefinePathDLL(const std::string& folder) = 0;
    // The printer's raw answer to the last command.
    virtual std::string RespostaComando() const = 0;
    // Waits between printer readings.
    virtual void Espera(int milliseconds) = 0;

    // The fiscal coupon, in its sequence: opening, sale, subtotal, payment, closing.
    virtual void AbreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) = 0;
    virtual void IdentificaConsumidor(const std::string& cpfCnpj, const std::string& nome,
                                      const std::string& endereco) = 0;
    virtual void VendeItem(const TFiscalPrinterSale& item) = 0;
    // The long description of the next item sold.
    virtual void AumentaDescricaoItem(const std::string& descricao) = 0;
    virtual void CancelaItemVendido(int numItem) = 0;
    // The number of the last item of the coupon in progress; 0 for none.
    virtual int NumUltItem() = 0;
    // An adjustment of a sold item: value, "D" or "A", "$" or "%", item number.
    virtual void DescontoAcrescimoItemAnterior(Currency valor, const std::string& descontoAcrescimo,
                                               const std::string& tipo, int numItem) = 0;
    // Removes the item's discount ("D") or increase ("A").
    virtual void CancelaDescontoAcrescimoItem(int numItem, const std::string& descontoAcrescimo) = 0;
    // The coupon in progress or, when none, the last one closed; numCOO 0 means that one.
    virtual void CancelaCupom(int numCOO) = 0;
    virtual Currency Subtotal() = 0;
    // A negative amount is a discount on the whole coupon, a positive one an increase.
    virtual void SubtotalizaCupom(Currency descontoAcrescimo, const std::string& mensagemRodape) = 0;
    virtual void EfetuaPagamento(const std::string& codFormaPagto, Currency valor, const std::string& observacao,
                                 bool imprimeVinculado) = 0;
    // Prints the footer of the component's InfoRodapeCupom and closes the coupon.
    virtual void FechaCupom(const std::string& observacao) = 0;
    virtual std::vector<TFiscalPrinterRate> LeAliquotas() = 0;
    virtual std::vector<TFiscalPrinterPaymentMethod> LeFormasPagamento() = 0;
    // Non-fiscal documents: a linked voucher of a coupon's payment, managerial reports, receipts
    // on a non-fiscal totaliser, withdrawal and supply.
    virtual void AbreCupomVinculado(const std::string& coo, const std::string& codFormaPagto, Currency valor) = 0;
    virtual void LinhaCupomVinculado(const std::string& linha) = 0;
    virtual void LinhaRelatorioGerencial(const std::string& linha, int indiceBMP) = 0;
    // Closes the open linked voucher or managerial report.
    virtual void FechaRelatorio() = 0;
    // Reverses the last linked voucher or non-fiscal receipt.
    virtual void CancelaNaoFiscal() = 0;
    virtual void SegundaViaNaoFiscalMFD() = 0;
    // The COO of the last document.
    virtual std::string NumCupom() = 0;
    virtual void AbreRelatorioGerencial(int indice) = 0;
    virtual void NaoFiscalCompleto(const std::string& codCNF, Currency valor, const std::string& codFormaPagto,
                                   const std::string& observacao, int indiceBMP) = 0;
    virtual void Sangria(Currency valor, const std::string& observacao, const std::string& descricaoCNF,
                         const std::string& descricaoFPG) = 0;
    virtual void Suprimento(Currency valor, const std::string& observacao, const std::string& descricaoCNF,
                            const std::string& descricaoFPG) = 0;

    // The fiscal day and the fiscal memory.
    virtual void LeituraX() = 0;
    // dataHora 0: the printer's clock.
    virtual void ReducaoZ(TDateTime dataHora) = 0;
    // Printed, or written into the file when one is named.
    virtual void LeituraMemoriaFiscal(const TFiscalPrinterRange& faixa, bool simplificada,
                                      const std::string& arquivo) = 0;

    // Downloads and files. Whether the printer has a detail memory (MFD).
    virtual bool TestaSeE_MFD() = 0;
    virtual std::string NumCRZ() = 0;
    // The last reduction Z as "Name = value" lines and as fields.
    virtual TFiscalPrinterReductionZ DadosUltimaReducaoZ() = 0;
    // Writes the file of that kind for the range (null: all of it).
    virtual void GeraArquivo(TFiscalPrinterFileKind tipo, const TFiscalPrinterRange* faixa, const std::string& arquivo,
                             TFiscalPrinterFinality finalidade) = 0;

    // Identity, counters, clock and settings as the printer answers them.
    virtual std::string LeTexto(TFiscalPrinterText campo) = 0;
    virtual Currency LeTotal(TFiscalPrinterTotal total) = 0;
    // true: the printer rounds; false: it truncates.
    virtual bool Arredonda() = 0;
    virtual TDateTime DataHora() = 0;
    // 0 while no movement is open.
    virtual TDateTime DataMovimento() = 0;
    // When the basic software was recorded.
    virtual TDateTime DataHoraSB() = 0;
    virtual bool HorarioVerao() = 0;
    virtual bool MFD() = 0;
    virtual int Colunas() = 0;
    // The printer's answer to one of its numbered information requests ("26", "65", ...).
    virtual std::string RetornaInfoECF(const std::string& registrador) = 0;
    // The lists with the day's totals.
    virtual std::vector<TFiscalPrinterRate> LeTotaisAliquota() = 0;
    virtual std::vector<TFiscalPrinterPaymentMethod> LeTotaisFormaPagamento() = 0;
    virtual std::vector<TFiscalPrinterNonFiscal> LeComprovantesNaoFiscais() = 0;
    virtual std::vector<TFiscalPrinterReport> LeRelatoriosGerenciais() = 0;

    // Programming; an empty position takes the next free one.
    virtual void ProgramaAliquota(Currency aliquota, char tipo, const std::string& posicao) = 0;
    virtual void ProgramaFormaPagamento(const std::string& descricao, bool permiteVinculado,
                                        const std::string& posicao) = 0;
    virtual void MudaArredondamento(bool arredonda) = 0;
    virtual void MudaHorarioVerao(bool horarioVerao) = 0;
    virtual void ProgramaComprovanteNaoFiscal(const std::string& descricao, const std::string& tipo,
                                              const std::string& posicao) = 0;
    virtual void ProgramaRelatoriosGerenciais(const std::string& descricao, const std::string& posicao) = 0;
    // The application's name recorded in the detail memory.
    virtual void ProgramaIdAplicativoMFD(const std::string& nome) = 0;

    // Drawer, cheques and authentication.
    virtual void AbreGaveta() = 0;
    // The CMC7 line of the cheque in the printer.
    virtual std::string LeituraCMC7() = 0;
    virtual void ImprimeCheque(const std::string& banco, Currency valor, const std::string& favorecido,
                               const std::string& cidade, TDateTime data, const std::string& observacao) = 0;
    virtual void AutenticacaoMFD(const std::string& linhas, const std::string& texto) = 0;
};

// The driver that serves the model under the settings; none for a model without a driver.
// An unknown driver name raises.
std::unique_ptr<TFiscalPrinterDriver> CreateFiscalPrinterDriver(const TFiscalPrinterProperties& properties,
                                                                const TFiscalPrinterDriverSettings& settings);
