#pragma once

#include "platform/devices/FiscalPrinterDriver.h"
#include "platform/devices/VirtualCoupon.h"
#include "platform/devices/VirtualPrinterFiles.h"

#include <functional>
#include <optional>
#include <string>

// A fiscal printer of our own that keeps its memory in files of its folder (VirtualPrinterFiles.h).
// Every command reads the script file first, runs, and is written to the journal with the time-out
// and message setting in force and its outcome.
//
// Script lines, each used once and then removed from the file:
//   FALHA <command> <answer>   the next command of that name is refused with that answer
//   POUCOPAPEL                 the next command reports little paper
//   ESTADO <state name>        the printer is in that state from the next command on
//   CMC7 <text>                the cheque the next LeituraCMC7 reads
//
// The coupon runs in its sequence (opening, sale, subtotal, payment, closing); a command out of
// sequence is refused with the printer's answer. The coupon lives in cupom.txt until the next one
// opens, its lines go to the MFD as they print, and its closing raises COO, CCF, the grand total
// and the day's totals.
class TVirtualFiscalPrinter final : public TFiscalPrinterDriver {
public:
    TVirtualFiscalPrinter(const TFiscalPrinterProperties& properties, const TFiscalPrinterDriverSettings& settings);

    void Ativar() override;
    void Desativar() override;
    bool EmLinha(int timeOutSeconds) override;
    TFiscalPrinterState Estado() override;
    void DefinePathDLL(const std::string& folder) override;
    std::string RespostaComando() const override { return resposta_; }
    void Espera(int milliseconds) override;

    void AbreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) override;
    void IdentificaConsumidor(const std::string& cpfCnpj, const std::string& nome,
                              const std::string& endereco) override;
    void VendeItem(const TFiscalPrinterSale& item) override;
    void AumentaDescricaoItem(const std::string& descricao) override;
    void CancelaItemVendido(int numItem) override;
    int NumUltItem() override;
    void DescontoAcrescimoItemAnterior(Currency valor, const std::string& descontoAcrescimo, const std::string& tipo,
                                       int numItem) override;
    void CancelaDescontoAcrescimoItem(int numItem, const std::string& descontoAcrescimo) override;
    void CancelaCupom(int numCOO) override;
    Currency Subtotal() override;
    void SubtotalizaCupom(Currency descontoAcrescimo, const std::string& mensagemRodape) override;
    void EfetuaPagamento(const std::string& codFormaPagto, Currency valor, const std::string& observacao,
                         bool imprimeVinculado) override;
    void FechaCupom(const std::string& observacao) override;
    std::vector<TFiscalPrinterRate> LeAliquotas() override;
    std::vector<TFiscalPrinterPaymentMethod> LeFormasPagamento() override;

    void AbreCupomVinculado(const std::string& coo, const std::string& codFormaPagto, Currency valor) override;
    void LinhaCupomVinculado(const std::string& linha) override;
    void LinhaRelatorioGerencial(const std::string& linha, int indiceBMP) override;
    void FechaRelatorio() override;
    void CancelaNaoFiscal() override;
    void SegundaViaNaoFiscalMFD() override;
    std::string NumCupom() override;
    void AbreRelatorioGerencial(int indice) override;
    void NaoFiscalCompleto(const std::string& codCNF, Currency valor, const std::string& codFormaPagto,
                           const std::string& observacao, int indiceBMP) override;
    void Sangria(Currency valor, const std::string& observacao, const std::string& descricaoCNF,
                 const std::string& descricaoFPG) override;
    void Suprimento(Currency valor, const std::string& observacao, const std::string& descricaoCNF,
                    const std::string& descricaoFPG) override;
    void LeituraX() override;
    void ReducaoZ(TDateTime dataHora) override;
    void LeituraMemoriaFiscal(const TFiscalPrinterRange& faixa, bool simplificada, const std::string& arquivo) override;
    bool TestaSeE_MFD() override;
    std::string NumCRZ() override;
    TFiscalPrinterReductionZ DadosUltimaReducaoZ() override;
    void GeraArquivo(TFiscalPrinterFileKind tipo, const TFiscalPrinterRange* faixa, const std::string& arquivo,
                     TFiscalPrinterFinality finalidade) override;

    std::string LeTexto(TFiscalPrinterText campo) override;
    Currency LeTotal(TFiscalPrinterTotal total) override;
    bool Arredonda() override;
    TDateTime DataHora() override;
    TDateTime DataMovimento() override;
    TDateTime DataHoraSB() override;
    bool HorarioVerao() override;
    bool MFD() override;
    int Colunas() override;
    std::string RetornaInfoECF(const std::string& registrador) override;
    std::vector<TFiscalPrinterRate> LeTotaisAliquota() override;
    std::vector<TFiscalPrinterPaymentMethod> LeTotaisFormaPagamento() override;
    std::vector<TFiscalPrinterNonFiscal> LeComprovantesNaoFiscais() override;
    std::vector<TFiscalPrinterReport> LeRelatoriosGerenciais() override;
    void ProgramaAliquota(Currency aliquota, char tipo, const std::string& posicao) override;
    void ProgramaFormaPagamento(const std::string& descricao, bool permiteVinculado,
                                const std::string& posicao) override;
    void MudaArredondamento(bool arredonda) override;
    void MudaHorarioVerao(bool horarioVerao) override;
    void ProgramaComprovanteNaoFiscal(const std::string& descricao, const std::string& tipo,
                                      const std::string& posicao) override;
    void ProgramaRelatoriosGerenciais(const std::string& descricao, const std::string& posicao) override;
    void ProgramaIdAplicativoMFD(const std::string& nome) override;
    void AbreGaveta() override;
    std::string LeituraCMC7() override;
    void ImprimeCheque(const std::string& banco, Currency valor, const std::string& favorecido,
                       const std::string& cidade, TDateTime data, const std::string& observacao) override;
    void AutenticacaoMFD(const std::string& linhas, const std::string& texto) override;

    // The printer's clock: the fixed moment of the settings, else now.
    TDateTime Agora() const;
    const std::string& Folder() const { return folder_; }

