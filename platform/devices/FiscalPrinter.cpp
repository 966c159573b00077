#include "platform/devices/FiscalPrinter.h"

#include "platform/rtl/Accents.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <fstream>
#include <type_traits>

TFiscalPrinter::TFiscalPrinter(TFiscalPrinterDriverSettings settings) : settings_(std::move(settings)) {}

TFiscalPrinter::~TFiscalPrinter() {
    if (!ativo_)
        return;
    try {
        Desativar();
    } catch (const std::exception&) {
        // a destructor cannot report; the port is released with the driver below
    }
}

void TFiscalPrinter::SetModelo(TFiscalPrinterModel model) {
    if (ativo_)
        throw Exception("Não é possível mudar o modelo com a impressora fiscal ativa");
    if (model == Modelo && driver_)
        return;
    driver_.reset();
    Modelo = model;
    driver_ = CreateFiscalPrinterDriver(*this, settings_);
}

std::string TFiscalPrinter::ModeloStr() const {
    return std::string(FiscalPrinterModelText(Modelo));
}

TFiscalPrinterDriver& TFiscalPrinter::Open() const {
    if (!ativo_)
        throw Exception("Impressora fiscal não está ativa");
    return Driver();
}

TFiscalPrinterDriver& TFiscalPrinter::Driver() const {
    if (!driver_)
        throw Exception(Format("Nenhum driver de impressora fiscal para o modelo %s", FiscalPrinterModelName(Modelo)));
    return *driver_;
}

void TFiscalPrinter::Log(const std::string& command, const std::string& outcome) const {
    if (ArqLOG.empty())
        return;
    std::ofstream out(ArqLOG, std::ios::binary | std::ios::app);
    out << FormatDateTime("dd/mm/yyyy hh:nn:ss", Now()) << " - " << command << " - " << outcome << "\r\n";
}

template <typename Command> auto TFiscalPrinter::Run(const std::string& name, Command command) -> decltype(command()) {
    try {
        if constexpr (std::is_void_v<decltype(command())>) {
            command();
            Log(name, "OK");
        } else {
            auto result = command();
            Log(name, "OK");
            return result;
        }
    } catch (const std::exception& e) {
        Log(name, std::string("ERRO - ") + e.what());
        throw;
    }
}

void TFiscalPrinter::SetAtivo(bool value) {
    if (value)
        Ativar();
    else
        Desativar();
}

void TFiscalPrinter::Ativar() {
    if (ativo_)
        return;
    Run("Ativar", [this] { Driver().Ativar(); });
    ativo_ = true;
    // another printer may answer on the port now
    aliquotas_.clear();
    formasPagamento_.clear();
}

void TFiscalPrinter::Desativar() {
    if (!ativo_)
        return;
    Run("Desativar", [this] { Driver().Desativar(); });
    ativo_ = false;
}

bool TFiscalPrinter::EmLinha(int timeOutSeconds) {
    if (!ativo_ || !driver_)
        return false;
    return Run("EmLinha", [&] { return driver_->EmLinha(timeOutSeconds); });
}

TFiscalPrinterState TFiscalPrinter::Estado() {
    if (!ativo_)
        return estNaoInicializada;
    return Run("Estado", [this] { return Driver().Estado(); });
}

std::string TFiscalPrinter::RespostaComando() const {
    return driver_ ? driver_->RespostaComando() : std::string();
}

void TFiscalPrinter::SetPathDLL(const std::string& folder) {
    Run("PathDLL", [&] { Driver().DefinePathDLL(folder); });
    PathDLL = folder;
}

void TFiscalPrinter::Espera(int milliseconds) {
    Driver().Espera(milliseconds);
}

void TFiscalPrinter::AbreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) {
    Run("AbreCupom", [&] { Open().AbreCupom(cpfCnpj, nome, endereco); });
}

void TFiscalPrinter::IdentificaConsumidor(const std::string& cpfCnpj, const std::string& nome,
                                          const std::string& endereco) {
    Run("IdentificaConsumidor", [&] { Open().IdentificaConsumidor(cpfCnpj, nome, endereco); });
}

