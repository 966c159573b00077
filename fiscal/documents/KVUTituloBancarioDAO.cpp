/*
 * Finds the open titles of a period's sales and turns the rows into account groups holding titles,
 * payers and slip messages. ConsultaTitulosBancarios builds one statement, walks its sorted rows,
 * loads an account at each change of group and hands every row to NovoTituloBancario. That method
 * maps the columns and takes the payer either from the partner tables or from the row itself. The
 * partner, address and account DAOs must be set before the query is used, as their getters raise
 * when unset. Titles only point to their group's account, so the group must outlive any use of
 * that pointer.
 */
#include "fiscal/documents/KVUTituloBancarioDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/dataaccess/KVUEnderecoDAO.h"
#include "fiscal/dataaccess/KVUParceiroDAO.h"
#include "fiscal/documents/KVUContaBancariaDAO.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUEndereco.h"
#include "shared/enums/KVUEnumeradores.h"

#include <array>

namespace {

// Both joins the message parts and becomes the title's QuebraDeLinha, so the two must stay equal
// for the line forms to split. It survives SetMensagem, which removes only "<b>" and "</b>".
const std::string kQuebraDeLinha = "<br>";

// The partner kinds of FLGTIP 0 to 5, in their order; any other value is a natural person.
constexpr std::array<TEnumTipoParceiro, 6> kTiposPessoa{
    TEnumTipoParceiro::TEnumTipoParceiro_Fisica,   TEnumTipoParceiro::TEnumTipoParceiro_Juridica,
    TEnumTipoParceiro::TEnumTipoParceiro_Entidade, TEnumTipoParceiro::TEnumTipoParceiro_Especial,
    TEnumTipoParceiro::TEnumTipoParceiro_ME,       TEnumTipoParceiro::TEnumTipoParceiro_Filial,
};

// The range test must come before the cast: SacadoDaConsulta passes -1 for a blank or non-numeric
// FLGTIP, which would turn into a huge index.
TEnumTipoParceiro TipoPessoa(int pFlgtip) {
    return pFlgtip >= 0 && pFlgtip < static_cast<int>(kTiposPessoa.size())
               ? kTiposPessoa[static_cast<size_t>(pFlgtip)]
               : TEnumTipoParceiro::TEnumTipoParceiro_Fisica;
}

// For columns the query must have. Optional ones go through FindField and a null test instead.
std::string Texto(TDbQuery& q, const char* pColuna) {
    return q.FieldByName(pColuna).AsString();
}

// The bank number as stored, or without its last character, by the bank's rule.
std::string NossoNumeroDoBanco(const std::string& pNosnum, const std::string& pBanco, const TContaBancaria* pConta) {
    const std::string numero = Trim(pNosnum);
    bool inteiro = false;
    // Banks 085 and 356 keep the whole number. Bank 001 loses the last character only when an
    // account is given, its wallet is not "17" and its agreement has six characters; without an
    // account the number stays whole.
    if (pBanco == "085" || pBanco == "356")
        inteiro = true;
    else if (pBanco == "001")
        inteiro = !(pConta && pConta->CodigoCarteiraBanco != "17" && Length(pConta->CodigoConvenio) == 6);
    // For any other bank "12345678901" becomes "1234567890"; a blank number comes back empty.
    return inteiro || numero.empty() ? numero : Copy(numero, 1, Length(numero) - 1);
}

// The holder's first address as the slip's instruction shows it.
std::string EnderecoCedente(const TEndereco& e) {
    // Number and district bring their own separators, so an empty one leaves no stray comma or
    // dash: "Endereço Cedente: Rua A, 10 - Centro - Santos-SP" without a district is "Endereço
    // Cedente: Rua A, 10 - Santos-SP".
    std::string s = "Endereço Cedente: " + e.Logradouro;
    if (!e.Numero.empty())
        s += ", " + e.Numero;
    if (!e.Bairro.empty())
        s += " - " + e.Bairro;
    return s + " - " + e.Cidade + "-" + e.SiglaUF;
}

// The address is shown by default: only a loaded configuration with the option off suppresses it.
bool InstrucaoEndereco() {
    const TIniMiddleware* ini = GetMiddleware().Ini();
    return ini == nullptr || ini->BoletoInstrucaoEndereco;
}

} // namespace