private:
    std::string File(std::string_view name) const { return folder_ + std::string(name); }
    // Runs the script, then the command; journals the outcome. A refusal raises.
    void Run(const std::string& name, const TVirtualRecord& details, const std::function<void()>& command);
    // lowPaper: the command reported little paper; noticed: a handler of the component took it.
    void Journal(const std::string& name, const std::string& outcome, const TVirtualRecord& details, bool lowPaper,
                 bool noticed = false) const;
    void SaveState() const;
    void SaveCoupon() const;

    // The coupon open for sale or for payment; raises as the printer refuses.
    TVirtualCoupon& CupomEmVenda();
    TVirtualCoupon& CupomEmPagamento();
    // One printed line of the coupon into the MFD under the document's COO (0: the coupon's).
    void Imprime(const std::string& registro, TVirtualRecord fields, const std::string& texto, int coo = 0) const;
    // The rate of a tax code Tnn or Snn, or null for the other codes; raises for an unknown code.
    TVirtualRate* RateOf(const std::string& code);
    bool IsIss(const std::string& code);
    // Adds the amount to the day's total of the tax code.
    void AddToTaxTotal(const std::string& code, Currency amount);
    // The day's totals of a closed coupon, added (sign 1) or taken back (sign -1).
    void PostCouponTotals(const TVirtualCoupon& coupon, int sign);
    // A day's movement left open on a later day requires a reduction Z; the day after a reduction
    // frees a blocked printer.
    void ChecaDia();
    // A new document of that kind takes the next COO (and the non-fiscal counter when it is one).
    int NovoDocumento(const std::string& tipo, bool naoFiscal);
    // One printed line of a non-fiscal document into the MFD.
    void ImprimeNaoFiscal(int coo, const std::string& documento, const std::string& registro, TVirtualRecord fields,
                          const std::string& texto) const;
    void MovimentoNaoFiscal(const std::string& nome, Currency valor, const std::string& observacao,
                            const std::string& descricaoCNF, const std::string& descricaoFPG, int sinal);
    // The E-register lines of the fiscal memory (E01 to E13) and of MFD records (E01, E02, E14 to E21).
    std::vector<std::string> CotepeMF(const TFiscalPrinterRange& faixa) const;
    std::vector<std::string> CotepeMFD(const std::vector<TVirtualRecord>& records,
                                       const TFiscalPrinterRange& faixa) const;
    // The component's InfoRodapeCupom, with one line per fuel pump.
    void PrintFooter() const;

    const TFiscalPrinterProperties& props_;
    std::string folder_;
    std::optional<TDateTime> fixedClock_;
    bool recordWaits_;
    TVirtualPrinterState state_;
    std::optional<TVirtualCoupon> coupon_;
    bool loaded_ = false;
    std::string resposta_;
    // The cheque of the script for the command running now.
    std::optional<std::string> cmc7_;
    // A new position in a list of that size: the next one, or the one given when it is free.
    static size_t NovaPosicao(const std::string& posicao, size_t size, const std::string& lista);
};
