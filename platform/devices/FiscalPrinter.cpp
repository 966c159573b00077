/*
 * Gives the programs one fiscal printer interface and passes its commands to the driver of the
 * chosen model. SetModelo creates the driver, Ativar opens it, and the coupon, report and file
 * commands then reach it through Open, which raises while the printer is inactive. Most calls go
 * through Run, which takes the command's name and a lambda and gives back the lambda's result. The
 * rates and payment methods read from the printer are kept here until the next load or activation,
 * and the coupon footer until the coupon is closed or cancelled.
 */
#include "platform/devices/FiscalPrinter.h"
#include "platform/devices/FiscalPrinterRun.h"

#include "platform/rtl/Accents.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <fstream>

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
    // Replacing the driver now would destroy the one that holds the open port.
    if (ativo_)
        throw Exception("Não é possível mudar o modelo com a impressora fiscal ativa");
    // The same model is skipped only when its driver exists; otherwise a first call with the model
    // already in Modelo would create nothing.
    if (model == Modelo && driver_)
        return;
    // The old driver is gone before the new one is built, so two never exist together. If creation
    // fails, Modelo already names the new model and Driver raises until a driver is made.
    driver_.reset();
    Modelo = model;
    driver_ = CreateFiscalPrinterDriver(*this, settings_);
}

std::string TFiscalPrinter::ModeloStr() const {
    return std::string(FiscalPrinterModelText(Modelo));
}

// For commands that need an active printer. Ativar, SetPathDLL and Espera use Driver instead,
// since they must work before activation.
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
    // Opened to append and closed again for each line, so a line is written out before the next
    // command. Binary mode keeps the "\r\n" as it stands on Windows. A file that cannot be opened
    // loses the line without raising, as the stream does not throw. In the format nn is minutes,
    // mm being the month.
    std::ofstream out(ArqLOG, std::ios::binary | std::ios::app);
    out << FormatDateTime("dd/mm/yyyy hh:nn:ss", Now()) << " - " << command << " - " << outcome << "\r\n";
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
    // Driver and not Open, because ativo_ is still false here. It becomes true only once the
    // driver has returned, so an exception leaves the printer inactive and the lists as they were.
    Run("Ativar", [this] { Driver().Ativar(); });
    ativo_ = true;
    // another printer may answer on the port now
    aliquotas_.clear();
    formasPagamento_.clear();
    comprovantesNaoFiscais_.clear();
    relatoriosGerenciais_.clear();
}

void TFiscalPrinter::Desativar() {
    if (!ativo_)
        return;
    // If an exception comes out of this call, ativo_ stays true: Desativar can be called again,
    // and the destructor will also try.
    Run("Desativar", [this] { Driver().Desativar(); });
    ativo_ = false;
}

bool TFiscalPrinter::EmLinha(int timeOutSeconds) {
    // Asking whether the printer is on line is no error while it is inactive; the answer is just
    // false.
    if (!ativo_ || !driver_)
        return false;
    return Run("EmLinha", [&] { return driver_->EmLinha(timeOutSeconds); });
}

TFiscalPrinterState TFiscalPrinter::Estado() {
    // An inactive printer has a state of its own, given without touching the driver, so this can
    // be asked at any time.
    if (!ativo_)
        return estNaoInicializada;
    return Run("Estado", [this] { return Driver().Estado(); });
}

std::string TFiscalPrinter::RespostaComando() const {
    // Needs no active printer, and gives an empty text while there is no driver.
    return driver_ ? driver_->RespostaComando() : std::string();
}

void TFiscalPrinter::SetPathDLL(const std::string& folder) {
    // The driver takes the folder first; PathDLL changes only if that raises nothing, so it keeps
    // the last folder accepted. Allowed before activation, but a model must have been set.
    Run("PathDLL", [&] { Driver().DefinePathDLL(folder); });
    PathDLL = folder;
}

void TFiscalPrinter::Espera(int milliseconds) {
    Driver().Espera(milliseconds);
}

void TFiscalPrinter::AbreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) {
    // Open is called inside the lambda, here and in the commands below, so the error for an
    // inactive printer arises within Run just as a driver's own error does.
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
    // Filled by position, so the order must follow the members of TFiscalPrinterSale. Three
    // neighbouring values are Currency and several others are strings: a swap among them would
    // compile unnoticed.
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
    // Here descontoAcrescimo comes before tipoDescontoAcrescimo, the reverse of their order in
    // VendeItem. Both are strings, so the compiler does not catch a mix-up.
    Run("DescontoAcrescimoItemAnterior", [&] {
        Open().DescontoAcrescimoItemAnterior(valorDescontoAcrescimo, descontoAcrescimo, tipoDescontoAcrescimo, numItem);
    });
}

