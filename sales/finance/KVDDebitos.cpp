/*
 * Collects what one customer owes into a set of datasets and sums them into totais_. AbreCliente
 * must succeed first, because Pesquisa reads the key, document and foreign flag from the open
 * qr_Cliente. Pesquisa turns those into one customer condition, lets MontaLista rebuild the SQL of
 * a list around it, then opens, formats and sums that list before the next. The two detail lists
 * differ: their SQL is fixed in the constructor, and AbreDebitosFatura only rebinds them to the
 * invoice row under the cursor.
 */
#include "sales/finance/KVDDebitos.h"

#include "platform/db/TDbConnection.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dialogs/ConexaoGeral.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/shell/RegistroFormularios.h"

#include <functional>
#include <memory>

namespace {

// Ends before FROM so that a list can append columns of its own, as the paid invoices do with
// VLRPGT.
const std::string kColunasFatura =
    "SELECT CODFIL, SEQUEN, DOCUME, DATHOR, VLRLAN, DATVEN, STATUS, PAGAME, TIPO, MEIOPG, VLRFAT, APEUSU, NUMDOC, "
    "COMPLE";
const std::string kColunasDebito =
    "SELECT DATOPE, PLACAS, NOMMOT, QTDLIT, QTD_KM, VLRLAN, ORIGEM, DESTIN, NOMFIL, CUPFIS, TIPDEB";
constexpr const char* kColunasAVista =
    "SELECT DATHOR, PLACAS, QTDLIT, VLRLAN, QTD_KM, CUPFIS, STATUS, NOMFIL, MEIOPG FROM TV_NAO_CCC";
constexpr const char* kDevolvido = "Devolvido";
// One array serves lists with different columns, since Formata skips the names a list lacks.
constexpr const char* kCamposValor[] = {"VLRLAN", "VLRFAT", "VLRPGT", "VLRCHE", "LIMCCC", "VSALDO"};

bool SoDigitos(const std::string& pTexto) {
    return !pTexto.empty() && IsDigitText(pTexto);
}

// One walk over the list with the controls disabled; the cursor goes back to the first row.
void Percorre(TDataSet& pLista, const std::function<void(TDataSet&)>& pSoma) {
    // A closed list is left untouched, so Soma returns 0 for it.
    if (!pLista.Active())
        return;
    pLista.DisableControls();
    for (pLista.First(); !pLista.Eof(); pLista.Next())
        pSoma(pLista);
    // Pesquisa depends on this: it opens the invoice details right after the sum, and they must
    // belong to the first invoice.
    pLista.First();
    pLista.EnableControls();
}

double Soma(TDataSet& pLista, const char* pCampo) {
    double total = 0;
    Percorre(pLista, [&](TDataSet& d) { total += d.FieldByName(pCampo).AsFloat(); });
    return total;
}

} // namespace

// The values travel apart from the text and are bound by name, so they never become part of the
// SQL. With the document "12345678000199" and the other branches included, the text is a LIKE and
// the bound value "12345678%".
TCondicaoCliente CondicaoCliente(const std::string& pFilCli, const std::string& pCodCli, const std::string& pEstran,
                                 const std::string& pNumDoc, bool pIgnorarOutrasFiliais) {
    TCondicaoCliente c;
    const std::string documento = Trim(pNumDoc);
    c.Estrangeiro = pEstran == "T";
    if (c.Estrangeiro || documento.empty()) {
        // without a document the root would match every customer
        c.Texto = "FILCLI = :FILCLI AND CODCLI = :CODCLI";
        c.Parametros = {{"FILCLI", pFilCli}, {"CODCLI", pCodCli}};
    } else if (pIgnorarOutrasFiliais || documento.size() != 14 || !SoDigitos(documento)) {
        // the root of 8 joins the branches of one company; for a CPF it would join unrelated persons
        c.Texto = "TRIM(NUMDOC) = :NUMDOC";
        c.Parametros = {{"NUMDOC", documento}};
    } else {
        c.Texto = "TRIM(NUMDOC) LIKE :NUMDOC_PAR";
        c.Parametros = {{"NUMDOC_PAR", documento.substr(0, 8) + "%"}};
    }
    return c;
}

