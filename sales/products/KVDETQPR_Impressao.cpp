// The label screen's print rows, its print connection, the characterisations of a print row and the reference
// look-up of a typed label row.
#include "sales/products/KVDETQPR.h"

#include "platform/report/ReportError.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUCaracterizacao.h"

#include <algorithm>
#include <cmath>

namespace {

// Compares two names without regard to case. The size test comes first so that std::equal cannot
// read past the end of b, and the cast to unsigned char is needed because toupper is undefined for
// negative char values.
bool Iguais(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// One null that lives as long as the program, so that Valor can return a reference even when there
// is no cell to refer to.
const Variant& Nulo() {
    static const Variant v = Variant::Null();
    return v;
}

} // namespace

// Drops the rows and their totals but keeps colunas_, so Coluna still answers after a clear.
void TConjuntoImpressao::Limpa() {
    valores_.clear();
    acumulado_.clear();
    total_ = 0;
}

// Rows hold their values by position, so the old ones have to go before the column list changes.
void TConjuntoImpressao::DefineColunas(std::vector<std::string> pColunas) {
    Limpa();
    colunas_ = std::move(pColunas);
}

// Stores a row once, however many copies it prints, and notes the running total: rows of 2 and 3
// copies give acumulado_ {2, 5} and total_ 5. Refusing zero or fewer copies keeps acumulado_
// strictly rising, which the binary search in LinhaDe relies on.
void TConjuntoImpressao::Adiciona(std::vector<Variant> pValores, long long pCopias) {
    if (pCopias <= 0)
        return;
    valores_.push_back(std::move(pValores));
    total_ += pCopias;
    acumulado_.push_back(total_);
}

// The first match wins when a name occurs twice; -1 means no such column, which Valor answers with
// null.
int TConjuntoImpressao::Coluna(const std::string& pNome) const {
    for (size_t i = 0; i < colunas_.size(); ++i)
        if (Iguais(colunas_[i], pNome))
            return static_cast<int>(i);
    return -1;
}

// Finds the stored row of print row n, counted from 0, as the first running total above n. With
// {2, 5}, n = 1 gives row 0, copy 2, and n = 2 gives row 1, copy 2 - 2 + 1 = 1. For n at or past
// the total it returns an index beyond the last row, so callers check the range first.
size_t TConjuntoImpressao::LinhaDe(long long n, long long* pCopia) const {
    const auto it = std::upper_bound(acumulado_.begin(), acumulado_.end(), n);
    const size_t linha = static_cast<size_t>(it - acumulado_.begin());
    if (pCopia)
        *pCopia = n - (linha == 0 ? 0 : acumulado_[linha - 1]) + 1;
    return linha;
}

// The range test has to come before LinhaDe, whose index would otherwise run past valores_. The
// reference points into the stored row and dies with Limpa.
const Variant& TConjuntoImpressao::Valor(long long n, int pColuna) const {
    if (n < 0 || n >= total_ || pColuna < 0)
        return Nulo();
    const std::vector<Variant>& linha = valores_[LinhaDe(n)];
    return static_cast<size_t>(pColuna) < linha.size() ? linha[static_cast<size_t>(pColuna)] : Nulo();
}

// An empty set starts at its end, and Moveu then leaves the callback alone.
void TPipelineEtiquetas::First() {
    atual_ = 0;
    eof_ = c_.RecordCount() == 0;
    Moveu();
}

void TPipelineEtiquetas::Next() {
    // On the last row the position stays where it is and only eof_ changes, so its values can
    // still be read and the callback does not run again.
    if (atual_ + 1 >= c_.RecordCount()) {
        eof_ = true;
        return;
    }
    ++atual_;
    Moveu();
}

// Clears eof_ even when the position is already 0; the callback then runs again for the same row.
void TPipelineEtiquetas::Prior() {
    eof_ = false;
    if (atual_ > 0)
        --atual_;
    Moveu();
}

void TPipelineEtiquetas::Last() {
    // For an empty set RecordCount() - 1 is -1; the max keeps the position at 0.
    atual_ = std::max<long long>(0, c_.RecordCount() - 1);
    eof_ = false;
    Moveu();
}

// Runs after atual_ has changed, so the callback sees the new row.
void TPipelineEtiquetas::Moveu() {
    if (aoMover_ && c_.RecordCount() > 0)
        aoMover_();
}

// Throws on an unknown name, because passing -1 on to Valor would silently print a blank.
int TPipelineEtiquetas::Coluna(const std::string& field) const {
    const int c = c_.Coluna(field);
    if (c < 0)
        throw EReportError("Campo " + field + " não encontrado em " + Name());
    return c;
}

Variant TPipelineEtiquetas::Value(const std::string& field) {
    return c_.Valor(atual_, Coluna(field));
}

TFieldType TPipelineEtiquetas::FieldType(const std::string& field) {
    // Called for its exception alone; the index is not needed here. A column that has no field in
    // colunas_ counts as text.
    Coluna(field);
    TField* f = colunas_.FindField(field);
    return f ? f->DataType() : ftString;
}

std::string TPipelineEtiquetas::DisplayText(const std::string& field) {
    const Variant v = Value(field);
    return v.IsNull() ? std::string() : v.AsString();
}

std::string TPipelineEtiquetas::Bytes(const std::string& field) {
    return DisplayText(field);
}

void TdmEtiquetasProd::ConectaImpressao() {
    // 1. set up like the program's own connection
    const TDbConnection& geral = *Conexao;
    // The settings are copied only while the connection is closed, so a later change to the main
    // connection is taken up after DesconectaImpressao. Conexao must be set by then.
    if (!db_Impressao.Connected()) {
        db_Impressao.SetProviderName(geral.ProviderName());
        db_Impressao.SetServer(geral.Server());
        db_Impressao.SetDatabase(geral.Database());
        db_Impressao.SetPort(geral.Port());
        db_Impressao.SetUsername(geral.Username());
        db_Impressao.SetPassword(geral.Password());
        db_Impressao.SpecificOptions() = geral.SpecificOptions();
        db_Impressao.SetWaits(geral.Waits());
        db_Impressao.SetLoginPrompt(false);
        db_Impressao.Open();
    }
}

// The data sets close before the connection they read through.
void TdmEtiquetasProd::DesconectaImpressao() {
    // closing the connection closes the print set and the characterisations: every print starts empty
    for (TDbDataSet* d :
         {&qrImpressao, &qr_CaracterizacaoPro, &qr_CaracterizacaoGra, &qr_CaracterizacaoCli, &qr_CaracterizacaoEnd})
        d->Close();
    Impressao.Limpa();
    db_Impressao.Close();
}

void TdmEtiquetasProd::MontaImpressao() {
    // 1.
    qrImpressao.Close();
    // Opened for its field names: they decide which columns a print row has and in what order.
    qrImpressao.Open();
    std::vector<std::string> colunas;
    for (int i = 0; i < qrImpressao.FieldCount(); ++i)
        colunas.push_back(qrImpressao.Fields(i).FieldName());
    Impressao.DefineColunas(colunas);
    // 2.
    TDataSet& d = DinProduto;
    // Runs parallel to colunas, index by index. A column that DinProduto lacks holds a null
    // pointer here and becomes a null cell below.
    std::vector<TField*> origem;
    for (const std::string& c : colunas)
        origem.push_back(d.FindField(c));
    const int vlrunt = Impressao.Coluna("VLRUNT");
    // Keeps bound controls from following the walk through the rows. The catch turns them on again
    // before rethrowing, so both ways out restore them.
    d.DisableControls();
    try {
        for (d.First(); !d.Eof(); d.Next()) {
            TField* q = d.FindField("QTDETI");
            // Fractions are cut off: 2.7 prints 2 labels and 0.9 none. A missing or null QTDETI
            // counts as 0 and the row is skipped.
            const double quantidade = q && !q->IsNull() ? std::trunc(q->AsFloat()) : 0;
            if (quantidade <= 0)
                continue;
            std::vector<Variant> valores;
            valores.reserve(colunas.size());
            for (TField* f : origem)
                valores.push_back(f ? f->Value() : Variant::Null());
            TField* fatcon = d.FindField("FATCON");
            TField* precov = d.FindField("PRECOV");
            // VLRUNT is the price of one unit: PRECOV 30 with FATCON 12 gives 2.5. Without a
            // positive FATCON the value copied from the row stays.
            if (vlrunt >= 0 && fatcon && precov && !fatcon->IsNull() && fatcon->AsFloat() > 0)
                valores[static_cast<size_t>(vlrunt)] = Variant(precov->AsFloat() / fatcon->AsFloat());
            Impressao.Adiciona(std::move(valores), static_cast<long long>(quantidade));
        }
    } catch (...) {
        d.EnableControls();
        throw;
    }
    // 3.
    d.EnableControls();
}

// Here n counts printed copies, as in Valor, not stored rows. With AfterScrollLigado off the four
// queries keep what they had.
void TdmEtiquetasProd::qrImpressaoAfterScroll(long long n, const TListasCaracterizacao& pCaracterizacoes) {
    if (!AfterScrollLigado)
        return;
    auto texto = [&](const char* c) {
        const Variant& v = Impressao.Valor(n, Impressao.Coluna(c));
        return v.IsNull() ? std::string() : v.AsString();
    };
    // Closes and clears before looking at the new statement, so an empty one leaves the query
    // closed instead of showing the previous row's data.
    auto abre = [this](TDbDataSet& q, const std::string& sql) {
        q.Close();
        q.SQL().Clear();
        if (sql.empty())
            return;
        q.SQL().Add(sql);
        q.Open();
    };
    // 1.
    const TChaveCaracterizacao grade{texto("FILMAT"), texto("CODMAT"), texto("CODCOR"), texto("CODTAM")};
    // A column that is missing or null reaches the key as empty text.
    abre(qr_CaracterizacaoPro, MontaSQLCaracterizacaoProduto(db_Impressao, pCaracterizacoes, grade));
    abre(qr_CaracterizacaoGra, MontaSQLCaracterizacaoGrade(db_Impressao, pCaracterizacoes, grade));
    // 2. (the statements quote their values for the server: a "\" stays as stored)
    const TChaveCaracterizacao cliente{texto("FILCLI"), texto("CODCLI"), texto("CODFIL"), texto("NUMEND")};
    abre(qr_CaracterizacaoCli, MontaSQLCaracterizacaoCliente(db_Impressao, pCaracterizacoes, cliente));
    abre(qr_CaracterizacaoEnd, MontaSQLCaracterizacaoEndereco(db_Impressao, pCaracterizacoes, cliente));
}

// Trims the reference but passes the branch as given. The query stays open, so on true the caller
// can read the row found from DinReferencia.
bool TdmEtiquetasProd::CarregaReferencia(const std::string& pReferencia, const std::string& pFilial) {
    TDbDataSet& r = DinReferencia;
    r.Close();
    r.ParamByName("REFPRO").SetAsString(Trim(pReferencia));
    r.ParamByName("CODFIL").SetAsString(pFilial);
    r.Open();
    return !r.IsEmpty();
}