TTituloBancarioDAO::TTituloBancarioDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

// Defined here because the header only forward-declares the three DAO classes, and unique_ptr
// needs the complete types to delete them.
TTituloBancarioDAO::~TTituloBancarioDAO() = default;

TParceiroDAO* TTituloBancarioDAO::ParceiroDAO() const {
    // A missing DAO shows up at first use, not at construction: this one when the first row's
    // payer is loaded.
    if (!FParceiroDAO)
        throw TKorvelException("Propriedade ParceiroDAO não configurada para o objeto da classe TTituloBancarioDAO.");
    return FParceiroDAO.get();
}

// Takes ownership and destroys the DAO set before, so a pointer obtained earlier from
// ParceiroDAO() must not be kept across this call. The other two setters work the same way.
void TTituloBancarioDAO::SetParceiroDAO(std::unique_ptr<TParceiroDAO> Value) {
    FParceiroDAO = std::move(Value);
}

TEnderecoDAO* TTituloBancarioDAO::EnderecoDAO() const {
    if (!FEnderecoDAO)
        throw TKorvelException("Propriedade EnderecoDAO não configurada para o objeto da classe TTituloBancarioDAO.");
    return FEnderecoDAO.get();
}

void TTituloBancarioDAO::SetEnderecoDAO(std::unique_ptr<TEnderecoDAO> Value) {
    FEnderecoDAO = std::move(Value);
}

// Asked for once per account group, so a query without rows never raises for it.
TContaBancariaDAO* TTituloBancarioDAO::ContaBancariaDAO() const {
    if (!FContaBancariaDAO)
        throw TKorvelException(
            "Propriedade ContaBancariaDAO não configurada para o objeto da classe TTituloBancarioDAO.");
    return FContaBancariaDAO.get();
}

void TTituloBancarioDAO::SetContaBancariaDAO(std::unique_ptr<TContaBancariaDAO> Value) {
    FContaBancariaDAO = std::move(Value);
}