void TFiscalPrinter::CancelaDescontoAcrescimoItem(int numItem, const std::string& tipoAcrescimoDesconto) {
    Run("CancelaDescontoAcrescimoItem", [&] { Open().CancelaDescontoAcrescimoItem(numItem, tipoAcrescimoDesconto); });
}

void TFiscalPrinter::CancelaCupom(int numCOOCancelar) {
    Run("CancelaCupom", [&] { Open().CancelaCupom(numCOOCancelar); });
    // Reached only when the cancellation raised nothing; after a failure the coupon may still be
    // open and keeps its footer.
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
    // A close that raises leaves InfoRodapeCupom in place, so it can be tried again with the same
    // footer.
    Run("FechaCupom", [&] { Open().FechaCupom(observacao); });
    // the footer belonged to the coupon just closed
    InfoRodapeCupom = {};
}

void TFiscalPrinter::CarregaAliquotas() {
    // Assigned only after the whole read has succeeded; a failed read leaves the earlier list.
    aliquotas_ = Run("CarregaAliquotas", [&] { return Open().LeAliquotas(); });
}

void TFiscalPrinter::CarregaFormasPagamento() {
    formasPagamento_ = Run("CarregaFormasPagamento", [&] { return Open().LeFormasPagamento(); });
}

// Returns the first match in the printer's order, or null. The pointer leads into
// formasPagamento_, so it must not be used after CarregaFormasPagamento or a new Ativar, which
// replace or empty that list.
const TFiscalPrinterPaymentMethod* TFiscalPrinter::AchaFPGDescricao(const std::string& descricao, bool buscaExata,
                                                                    bool ignorarCase, bool ignorarAcentos) {
    // Applied to the wanted text and to each description, so both sides are trimmed and folded in
    // the same way.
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
    // The methods are read on first use, which needs an active printer. Once loaded, the search
    // sends no command.
    if (formasPagamento_.empty())
        CarregaFormasPagamento();
    for (const auto& forma : formasPagamento_) {
        const std::string nome = comparavel(forma.Descricao);
        // Without buscaExata the wanted text need only begin the description: ignoring case,
        // "cart" becomes "CART" and finds "Cartao", while an exact search does not.
        if (buscaExata ? nome == procurado : StartsStr(procurado, nome))
            return &forma;
    }
    return nullptr;
}

void TFiscalPrinter::AbreCupomVinculado(const std::string& coo, const std::string& codFormaPagto, Currency valor) {
    Run("AbreCupomVinculado", [&] { Open().AbreCupomVinculado(coo, codFormaPagto, valor); });
}

void TFiscalPrinter::LinhaCupomVinculado(const std::string& linha) {
    Run("LinhaCupomVinculado", [&] { Open().LinhaCupomVinculado(linha); });
}

void TFiscalPrinter::LinhaRelatorioGerencial(const std::string& linha, int indiceBMP) {
    Run("LinhaRelatorioGerencial", [&] { Open().LinhaRelatorioGerencial(linha, indiceBMP); });
}

void TFiscalPrinter::FechaRelatorio() {
    Run("FechaRelatorio", [&] { Open().FechaRelatorio(); });
}

void TFiscalPrinter::CancelaNaoFiscal() {
    Run("CancelaNaoFiscal", [&] { Open().CancelaNaoFiscal(); });
}

void TFiscalPrinter::SegundaViaNaoFiscalMFD() {
    Run("SegundaViaNaoFiscalMFD", [&] { Open().SegundaViaNaoFiscalMFD(); });
}

std::string TFiscalPrinter::NumCupom() {
    return Run("NumCupom", [&] { return Open().NumCupom(); });
}

void TFiscalPrinter::AbreRelatorioGerencial(int indice) {
    Run("AbreRelatorioGerencial", [&] { Open().AbreRelatorioGerencial(indice); });
}

void TFiscalPrinter::RelatorioGerencial(const std::vector<std::string>& relatorio, int vias, int indice) {
    // Each copy is a complete report, opened, written and closed: three lines in two copies make
    // two openings, six lines and two closings. With vias at zero or below nothing is sent.
    for (int via = 0; via < vias; ++via) {
        AbreRelatorioGerencial(indice);
        for (const auto& linha : relatorio)
            LinhaRelatorioGerencial(linha);
        FechaRelatorio();
    }
}

void TFiscalPrinter::NaoFiscalCompleto(const std::string& codCNF, Currency valor, const std::string& codFormaPagto,
                                       const std::string& observacao, int indiceBMP) {
    Run("NaoFiscalCompleto", [&] { Open().NaoFiscalCompleto(codCNF, valor, codFormaPagto, observacao, indiceBMP); });
}

