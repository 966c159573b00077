// Reading a partner into the registration, and the data side of the page rules.
#include "sales/customers/DocumentoParceiro.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/Sessao.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kCaptionPermissao = "Aviso Permissão";
// The line break is LF followed by CR, the same order that Lista puts after each permission.
constexpr const char* kPrefixoLista = "Usuário com as seguintes permissões: \n\r";
constexpr int kTipoEspecial = 3;

// Asks the session at each call, whereas the page rules that use FPermissoesPaginas see the copy
// made by CopiaPermissoesPaginas.
bool P(int pNumero) {
    return Sessao().Permitido(pNumero);
}

// The value is the reverse of the argument: credit score on gives "F", the value
// AtualizaLimiteCreditScore requires before it writes a limit.
std::string CreditoManual(bool pCreditScore) {
    return pCreditScore ? "F" : "T";
}

// The financial permissions the user holds, in this order, as lines ending in LF CR.
constexpr struct {
    int Permissao;
    const char* Linha;
} kListaFinanceiro[] = {
    {Permissao::AlterarPlanoPadrao, "- Alterar plano padrão"},
    {Permissao::AlterarPortadorPadrao, "- Alterar portador padrão"},
    {Permissao::AlterarVendedorPadrao, "- Alterar vendedor padrão"},
    {Permissao::AlterarLimiteCC, "- Alterar limite de CC"},
};

// With false, a line for each permission of the table that the user holds; with true, the
// current-account limit alone, in its own wording. The result is empty when none is held, and
// MensagemLista then turns to the plain text.
std::string Lista(bool pSoLimite) {
    std::string lista;
    for (const auto& l : kListaFinanceiro)
        if (!pSoLimite && P(l.Permissao))
            lista += std::string(l.Linha) + "\n\r";
    if (pSoLimite && P(Permissao::AlterarLimiteCC))
        lista = "- Altera Limite de C/C\n\r";
    return lista;
}

// With a list: prefix, list and the ending; without: the plain text.
std::string MensagemLista(const std::string& pLista, const std::string& pFinal, const std::string& pSemLista) {
    return pLista.empty() ? pSemLista : kPrefixoLista + pLista + pFinal;
}

} // namespace

// The dataset is closed first so that Open runs the query again with the new key. It suits only
// queries that have both FILCLI and CODCLI as parameters.
void TDocumentoParceiro::AbreDoParceiro(TDbDataSet& pDados, const std::string& pFilial, const std::string& pCodigo) {
    pDados.Close();
    pDados.ParamByName("FILCLI").SetAsString(pFilial);
    pDados.ParamByName("CODCLI").SetAsString(pCodigo);
    pDados.Open();
}

// Opens the customer query for the key, appends a row and fills in the defaults. The row is left
// in insert, not posted, so that BtnNovoClick and the screen can go on filling it.
void TDocumentoParceiro::PreencheNovo(const std::string& pFilial, const std::string& pCodigo,
                                      const std::string& pDocumento, bool pCreditScore) {
    Carga.Novo = true;
    TDbDataSet& c = dm.Clientes;
    AbreDoParceiro(c, pFilial, pCodigo);
    c.Append();
    c.FieldByName("FILCLI").SetAsString(pFilial);
    c.FieldByName("CODCLI").SetAsString(pCodigo);
    c.FieldByName("EDICRE").SetAsString(CreditoManual(pCreditScore));
    c.FieldByName("SIGNAT").SetAsInteger(2);
    c.FieldByName("DATOPE").SetAsDateTime(ObtemDataHoraServidor(*c.Connection()));
    c.FieldByName("CODSEX").SetAsInteger(0);
    c.FieldByName("FLGTIP").SetAsInteger(0);
    c.FieldByName("ESTCIV").SetAsInteger(1);
    c.FieldByName("CALL_C").SetAsString("F");
    const std::string icms = Cfg("IMP_CF_NF");
    // An empty setting falls back to "F"; otherwise the setting is stored as it stands.
    c.FieldByName("ICM_CF").SetAsString(icms.empty() ? "F" : icms);
    c.FieldByName("GLOBAL").SetAsString("I");
    for (const char* campo : {"SIMPLE", "ISECHE", "NAOSPC"})
        c.FieldByName(campo).SetAsString("F");
    c.FieldByName("SEXCON").SetAsInteger(0);
    c.FieldByName("REPASE").SetAsInteger(0);
    c.FieldByName("DENEGA").SetAsInteger(1);
    c.FieldByName("NUMDOC").SetAsString(pDocumento);
    // The person type follows the length of the document: 11 characters give 0, 14 give 1, and any
    // other length keeps the 0 set above. Punctuation counts as characters too, so the document
    // has to arrive as bare digits.
    if (Length(pDocumento) == 11)
        c.FieldByName("FLGTIP").SetAsInteger(0);
    else if (Length(pDocumento) == 14)
        c.FieldByName("FLGTIP").SetAsInteger(1);
    // A new partner has no stored relations, so the letters of the partner read before must not
    // remain.
    Carga.Relacoes.clear();
}