// Steps 1 to 7 of the row's mapping; columns that a query may lack are looked up first.
std::unique_ptr<TTituloBancario> TTituloBancarioDAO::NovoTituloBancario(TContaBancaria* pContaBancaria,
                                                                        TDbQuery& pQuery, bool pCarregaSacado) {
    auto t = std::make_unique<TTituloBancario>(Texto(pQuery, "CHAVE"), pContaBancaria);
    t->SetFilial(Texto(pQuery, "CODFIL"));
    t->SetSequen(Texto(pQuery, "SEQTIT"));
    // ConsultaTitulosBancarios names the title's own sequence SEQTIT and selects no SEQUEN, so
    // SequenInstrucao stays empty for its titles.
    if (const TDbField* f = pQuery.FindField("SEQUEN"))
        t->SequenInstrucao = f->AsString();

    // Either way the title owns its payer. The loaded one may be null, when the partner is not
    // found, so callers must test Sacado().
    t->SetSacado(pCarregaSacado ? SacadoCarregado(pQuery) : SacadoDaConsulta(pQuery));

    t->Aceite = Texto(pQuery, "ACEITE") == "T";
    t->EspecieDoc = Texto(pQuery, "SIGECB");
    t->DataProcessamento = pQuery.FieldByName("DT_PROC").AsDateTime();
    t->DataVencimento = pQuery.FieldByName("DATVEN").AsDateTime();
    t->ValorDocumento = pQuery.FieldByName("VLRPAR").AsCurrency();
    t->Parcela = pQuery.FieldByName("PARREC").AsInteger();
    if (const TDbField* f = pQuery.FindField("TOTPAR"))
        t->TotalParcelas = f->AsInteger();
    t->NumeroDocumento = Texto(pQuery, "DOCUMENTO");
    t->DataDocumento = pQuery.FieldByName("DT_DOC").AsDateTime();

    // The bank code decides how NOSNUM is cut. Without an account it comes from the row, padded so
    // that "1" matches the rule for "001"; with neither source it stays empty and the general rule
    // applies.
    std::string banco;
    if (pContaBancaria)
        banco = pContaBancaria->CodigoBanco();
    else if (const TDbField* f = pQuery.FindField("CODBCO"))
        banco = PreencheEsquerda(Trim(f->AsString()), U'0', 3);
    t->SetNossoNumero(NossoNumeroDoBanco(Texto(pQuery, "NOSNUM"), banco, pContaBancaria));

    t->DataDesconto = pQuery.FieldByName("DATDES").AsDateTime();
    t->ValorDesconto = pQuery.FieldByName("JURDES").AsCurrency();
    t->ValorAbatimento = pQuery.FieldByName("VLRABT").AsCurrency();
    t->TipoDeJurosMora = TEnum::TipoDeJurosMoraFromInt(pQuery.FieldByName("CODMOR").AsInteger());
    t->DataMoraJuros = pQuery.FieldByName("DATMOR").AsDateTime();
    t->ValorMoraJuros = pQuery.FieldByName("JURMOR").AsCurrency();
    t->TipoDeMulta = TEnum::TipoDeMultaFromStr(Texto(pQuery, "TIPO_MULTA"));
    // Fine and late interest share DATMOR, so both dates are the same.
    t->DataMulta = pQuery.FieldByName("DATMOR").AsDateTime();
    t->PercentualMulta = pQuery.FieldByName("MULTA").AsCurrency();
    t->TipoDiasProtesto = TEnum::TipoDiasProtestoFromInt(pQuery.FieldByName("CODPRT").AsInteger());
    t->DiasDeProtesto = pQuery.FieldByName("PRZPRT").AsInteger();
    if (const TDbField* f = pQuery.FindField("CODREM"))
        t->SetCodigoRemessa(f->AsString());

    // Replaces the constructor's "|", which would not match the marker used in the text built
    // next.
    t->QuebraDeLinha = kQuebraDeLinha;
    const std::string mensagem = MensagemInstrucoes(pContaBancaria, pQuery, kQuebraDeLinha);
    t->SetMensagem(mensagem);
    t->SetMensagemInformativo(mensagem);
    return t;
}

// Step 2: the partner of the sale with the billing address (else its own), a natural person by full name.
std::unique_ptr<TParceiro> TTituloBancarioDAO::SacadoCarregado(TDbQuery& pQuery) {
    auto sacado = ParceiroDAO()->carregaParceiro(Texto(pQuery, "FILCLI"), Texto(pQuery, "CODCLI"));
    // No partner means no payer: the title is still returned, and no address is read.
    if (!sacado)
        return nullptr;
    if (sacado->TipoPessoa == TEnumTipoParceiro::TEnumTipoParceiro_Fisica)
        sacado->RazaoSocial = sacado->NomeCompleto();
    // Branch and number of the billing address fall back separately. With FILCOB "002" and a blank
    // ENDCOB, the address is looked up in branch "002" under the partner's own NumEnd.
    std::string filcob;
    std::string endcob;
    if (const TDbField* f = pQuery.FindField("FILCOB"))
        filcob = f->AsString();
    if (const TDbField* f = pQuery.FindField("ENDCOB"))
        endcob = f->AsString();
    auto enderecos =
        EnderecoDAO()->carregaEnderecos(sacado->FilCli, sacado->CodCli, !Trim(filcob).empty() ? filcob : sacado->FilEnd,
                                        !Trim(endcob).empty() ? StrToIntDef(Trim(endcob), 0) : sacado->NumEnd);
    // Drops the addresses that came with the partner, so that only those of the lookup above
    // remain.
    sacado->EnderecoList().Clear();
    // Extract hands over the first element and shortens the source list, which ends the loop and
    // keeps the order. A null result leaves the payer without addresses.
    while (enderecos && enderecos->Count() > 0)
        sacado->EnderecoList().Add(enderecos->Extract(0));
    return sacado;
}