void TFiscalPrinter::Sangria(Currency valor, const std::string& observacao, const std::string& descricaoCNF,
                             const std::string& descricaoFPG) {
    Run("Sangria", [&] { Open().Sangria(valor, observacao, descricaoCNF, descricaoFPG); });
}

void TFiscalPrinter::Suprimento(Currency valor, const std::string& observacao, const std::string& descricaoCNF,
                                const std::string& descricaoFPG) {
    Run("Suprimento", [&] { Open().Suprimento(valor, observacao, descricaoCNF, descricaoFPG); });
}

void TFiscalPrinter::LeituraX() {
    Run("LeituraX", [&] { Open().LeituraX(); });
}

void TFiscalPrinter::ReducaoZ(TDateTime dataHora) {
    Run("ReducaoZ", [&] { Open().ReducaoZ(dataHora); });
}

namespace {

// Tipo tells which pair of limits counts; the counter limits keep their defaults here.
TFiscalPrinterRange Datas(TDateTime inicial, TDateTime final_) {
    TFiscalPrinterRange faixa;
    faixa.Tipo = rgDatas;
    faixa.DataInicial = inicial;
    faixa.DataFinal = final_;
    return faixa;
}

// The limits are Z reduction numbers, so the kind is rgCRZ and the dates are left alone.
TFiscalPrinterRange Reducoes(int inicial, int final_) {
    TFiscalPrinterRange faixa;
    faixa.Tipo = rgCRZ;
    faixa.Inicial = inicial;
    faixa.Final = final_;
    return faixa;
}

} // namespace

void TFiscalPrinter::LeituraMemoriaFiscal(TDateTime dataInicial, TDateTime dataFinal, bool simplificada) {
    // The driver has a single method for this reading. The Serial versions below hand it a file
    // name, and these two hand it an empty one.
    Run("LeituraMemoriaFiscal",
        [&] { Open().LeituraMemoriaFiscal(Datas(dataInicial, dataFinal), simplificada, std::string()); });
}

void TFiscalPrinter::LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada) {
    Run("LeituraMemoriaFiscal",
        [&] { Open().LeituraMemoriaFiscal(Reducoes(reducaoInicial, reducaoFinal), simplificada, std::string()); });
}

void TFiscalPrinter::LeituraMemoriaFiscalSerial(TDateTime dataInicial, TDateTime dataFinal, const std::string& arquivo,
                                                bool simplificada) {
    Run("LeituraMemoriaFiscalSerial",
        [&] { Open().LeituraMemoriaFiscal(Datas(dataInicial, dataFinal), simplificada, arquivo); });
}

void TFiscalPrinter::LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, const std::string& arquivo,
                                                bool simplificada) {
    Run("LeituraMemoriaFiscalSerial",
        [&] { Open().LeituraMemoriaFiscal(Reducoes(reducaoInicial, reducaoFinal), simplificada, arquivo); });
}

namespace {

// Like Reducoes, but the caller picks the counter, as the files below are cut by COO as well as by
// CRZ.
TFiscalPrinterRange Contadores(TFiscalPrinterRangeKind tipo, int inicial, int final_) {
    TFiscalPrinterRange faixa;
    faixa.Tipo = tipo;
    faixa.Inicial = inicial;
    faixa.Final = final_;
    return faixa;
}

} // namespace

bool TFiscalPrinter::TestaSeE_MFD() {
    return Run("TestaSeE_MFD", [&] { return Open().TestaSeE_MFD(); });
}

std::string TFiscalPrinter::NumCRZ() {
    return Run("NumCRZ", [&] { return Open().NumCRZ(); });
}

std::string TFiscalPrinter::DadosUltimaReducaoZ() {
    // One read brings both the text and the separate fields: the fields are kept in
    // DadosReducaoZClass and the text is returned.
    auto z = Run("DadosUltimaReducaoZ", [&] { return Open().DadosUltimaReducaoZ(); });
    DadosReducaoZClass = z.Dados;
    // A member of a local is not moved on return by itself, so the move spares a copy of the text.
    return std::move(z.Texto);
}

void TFiscalPrinter::ArquivoMFD_Binario_DLL(const std::string& arquivo) {
    // A null range stands for no limits; the overloads below pass dates or COO numbers instead.
    Run("ArquivoMFD_Binario_DLL", [&] { Open().GeraArquivo(arqMFDBinario, nullptr, arquivo, finMFD); });
}