TdmDebitos::TdmDebitos(TDbConnection* pConexao) : conexao_(pConexao) {
    qr_Cliente.SQL().Add("SELECT FILCLI,CODCLI,NOMCLI,ULTNOM, ESTRAN, SUBSTR(NUMDOC,1,8) AS NUMDOC_PAR, NUMDOC FROM "
                         "KV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
    for (TDbDataSet* d : {&qr_DetFatAbertos, &qr_DetFatPago})
        d->SQL().Add(kColunasDebito + " FROM TV_DEB_CCC WHERE FILFAT = :CODFIL AND SEQFAT = :SEQUEN ORDER BY DATOPE");
}

// Hands the connection to the datasets at each call, so one changed through UsaConexao takes
// effect the next time a method passes here. The cast holds because DataSets() lists only
// TDbDataSet members.
TDbConnection& TdmDebitos::Conexao() {
    TDbConnection& c = ConexaoGeral(conexao_);
    for (TDataSet* d : DataSets())
        static_cast<TDbDataSet*>(d)->SetConnection(&c);
    return c;
}

bool TdmDebitos::AbreCliente(const std::string& pFilCli, const std::string& pCodCli) {
    Conexao();
    qr_Cliente.Close();
    qr_Cliente.ParamByName("FILCLI").SetAsString(pFilCli);
    qr_Cliente.ParamByName("CODCLI").SetAsString(pCodCli);
    qr_Cliente.Open();
    if (qr_Cliente.IsEmpty()) {
        qr_Cliente.Close();
        return false;
    }
    return true;
}

// Writes the SQL and binds the customer's values, but does not open the query. Parameters named in
// pCondicao itself are left for the caller to bind.
void TdmDebitos::MontaLista(TDbDataSet& pQuery, const std::string& pSelect, const std::string& pCondicao,
                            const std::vector<std::string>& pFiltro, const std::string& pOrdem,
                            const TCondicaoCliente* pCliente) {
    pQuery.Close();
    pQuery.SQL().Clear();
    std::string texto = pSelect + " WHERE " + pCondicao;
    if (pCliente)
        texto += " AND " + pCliente->Texto;
    // The filters are alternatives, and the outer parentheses keep their OR from loosening the
    // customer condition: "A" and "B" give " AND ((A) OR (B))". An empty vector adds nothing.
    if (!pFiltro.empty()) {
        std::string grupo;
        for (const std::string& f : pFiltro)
            grupo += (grupo.empty() ? "" : " OR ") + std::string("(") + f + ")";
        texto += " AND (" + grupo + ")";
    }
    // pOrdem may also carry a whole GROUP BY clause, which goes in as it stands; "DATHOR" becomes
    // " ORDER BY DATHOR".
    if (!pOrdem.empty())
        texto += pOrdem.starts_with("GROUP BY") ? " " + pOrdem : " ORDER BY " + pOrdem;
    pQuery.SQL().Add(texto);
    if (pCliente)
        for (const auto& [nome, valor] : pCliente->Parametros)
            pQuery.ParamByName(nome).SetAsString(valor);
}

void TdmDebitos::Formata(TDbDataSet& pQuery) {
    for (const char* nome : kCamposValor)
        if (TField* f = pQuery.FindField(nome))
            DefineFormatoCampo(*f, 12, 2, false, 2);
}

void TdmDebitos::Pesquisa(const TPesquisaDebitos& pPesquisa) {
    Conexao();
    FechaListas();
    // The cheque totals below are accumulated with +=, so they must start from zero at each
    // search.
    totais_ = {};
    TDataSet& cli = qr_Cliente;
    const std::string filCli = cli.FieldByName("FILCLI").AsString();
    const std::string codCli = cli.FieldByName("CODCLI").AsString();
    const TCondicaoCliente cliente =
        CondicaoCliente(filCli, codCli, Trim(cli.FieldByName("ESTRAN").AsString()),
                        cli.FieldByName("NUMDOC").AsString(), pPesquisa.IgnorarOutrasFiliais);
    // Both stay empty for TOrdemDebitos::Nenhuma, and MontaLista then writes no ORDER BY.
    std::string ordemFaturas, ordemDebitos;
    if (pPesquisa.Ordem == TOrdemDebitos::Data) {
        ordemFaturas = "DATHOR";
        ordemDebitos = "DATOPE";
    } else if (pPesquisa.Ordem == TOrdemDebitos::Tipo) {
        ordemFaturas = "TIPO, DATHOR";
        ordemDebitos = "TIPDEB, DATOPE";
    }
    auto abre = [this](TDbDataSet& q) {
        q.Open();
        Formata(q);
    };
    // paid invoices, then the debits of the first one
    MontaLista(qr_FatPago, kColunasFatura + ", VLRPGT FROM TV_DEB_FAT", "TRIM(STATUS) = 'PAGO'",
               pPesquisa.FiltroFaturados, ordemFaturas, &cliente);
    abre(qr_FatPago);
    // Paid invoices are summed by VLRPGT, the open ones by VLRLAN.
    totais_.FatPago = Soma(qr_FatPago, "VLRPGT");
    AbreDebitosFatura(qr_DetFatPago, qr_FatPago);
    // open invoices: no date filter
    MontaLista(qr_FatAberto, kColunasFatura + " FROM TV_DEB_FAT", "TRIM(STATUS) <> 'PAGO'", {}, ordemFaturas, &cliente);
    abre(qr_FatAberto);
    totais_.FatAberto = Soma(qr_FatAberto, "VLRLAN");
    AbreDebitosFatura(qr_DetFatAbertos, qr_FatAberto);
    MontaLista(qr_NaoFat, kColunasDebito + ", PRXFAT, COMPLE, STATUS, NUMDOC FROM TV_DEB_CCC", "FILFAT IS NULL", {},
               ordemDebitos, &cliente);
    abre(qr_NaoFat);
    totais_.NaoFat = Soma(qr_NaoFat, "VLRLAN");
    // cash sales: always the customer's own; the open ones without the date filter
    struct TAVista {
        TDbDataSet* Query;
        const char* Estado;
        bool Filtra;
        double* Total;
    };
    // The three lists differ only in the FLGEST literal, the use of the date filter and the total
    // they feed.
    for (const TAVista& v :
         {TAVista{&qr_AVista_A, "'A'", false, &totais_.AVistaA}, TAVista{&qr_AVista_Q, "'Q'", true, &totais_.AVistaQ},
          TAVista{&qr_AVista_C, "'C'", true, &totais_.AVistaC}}) {
        MontaLista(*v.Query, kColunasAVista,
                   std::string("FILCLI = :FILCLI AND CODCLI = :CODCLI AND FLGEST = ") + v.Estado,
                   v.Filtra ? pPesquisa.FiltroAVista : std::vector<std::string>{}, "DATHOR DESC", nullptr);
        // MontaLista got no customer condition here, so the key named in the condition text is
        // bound by hand.
        v.Query->ParamByName("FILCLI").SetAsString(filCli);
        v.Query->ParamByName("CODCLI").SetAsString(codCli);
        abre(*v.Query);
        *v.Total = Soma(*v.Query, "VLRLAN");
    }
    // a foreign customer gets no cheque
    MontaLista(qr_cheques,
               "SELECT CHEQUE, MIN(FLGEST) AS FLGEST, MIN(NUMDOC) AS NUMDOC, MIN(DATVEN) AS DATVEN, MIN(VLRCHE) AS "
               "VLRCHE, MIN(PORTAD) AS PORTAD, MIN(DATOPE) AS DATOPE, MIN(NUMDEP) AS NUMDEP, MIN(ALINEA) AS ALINEA, "
               "MIN(FILIAL) AS FILIAL, MIN(NUMECF) AS NUMECF, MIN(PAGAME) AS PAGAME FROM TV_CHR_PEN",
               cliente.Estrangeiro ? "1 = 0" : "1 = 1", {}, "GROUP BY CHEQUE", &cliente);
    // For a foreign customer the condition "1 = 0" still gives an open list with its columns, only
    // without rows, so the walk below needs no special case.
    abre(qr_cheques);
    Percorre(qr_cheques, [this](TDataSet& d) {
        const double valor = d.FieldByName("VLRCHE").AsFloat();
        // Only the exact text "Devolvido" counts as returned; whatever else FLGEST holds goes to
        // the pending total.
        if (d.FieldByName("FLGEST").AsString() == kDevolvido)
            totais_.ChequesDevolvidos += valor;
        else
            totais_.ChequesPendentes += valor;
    });
    MontaLista(qr_Limite,
               "SELECT DESCCC, LIMCCC, VSALDO, PLANO, PROFAT, PORTAD, CARENC, DESCON, OBSERV, NUMDOC, NOMCLI FROM "
               "TV_LIM_CLI",
               "1 = 1", {}, "", &cliente);
    abre(qr_Limite);
    totais_.Limite = Soma(qr_Limite, "VSALDO");
}

void TdmDebitos::AbreDebitosFatura(TDbDataSet& pDetalhe, TDataSet& pFaturas) {
    // Closed before the test, so a closed invoice list does not leave the debits of an earlier
    // invoice on view.
    pDetalhe.Close();
    if (!pFaturas.Active())
        return;
    Conexao();
    // An empty invoice list has no row to read the key from; the detail is opened all the same, so
    // its columns exist and can be formatted.
    pDetalhe.ParamByName("CODFIL").SetAsString(pFaturas.IsEmpty() ? "" : pFaturas.FieldByName("CODFIL").AsString());
    pDetalhe.ParamByName("SEQUEN").SetAsString(pFaturas.IsEmpty() ? "" : pFaturas.FieldByName("SEQUEN").AsString());
    pDetalhe.Open();
    Formata(pDetalhe);
}

// Leaves qr_Cliente open, because Pesquisa calls this and then reads the customer from it.
void TdmDebitos::FechaListas() {
    for (TDbDataSet* d : Listas())
        d->Close();
}

void TdmDebitos::Fecha() {
    FechaListas();
    qr_Cliente.Close();
}

// The name must stay equal to the one dmDebitos() looks up.
void RegistraModuloDebitos() {
    GaranteModulo<TModuloDados<TdmDebitos>>("TdmDebitos");
}

TdmDebitos& dmDebitos() {
    return ModuloDados<TdmDebitos>("TdmDebitos");
}