// The result tells whether the partner exists; the dataset stays open either way, empty when
// nothing was found.
bool TDocumentoParceiro::AbreParceiro(const std::string& pFilial, const std::string& pCodigo) {
    AbreDoParceiro(dm.Clientes, pFilial, pCodigo);
    return dm.Clientes.RecordCount() > 0;
}

// Opens the credit-bureau row, sets the number formats of both datasets and leaves a row ready for
// typing. The customer dataset has to be open already, as it is not opened here.
void TDocumentoParceiro::PreparaSPC(const std::string& pFilial, const std::string& pCodigo) {
    TDbDataSet &c = dm.Clientes, &s = dm.SPC;
    // Each line gives a dataset, a field, its digits and its decimals; a field that the dataset
    // does not have is skipped in the loop below.
    const struct {
        TDataSet* Dados;
        const char* Campo;
        int Digitos, Decimais;
    } formatos[] = {{&c, "MEDATR", 10, 2}, {&c, "PERVDD", 5, 2},  {&c, "CMSIND", 5, 2},  {&c, "LIMCHE", 12, 2},
                    {&c, "DESCON", 5, 2},  {&c, "MAXBON", 12, 2}, {&s, "SALBAC", 10, 2}, {&s, "SALBAS", 10, 2},
                    {&s, "ALUFIN", 10, 2}, {&s, "VLRRED", 10, 2}};
    AbreDoParceiro(s, pFilial, pCodigo);
    for (const auto& f : formatos)
        if (TField* campo = f.Dados->FindField(f.Campo))
            DefineFormatoCampo(*campo, f.Digitos, f.Decimais, false, f.Decimais);
    // A partner without a row gets one with its key, and an existing row goes into edit. Step 7 of
    // GravaTransacao therefore finds the row in edit even if nothing was typed.
    if (s.RecordCount() == 0) {
        s.Append();
        s.FieldByName("FILCLI").SetAsString(pFilial);
        s.FieldByName("CODCLI").SetAsString(pCodigo);
    } else
        s.Edit();
}

// A partner counts as a user when the Usuario query returns a row for its key; the dataset stays
// open on that row.
bool TDocumentoParceiro::EhUsuario(const std::string& pFilial, const std::string& pCodigo) {
    AbreDoParceiro(dm.Usuario, pFilial, pCodigo);
    return dm.Usuario.RecordCount() > 0;
}

void TDocumentoParceiro::AbreContas(const std::string& pFilial, const std::string& pCodigo) {
    AbreDoParceiro(dm.qr_cbp, pFilial, pCodigo);
    AbreDoParceiro(dm.qr_end, pFilial, pCodigo);
    AbreDoParceiro(dm.qr_RFC, pFilial, pCodigo);
}

// Fills what an older row may have left null and keeps the values already there, with EDICRE as
// the exception. The row stays in edit, which ExpiraCredito needs in order to change VALOR1.
void TDocumentoParceiro::CompletaExistente(bool pCreditScore) {
    TDbDataSet& c = dm.Clientes;
    c.Edit();
    // With the credit score off, EDICRE becomes "T" whatever it was. With it on, only a null is
    // replaced, by "F", so a stored "T" keeps its manual limit.
    if (c.FieldByName("EDICRE").IsNull() || !pCreditScore)
        c.FieldByName("EDICRE").SetAsString(CreditoManual(pCreditScore));
    if (c.FieldByName("GLOBAL").IsNull())
        c.FieldByName("GLOBAL").SetAsString("I");
    for (const char* campo : {"SIMPLE", "ISECHE", "NAOSPC"})
        if (c.FieldByName(campo).IsNull())
            c.FieldByName(campo).SetAsString("F");
}