void TFiscalPrinter::ArquivoMFD_Binario_DLL(const std::string& arquivo, TDateTime dataInicial, TDateTime dataFinal) {
    // The range is a local passed by address, so the pointer is good only while the call runs and
    // must not be kept.
    const auto faixa = Datas(dataInicial, dataFinal);
    Run("ArquivoMFD_Binario_DLL", [&] { Open().GeraArquivo(arqMFDBinario, &faixa, arquivo, finMFD); });
}

void TFiscalPrinter::ArquivoMFD_Binario_DLL(const std::string& arquivo, int cooInicial, int cooFinal) {
    const auto faixa = Contadores(rgCOO, cooInicial, cooFinal);
    Run("ArquivoMFD_Binario_DLL", [&] { Open().GeraArquivo(arqMFDBinario, &faixa, arquivo, finMFD); });
}

void TFiscalPrinter::ArquivoMF_Binario_DLL(const std::string& arquivo) {
    // The fiscal memory has its own file kind and finality, arqMFBinario with finMF; the detail
    // file above uses the MFD pair.
    Run("ArquivoMF_Binario_DLL", [&] { Open().GeraArquivo(arqMFBinario, nullptr, arquivo, finMF); });
}

void TFiscalPrinter::ArquivoMFD_DLL(TDateTime dataInicial, TDateTime dataFinal, const std::string& arquivo,
                                    TFiscalPrinterDocuments, TFiscalPrinterFinality finalidade) {
    // Unlike the binary files, which fix finMFD, the text file takes its finality from the caller.
    const auto faixa = Datas(dataInicial, dataFinal);
    Run("ArquivoMFD_DLL", [&] { Open().GeraArquivo(arqMFDTexto, &faixa, arquivo, finalidade); });
}

void TFiscalPrinter::ArquivoMFD_DLL(int contInicial, int contFinal, const std::string& arquivo, TFiscalPrinterDocuments,
                                    TFiscalPrinterFinality finalidade, TFiscalPrinterCounter tipoContador) {
    // Only tpcCRZ selects reduction numbers; any other counter kind is read as COO. Limits 10 to
    // 20 thus mean reductions 10 to 20 with tpcCRZ, and documents 10 to 20 otherwise.
    const auto faixa = Contadores(tipoContador == tpcCRZ ? rgCRZ : rgCOO, contInicial, contFinal);
    Run("ArquivoMFD_DLL", [&] { Open().GeraArquivo(arqMFDTexto, &faixa, arquivo, finalidade); });
}

void TFiscalPrinter::EspelhoMFD_DLL(TDateTime dataInicial, TDateTime dataFinal, const std::string& arquivo,
                                    TFiscalPrinterDocuments) {
    const auto faixa = Datas(dataInicial, dataFinal);
    Run("EspelhoMFD_DLL", [&] { Open().GeraArquivo(arqEspelhoMFD, &faixa, arquivo, finMFD); });
}

void TFiscalPrinter::EspelhoMFD_DLL(int cooInicial, int cooFinal, const std::string& arquivo, TFiscalPrinterDocuments) {
    // Integer limits are COO numbers here, with no choice of counter.
    const auto faixa = Contadores(rgCOO, cooInicial, cooFinal);
    Run("EspelhoMFD_DLL", [&] { Open().GeraArquivo(arqEspelhoMFD, &faixa, arquivo, finMFD); });
}

void TFiscalPrinter::PafMF_LMFC_Cotepe1704(TDateTime dataInicial, TDateTime dataFinal, const std::string& arquivo) {
    const auto faixa = Datas(dataInicial, dataFinal);
    Run("PafMF_LMFC_Cotepe1704", [&] { Open().GeraArquivo(arqCotepeMF, &faixa, arquivo, finMF); });
}

void TFiscalPrinter::PafMF_LMFC_Cotepe1704(int crzInicial, int crzFinal, const std::string& arquivo) {
    // This pair reads the fiscal memory, so its integer limits are CRZ numbers.
    // PafMF_MFD_Cotepe1704 has the same parameter types but counts by COO, so the numbers of one
    // do not fit the other.
    const auto faixa = Contadores(rgCRZ, crzInicial, crzFinal);
    Run("PafMF_LMFC_Cotepe1704", [&] { Open().GeraArquivo(arqCotepeMF, &faixa, arquivo, finMF); });
}

void TFiscalPrinter::PafMF_MFD_Cotepe1704(int cooInicial, int cooFinal, const std::string& arquivo) {
    const auto faixa = Contadores(rgCOO, cooInicial, cooFinal);
    Run("PafMF_MFD_Cotepe1704", [&] { Open().GeraArquivo(arqCotepeMFD, &faixa, arquivo, finMFD); });
}