void TFiscalPrinter::VendeItem(const std::string& codigo, const std::string& descricao, const std::string& aliquotaECF,
                               Currency qtd, Currency valorUnitario, Currency valorDescontoAcrescimo,
                               const std::string& unidade, const std::string& tipoDescontoAcrescimo,
                               const std::string& descontoAcrescimo, int codDepartamento) {
    const TFiscalPrinterSale item{codigo,
                                  descricao,
                                  aliquotaECF,
                                  qtd,
                                  valorUnitario,
                                  valorDescontoAcrescimo,
                                  unidade,
                                  tipoDescontoAcrescimo,
                                  descontoAcrescimo,
                                  codDepartamento};
    Run("VendeItem", [&] { Open().VendeItem(item); });
}

void TFiscalPrinter::AumentaDescricaoItem(const std::string& descricao) {
    Run("AumentaDescricaoItem", [&] { Open().AumentaDescricaoItem(descricao); });
}

void TFiscalPrinter::CancelaItemVendido(int numItem) {
    Run("CancelaItemVendido", [&] { Open().CancelaItemVendido(numItem); });
}

int TFiscalPrinter::NumUltItem() {
    return Run("NumUltItem", [&] { return Open().NumUltItem(); });
}

void TFiscalPrinter::DescontoAcrescimoItemAnterior(Currency valorDescontoAcrescimo,
                                                   const std::string& descontoAcrescimo,
                                                   const std::string& tipoDescontoAcrescimo, int numItem) {
    Run("DescontoAcrescimoItemAnterior", [&] {
        Open().DescontoAcrescimoItemAnterior(valorDescontoAcrescimo, descontoAcrescimo, tipoDescontoAcrescimo, numItem);
    });
}

void TFiscalPrinter::CancelaDescontoAcrescimoItem(int numItem, const std::string& tipoAcrescimoDesconto) {
    Run("CancelaDescontoAcrescimoItem", [&] { Open().CancelaDescontoAcrescimoItem(numItem, tipoAcrescimoDesconto); });
}

void TFiscalPrinter::CancelaCupom(int numCOOCancelar) {
    Run("CancelaCupom", [&] { Open().CancelaCupom(numCOOCancelar); });
    InfoRodapeCupom = {};
}

Currency TFiscalPrinter::Subtotal() {
    return Run("Subtotal", [&] { return Open().Subtotal(); });
}

void TFiscalPrinter::SubtotalizaCupom(Currency descontoAcrescimo, const std::string& mensagemRodape) {
    Run("SubtotalizaCupom", [&] { Open().SubtotalizaCupom(descontoAcrescimo, mensagemRodape); });
}

void TFiscalPrinter::EfetuaPagamento(const std::string& codFormaPagto, Currency valor, const std::string& observacao,
                                     bool imprimeVinculado) {
    Run("EfetuaPagamento", [&] { Open().EfetuaPagamento(codFormaPagto, valor, observacao, imprimeVinculado); });
}

void TFiscalPrinter::FechaCupom(const std::string& observacao) {
    Run("FechaCupom", [&] { Open().FechaCupom(observacao); });
    // the footer belonged to the coupon just closed
    InfoRodapeCupom = {};
}

void TFiscalPrinter::CarregaAliquotas() {
    aliquotas_ = Run("CarregaAliquotas", [&] { return Open().LeAliquotas(); });
}

void TFiscalPrinter::CarregaFormasPagamento() {
    formasPagamento_ = Run("CarregaFormasPagamento", [&] { return Open().LeFormasPagamento(); });
}

const TFiscalPrinterPaymentMethod* TFiscalPrinter::AchaFPGDescricao(const std::string& descricao, bool buscaExata,
                                                                    bool ignorarCase, bool ignorarAcentos) {
    auto comparavel = [&](const std::string& texto) {
        std::string s = Trim(texto);
        if (ignorarAcentos)
            s = StripAccents(s);
        return ignorarCase ? UpperCase(s) : s;
    };
    const std::string procurado = comparavel(descricao);
    // an empty text would take the first method: a payment under a method nobody named
    if (procurado.empty())
        return nullptr;
    if (formasPagamento_.empty())
        CarregaFormasPagamento();
    for (const auto& forma : formasPagamento_) {
        const std::string nome = comparavel(forma.Descricao);
        if (buscaExata ? nome == procurado : StartsStr(procurado, nome))
            return &forma;
    }
    return nullptr;
}