// Runs the Rel query once for each letter and gathers those that have a row, in the order of
// kLetrasRelacoes. The key comes from the customer row, which must be loaded before.
void TDocumentoParceiro::LeRelacoes() {
    Carga.Relacoes.clear();
    const std::string filial = dm.Clientes.FieldByName("FILCLI").AsString();
    const std::string codigo = dm.Clientes.FieldByName("CODCLI").AsString();
    for (size_t i = 0; kLetrasRelacoes[i]; ++i) {
        const std::string letra(1, kLetrasRelacoes[i]);
        dm.Rel.Close();
        dm.Rel.ParamByName("FILPAR").SetAsString(filial);
        dm.Rel.ParamByName("CODPAR").SetAsString(codigo);
        dm.Rel.ParamByName("TIPPAR").SetAsString(letra);
        dm.Rel.Open();
        if (dm.Rel.RecordCount() > 0)
            Carga.Relacoes += letra;
    }
}

// Counts the partner's KV_DEV rows whose REGEXC is null. COUNT returns one row even when nothing
// matches, so the result needs no test for an empty query.
bool TDocumentoParceiro::TemDividas(const std::string& pFilial, const std::string& pCodigo) const {
    TDbQuery q(dm.Clientes.Connection());
    q.SQL().Add("SELECT COUNT(*) AS CONTAR FROM KV_DEV WHERE REGEXC IS NULL AND FILCLI = :FILCLI AND CODCLI = :CODCLI");
    q.ParamByName("FILCLI").SetAsString(pFilial);
    q.ParamByName("CODCLI").SetAsString(pCodigo);
    q.Open();
    return q.FieldByName("CONTAR").AsInteger() > 0;
}

// Finds the highest NUMEND among the addresses of the session's branch: 2 and 5 there and 9 in
// another branch give 5. With no address in the branch the result is 1. The scan moves the cursor
// and leaves it on the first row, not where it was.
int TDocumentoParceiro::MaiorEnderecoDaFilial() const {
    TDbDataSet& e = dm.Enderecos;
    int maior = 1;
    for (e.First(); !e.Eof(); e.Next())
        if (e.FieldByName("CODFIL").AsString() == Sessao().FilialAtual)
            maior = std::max(maior, e.FieldByName("NUMEND").AsInteger());
    e.First();
    return maior;
}

// Zeroes VALOR1 in the loaded row once the credit is older than LIMDIA days; the table changes
// only with the save. A LIMDIA of 0 or a null date turns the rule off.
void TDocumentoParceiro::ExpiraCredito() {
    TDbDataSet& c = dm.Clientes;
    const int limdia = dm.Cfg.FieldByName("LIMDIA").AsInteger();
    if (limdia > 0 && !c.FieldByName("DATA_CREDITO").IsNull() &&
        std::floor(ObtemDataHoraServidor(*c.Connection()).Val) >
            c.FieldByName("DATA_CREDITO").AsDateTime().Val + limdia)
        c.FieldByName("VALOR1").SetAsFloat(0);
}

// Takes one copy of the four permissions for the page rules, so it must run before they are asked.
// The values are matched by position, so their order has to follow the members of
// FPermissoesPaginas.
void TDocumentoParceiro::CopiaPermissoesPaginas() {
    FPermissoesPaginas = {P(Permissao::EnderecoEspecial), P(Permissao::VerFinanceiro), P(Permissao::AlterarFinanceiro),
                          P(Permissao::VeiculosParceiro)};
}

// Only person type 3 needs the special permission; the other types enter freely. On refusal the
// screen returns to the identification page before the warning appears.
bool TDocumentoParceiro::EntraEnderecos(int pTipoPessoa) {
    if (pTipoPessoa != kTipoEspecial || FPermissoesPaginas.EnderecoEspecial)
        return true;
    tela.MostraPagina(pgIdentificacao);
    tela.Avisa("Usuário sem permissão para visualizar endereços de parceiros especiais.", kCaptionPermissao,
               TTipoMensagem::Aviso);
    return false;
}