// Step 3: the payer and its one address from the row's own columns.
std::unique_ptr<TParceiro> TTituloBancarioDAO::SacadoDaConsulta(TDbQuery& pQuery) {
    // One column stands for the whole payer set: a query without it is refused here with a clear
    // message, before the other payer columns are read.
    if (pQuery.FindField("CLI_FILCLI") == nullptr)
        throw TKorvelException("Sacado não definido na Query!");
    const std::string filcli = Texto(pQuery, "CLI_FILCLI");
    const std::string codcli = Texto(pQuery, "CLI_CODCLI");
    auto sacado = std::make_unique<TParceiro>(filcli + codcli);
    sacado->Documento = Texto(pQuery, "NUMDOC");
    sacado->TipoPessoa = TipoPessoa(StrToIntDef(Trim(Texto(pQuery, "FLGTIP")), -1));
    // NOME wins whenever the query has the column, even if its value is empty; NOMCLI is read only
    // when NOME is absent.
    const TDbField* nome = pQuery.FindField("NOME");
    sacado->RazaoSocial = nome ? nome->AsString() : Texto(pQuery, "NOMCLI");
    sacado->NomeFantasia = Texto(pQuery, "ULTNOM");
    sacado->eMail = Texto(pQuery, "E_MAIL");

    const std::string codfil = Texto(pQuery, "END_CODFIL");
    const std::string numend = Texto(pQuery, "END_NUMEND");
    auto e = std::make_unique<TEndereco>(codfil + numend);
    e->FilCli = filcli;
    e->CodCli = codcli;
    e->CodFil = codfil;
    e->NumEnd = StrToIntDef(Trim(numend), 0);
    e->Logradouro = Texto(pQuery, "ENDERE");
    e->Numero = Texto(pQuery, "NUMERO");
    e->Comple = Texto(pQuery, "COMPLE");
    e->Bairro = Texto(pQuery, "BAIRRO");
    e->CodPai = StrToIntDef(Trim(Texto(pQuery, "CODPAI")), 0);
    e->Pais = Texto(pQuery, "DESPAI");
    e->Cidade = Texto(pQuery, "NOMCID");
    // Only CodPai 1058 takes municipality, postal code and state from the row. Any other value,
    // including the 0 that a blank CODPAI becomes, gets the fixed values below, and those columns
    // are not read.
    if (e->CodPai == 1058) {
        e->CodIbg = pQuery.FieldByName("CODIBG").AsInt64();
        // The two parts are joined as text before conversion: "01310" and "100" give 1310100. The
        // leading zero is lost in the integer, so printing needs padding to eight digits.
        e->CEP = StrToIntDef(Trim(Texto(pQuery, "CODCEP") + Texto(pQuery, "CODLOG")), 0);
        e->CodigoMunicipio = Texto(pQuery, "CODCID");
        e->SiglaUF = Texto(pQuery, "SIGEST");
    } else {
        e->CodIbg = 9999999;
        e->CEP = 0;
        e->CodigoMunicipio = "9999999";
        e->InsMun.clear();
        e->SiglaUF = "EX";
    }
    e->SetDDD(Texto(pQuery, "CODDDD"));
    e->SetTelefone(Texto(pQuery, "NUMFON"));
    sacado->EnderecoList().Add(std::move(e));
    return sacado;
}

// Step 7: the two instruction texts and the holder's address, joined by the line break marker.
std::string TTituloBancarioDAO::MensagemInstrucoes(const TContaBancaria* pContaBancaria, TDbQuery& pQuery,
                                                   const std::string& pQuebraDeLinha) {
    std::string texto;
    // The marker goes only between two texts that are not blank: "A" and "B" give "A<br>B", while
    // "A" and a blank give no marker. A query may lack either column; ConsultaTitulosBancarios
    // selects neither, so its messages hold at most the address.
    for (const char* coluna : {"DESINS1", "DESINS2"}) {
        const TDbField* f = pQuery.FindField(coluna);
        if (f == nullptr)
            continue;
        const std::string instrucao = f->AsString();
        if (!Trim(texto).empty() && !Trim(instrucao).empty())
            texto += pQuebraDeLinha;
        texto += instrucao;
    }
    const TParceiro* titular = pContaBancaria ? pContaBancaria->Titular() : nullptr;
    // Needs an account, a holder with at least one address and the option on; only the first
    // address is used. If nothing applies, the message is empty.
    if (titular && titular->EnderecoList().Count() > 0 && InstrucaoEndereco()) {
        if (!Trim(texto).empty())
            texto += pQuebraDeLinha;
        texto += EnderecoCedente(*titular->EnderecoList()[0]);
    }
    return texto;
}

std::unique_ptr<TKorvelList<TRetornoTitulosBancarios>> TTituloBancarioDAO::ConsultaTitulosBancarios(
    const std::string& pFilial, TDateTime pDataInicialVenda, TDateTime pDataFinalVenda,
    const std::string& pFilialParceiro, const std::string& pCodigoParceiro, const std::string& pCodigoBanco,
    const std::string& pNumeroAgencia, const std::string& pDigitoAgencia, const std::string& pNumeroContaCorrente,
    const std::string& pDigitoContaCorrente, int pCodigoCarteira, const std::string& pNumeroECF,
    const std::string& pSerie, const std::string& pNumeroNota) {
    // Branch and both dates are mandatory and checked before any statement is built. A date counts
    // as missing when its value is zero.
    if (Trim(pFilial).empty())
        throw TKorvelException("Filial não informado!");
    if (pDataInicialVenda.Val == 0)
        throw TKorvelException("Data Inicial de Vendas não informado!");
    if (pDataFinalVenda.Val == 0)
        throw TKorvelException("Data Final de Vendas não informado!");

    // Decides whether a text filter takes part: a blank one adds no clause and so restricts
    // nothing.
    const auto dado = [](const std::string& v) { return !Trim(v).empty(); };
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT CTB.DIGAGE, CTB.DIGCRR, ECB.SIGECB, TIT.CODFIL, TIT.SEQUEN AS SEQTIT, TIT.FILREC, TIT.SEQREC,");
        sql.Add(
            "       TIT.PARREC, TIT.SUBREC, TIT.NOSNUM, TIT.DATVEN, TIT.VLRPAR, TIT.VLRORI, TIT.CODECB, TIT.FLGEST,");
        sql.Add(
            "       TIT.ACEITE, TIT.CODMOR, TIT.VLRABT, TIT.VLRIOF, TIT.JURDES, TIT.JURMOR, TIT.DATDES, TIT.DATMOR,");
        sql.Add(
            "       TIT.CODBCO, TIT.NUMAGE, TIT.CTACRR, TIT.CODCCB, TIT.CODPRT, TIT.PRZPRT, VEN.FILCLI, VEN.CODCLI,");
        sql.Add("       VEN.DATFIS AS DT_DOC, VEN.NUMECF, VEN.NUMNOT, VEN.CODSER, VEN.FILCOB, VEN.ENDCOB, VEN.FILENT,");
        sql.Add(
            "       VEN.ENDENT, VEN.FILFAT, VEN.ENDFAT, COALESCE(PLA.VLTXMU, 0) AS MULTA, PLA.INTPMU AS TIPO_MULTA,");
        // Fixed-width parts of 2, 6, 2 and 2 fill the 12 characters exactly: series 1, note 123,
        // instalment 2 and sub-instalment 0 give " 1   123 2 0".
        sql.Add("       CAST(LPAD(VEN.CODSER,2,' ')||LPAD(VEN.NUMNOT,6,' ')||LPAD(TIT.PARREC,2,' ')||"
                "LPAD(TIT.SUBREC,2,' ') AS VARCHAR(12)) AS DOCUMENTO,");
        // Branch "001" and sequence 123 give the key "001/123"; the blanks that pad SEQUEN are
        // trimmed.
        sql.Add("       CAST(TIT.CODFIL||'/'||TRIM(TIT.SEQUEN) AS VARCHAR(15)) AS CHAVE,");
        sql.Add("       MAX(REC.NUMPAR) AS TOTPAR, TRUNC(AGORA()) AS DT_PROC");
        sql.Add("  FROM KV_TIT TIT");
        sql.Add("  JOIN KV_REC REC ON REC.CODFIL = TIT.FILREC AND REC.SEQUEN = TIT.SEQREC");
        sql.Add("                 AND REC.NUMPAR = TIT.PARREC AND REC.SUBPAR = TIT.SUBREC");
        sql.Add("  JOIN KV_VEN VEN ON VEN.CODFIL = REC.CODFIL AND VEN.SEQUEN = REC.SEQUEN");
        sql.Add("  JOIN KV_PLA PLA ON PLA.FILPGT = VEN.FILPGT AND PLA.CODPGT = VEN.CODPGT");
        // An inner join: a title whose account is not in KV_CTB is left out. The outer join to
        // KV_ECB below keeps titles without a matching row there, with SIGECB null.
        sql.Add("  JOIN KV_CTB CTB ON CTB.CODBCO = TIT.CODBCO AND CTB.NUMAGE = TIT.NUMAGE AND CTB.CTACRR = TIT.CTACRR");
        sql.Add("  LEFT JOIN KV_ECB ECB ON ECB.CODBCO = TIT.CODBCO AND ECB.CODECB = TIT.CODECB");
        sql.Add(" WHERE TIT.CODFIL = :CODFIL AND TIT.FLGEST = 'A'");
        sql.Add("   AND VEN.DATHOR >= :DATINI AND VEN.DATHOR <= :DATFIM");
        if (dado(pFilialParceiro))
            sql.Add("   AND VEN.FILCLI = :FILCLI");
        if (dado(pCodigoParceiro))
            sql.Add("   AND VEN.CODCLI = :CODCLI");
        if (dado(pCodigoBanco))
            sql.Add("   AND TIT.CODBCO = :CODBCO");
        if (dado(pNumeroAgencia))
            sql.Add("   AND TIT.NUMAGE = :NUMAGE");
        if (dado(pDigitoAgencia))
            sql.Add("   AND CTB.DIGAGE = :DIGAGE");
        if (dado(pNumeroContaCorrente))
            sql.Add("   AND TIT.CTACRR = :CTACRR");
        if (dado(pDigitoContaCorrente))
            sql.Add("   AND CTB.DIGCRR = :DIGCRR");
        if (pCodigoCarteira > 0)
            sql.Add("   AND TIT.CODCCB = :CODCCB");
        if (dado(pNumeroECF))
            sql.Add("   AND VEN.NUMECF = :NUMECF");
        if (dado(pSerie))
            sql.Add("   AND VEN.CODSER = :CODSER");
        if (dado(pNumeroNota))
            sql.Add("   AND VEN.NUMNOT = :NUMNOT");
        // MAX in the select list makes this grouping necessary: a plain column added there must be
        // added here too, or the statement fails.
        sql.Add(" GROUP BY CTB.DIGAGE, CTB.DIGCRR, ECB.SIGECB, TIT.CODFIL, TIT.SEQUEN, TIT.FILREC, TIT.SEQREC,");
        sql.Add(
            "       TIT.PARREC, TIT.SUBREC, TIT.NOSNUM, TIT.DATVEN, TIT.VLRPAR, TIT.VLRORI, TIT.CODECB, TIT.FLGEST,");
        sql.Add(
            "       TIT.ACEITE, TIT.CODMOR, TIT.VLRABT, TIT.VLRIOF, TIT.JURDES, TIT.JURMOR, TIT.DATDES, TIT.DATMOR,");
        sql.Add(
            "       TIT.CODBCO, TIT.NUMAGE, TIT.CTACRR, TIT.CODCCB, TIT.CODPRT, TIT.PRZPRT, VEN.FILCLI, VEN.CODCLI,");
        sql.Add(
            "       VEN.DATFIS, VEN.NUMECF, VEN.NUMNOT, VEN.CODSER, VEN.FILCOB, VEN.ENDCOB, VEN.FILENT, VEN.ENDENT,");
        sql.Add("       VEN.FILFAT, VEN.ENDFAT, PLA.VLTXMU, PLA.INTPMU");
        // The title's sequence last, so that titles of one account come in the same order on every call.
        sql.Add(" ORDER BY TIT.CODFIL, TIT.CODBCO, TIT.NUMAGE, TIT.CTACRR, TIT.SEQUEN");
        // Values are set for every filter, used or not. Codes are padded to the width the
        // comparison expects, so partner "12" becomes four blanks and "12". The two check digits
        // and the series go in as given, untrimmed.
        sql.SetParam("CODFIL", PreencheEsquerda(Trim(pFilial), U'0', 3));
        // Drops the time, so the first day counts from midnight whatever time the caller passes.
        sql.SetParam("DATINI", DateOf(pDataInicialVenda));
        // The whole last day, to its last millisecond.
        sql.SetParam("DATFIM", RecodeTime(pDataFinalVenda, 23, 59, 59, 999));
        sql.SetParam("FILCLI", PreencheEsquerda(Trim(pFilialParceiro), U'0', 3));
        sql.SetParam("CODCLI", PreencheEsquerda(Trim(pCodigoParceiro), U' ', 6));
        sql.SetParam("CODBCO", PreencheEsquerda(Trim(pCodigoBanco), U'0', 3));
        sql.SetParam("NUMAGE", PreencheEsquerda(Trim(pNumeroAgencia), U'0', 5));
        sql.SetParam("DIGAGE", pDigitoAgencia);
        sql.SetParam("CTACRR", PreencheEsquerda(Trim(pNumeroContaCorrente), U'0', 10));
        sql.SetParam("DIGCRR", pDigitoContaCorrente);
        sql.SetParam("CODCCB", pCodigoCarteira);
        sql.SetParam("NUMECF", PreencheEsquerda(Trim(pNumeroECF), U'0', 3));
        sql.SetParam("CODSER", pSerie);
        sql.SetParam("NUMNOT", PreencheEsquerda(Trim(pNumeroNota), U' ', 6));
    });

    // Step 3: a new group whenever the account or wallet differs from the previous row's.
    auto grupos = std::make_unique<TKorvelList<TRetornoTitulosBancarios>>();
    std::string chave;
    bool primeiro = true;
    TRetornoTitulosBancarios* grupo = nullptr;
    for (; !q->Eof(); q->Next()) {
        const std::string codbco = Texto(*q, "CODBCO");
        const std::string numage = Texto(*q, "NUMAGE");
        const std::string ctacrr = Texto(*q, "CTACRR");
        const int codccb = q->FieldByName("CODCCB").AsInteger();
        const std::string codfil = Texto(*q, "CODFIL");
        // The separator keeps neighbouring fields apart: without it "1" then "23" and "12" then
        // "3" would give the same key.
        const std::string linha = codfil + '\x1f' + codbco + '\x1f' + numage + '\x1f' + Texto(*q, "DIGAGE") + '\x1f' +
                                  ctacrr + '\x1f' + Texto(*q, "DIGCRR") + '\x1f' + std::to_string(codccb);
        // Compares with the previous row only. The sort does not include the wallet, so rows of
        // one account with wallets 1, 2, 1 give three groups.
        if (primeiro || linha != chave) {
            auto novo = std::make_unique<TRetornoTitulosBancarios>();
            // Loaded once per group and before its titles, which receive the pointer. If it comes
            // back null, the titles are still built, with the bank code taken from the row.
            novo->ContaBancaria =
                ContaBancariaDAO()->CarregaContaBancaria(codbco, numage, ctacrr, codccb, codfil, "", "", "", "");
            // Taken before the move: ownership passes to the list while the object stays where it
            // is, so the pointer remains good for the following rows.
            grupo = novo.get();
            grupos->Add(std::move(novo));
            chave = linha;
            primeiro = false;
        }
        // The payer has to be loaded: this query selects no CLI_ columns, so passing false would
        // raise "Sacado não definido na Query!".
        grupo->Titulos.Add(NovoTituloBancario(grupo->ContaBancaria.get(), *q, true));
    }
    // Without matching titles this is an empty list, not null.
    return grupos;
}