// Editing needs both the permission and the right to change this partner. The fields are set in
// both directions, so a later call with the right granted unlocks them again. With the query
// closed, only the answer is given.
bool TDocumentoParceiro::LiberaEnderecosPreferenciais() {
    const bool preferencial = P(Permissao::EnderecoPreferencial) && PodeAlterarParceiro();
    if (dm.qrEndPref.Active())
        for (int i = 0; i < dm.qrEndPref.FieldCount(); ++i)
            dm.qrEndPref.Fields(i).SetReadOnly(!preferencial);
    return preferencial;
}

// The right to view is tested first, so a user who may change but not view is refused all the
// same.
TDocumentoParceiro::TAcessoPagina TDocumentoParceiro::AcessoFinanceiro() const {
    if (!FPermissoesPaginas.VerFinanceiro)
        return tsNega;
    return FPermissoesPaginas.AlteraFinanceiro ? tsAltera : tsConsulta;
}

// Being refused takes the user off the page and warns; being limited to reading warns and stays.
// Full access shows nothing. The list names what the user may still change, so that the message
// does not deny those rights.
void TDocumentoParceiro::AvisaFinanceiro(TAcessoPagina pAcesso) {
    const std::string lista = Lista(false);
    if (pAcesso == tsNega) {
        tela.MostraPagina(pgIdentificacao);
        tela.Avisa(MensagemLista(lista, "porém, sem permissão para visualizar os dados financeiros.",
                                 "Usuário sem permissão para visualizar dados financeiros."),
                   kCaptionPermissao, TTipoMensagem::Aviso);
    } else if (pAcesso == tsConsulta)
        tela.Avisa(MensagemLista(lista, "porém, sem permissão para alterar os dados financeiros.",
                                 "Usuário sem permissão para alterar dados financeiros."),
                   kCaptionPermissao, TTipoMensagem::Aviso);
}

// Follows the same pattern as AvisaFinanceiro, but of the permissions held it mentions only the
// current-account limit.
void TDocumentoParceiro::AvisaContaCorrente(TAcessoPagina pAcesso) {
    const std::string lista = Lista(true);
    if (pAcesso == tsNega) {
        tela.MostraPagina(pgIdentificacao);
        tela.Avisa(MensagemLista(lista, "porém, sem permissão para alterar os dados de conta corrente.",
                                 "Usuário sem permissão para visualizar dados de conta corrente."),
                   kCaptionPermissao, TTipoMensagem::Aviso);
    } else if (pAcesso == tsConsulta)
        tela.Avisa(MensagemLista(lista, "porém, sem permissão para alterar os dados de conta corrente.",
                                 "Usuário sem permissão para alterar dados de conta corrente."),
                   kCaptionPermissao, TTipoMensagem::Aviso);
}

// Unlike EntraEnderecos, a refusal does not change the page here; the caller has to act on the
// false result.
bool TDocumentoParceiro::EntraVeiculos() {
    if (FPermissoesPaginas.Veiculos)
        return true;
    tela.Avisa("Usuário sem permissão \"193 - Cadastrar veículos\" .", kCaptionPermissao, TTipoMensagem::Aviso);
    return false;
}

// Each flag that holds something outside its allowed values, an empty one included, becomes "F".
// The row is not posted here.
void TDocumentoParceiro::NormalizaSPC() {
    TDataSet& s = dm.SPC;
    if (!s.Active() || s.IsEmpty())
        return;
    const auto normaliza = [&s](const char* pCampo, std::initializer_list<const char*> pValidos) {
        const std::string valor = s.FieldByName(pCampo).AsString();
        for (const char* v : pValidos)
            if (valor == v)
                return;
        // The row goes into edit only when a bad value turns up, so a row that is already in order
        // is not marked as changed.
        if (!IsEditing(s))
            s.Edit();
        s.FieldByName(pCampo).SetAsString("F");
    };
    // TEM_TC has a third valid value, "E", so it cannot share the list of the flags below.
    normaliza("TEM_TC", {"T", "F", "E"});
    for (const char* campo : {"TEM_CC", "CARLOJ", "TEMAUT", "CONSPC", "CON_LR", "CON_LT", "CON_TC"})
        normaliza(campo, {"T", "F"});
}
