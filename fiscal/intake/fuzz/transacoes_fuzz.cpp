// The "Transacoes" document from outside: parsed, bound and read through every generated read, each
// transaction's postings, payments, cheques and operations loaded, the whole document loaded as the CF-e SAT
// authoriser loads it, and its masked copy. Only the project's errors may
// come out, and a masked copy shows no more of a typed-in card than its last four characters and no password.

#include "fiscal/intake/KVUBonusLoadXMLDAO.h"
#include "fiscal/intake/KVUCancelamentoLoadXMLDAO.h"
#include "fiscal/intake/KVUChequeLoadXMLDAO.h"
#include "fiscal/intake/KVUContaCorrenteLoadXMLDAO.h"
#include "fiscal/intake/KVUCopiaTransacao.h"
#include "fiscal/intake/KVUDevolucaoLoadXMLDAO.h"
#include "fiscal/intake/KVUFabricaCheckoutDAO.h"
#include "fiscal/intake/KVUFechaCaixaLoadXMLDAO.h"
#include "fiscal/intake/KVUFormulaLoadXMLDAO.h"
#include "fiscal/intake/KVULancamentosFinanceirosLoadXMLDAO.h"
#include "fiscal/intake/KVUPagamentosLoadXMLDAO.h"
#include "fiscal/intake/KVUPendenciasLoadXMLDAO.h"
#include "fiscal/intake/KVURecebimentoDeTerceiroLoadXMLDAO.h"
#include "fiscal/intake/KVURecebimentosDeClientesLoadXMLDAO.h"
#include "fiscal/intake/KVUReducaoZLoadXMLDAO.h"
#include "fiscal/intake/KVUSangriaOuReforcoLoadXMLDAO.h"
#include "fiscal/intake/KVUSolicitaCreditoLoadXMLDAO.h"
#include "fiscal/intake/TransacoesDump.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/FuzzChecks.h"

#include <filesystem>

using namespace korvel::fuzz;

namespace {

// Every read of every transaction. A read-only document creates nothing; a writable one creates the
// absent members, so it is only walked for inputs of a few transactions.
void ReadAll(const std::string& input, bool readOnly) {
    TXMLDocument doc = TXMLDocument::Parse(input, readOnly);
    if (!readOnly && doc.DocumentElement().Elements("Transacao").size() > 4)
        return;
    TTransacoesDump dump;
    dump.Lines = false;
    DumpTransacoes(GetTransacoes(doc), dump);
}

// The loaders of the operation elements, over a transaction with a user that takes current-account movements.
void LoadOperacao(IXMLOperacaoType* o, TTransacao& t) {
    OwnErrorsOnly("newRecebimento",
                  [&] { TRecebimentosDeClientesLoadXMLDAO(&t, o->RecebimentosDeClientes()).newRecebimento(); });
    TRecebimentoDeTerceiroLoadXMLDAO terceiro(&t);
    OwnErrorsOnly("NewRecebimento", [&] { terceiro.NewRecebimento(o->RecebimentoDeTerceiro()); });
    OwnErrorsOnly("NewRecebimento", [&] { terceiro.NewRecebimento(o->RecargaTelefone()); });
    OwnErrorsOnly("NewRecebimento", [&] { terceiro.NewRecebimento(o->ValeGas()); });
    OwnErrorsOnly("NewRecebimento", [&] { terceiro.NewRecebimento(o->ValePresente()); });
    TPendenciasLoadXMLDAO pendencias(&t);
    OwnErrorsOnly("NewPendencias", [&] { pendencias.NewPendencias(o->FechaCaixa()->CaixaPendencias()); });
    OwnErrorsOnly("NewPendencias", [&] { pendencias.NewPendencias(o->RecebimentosPendencias()); });
    OwnErrorsOnly("NewPendencias",
                  [&] { pendencias.NewPendencias(o->Cancelamento()->CancelamentoDevolucaoPendencias()); });
    OwnErrorsOnly("newFechaCaixa", [&] { TFechaCaixaLoadXMLDAO(&t, o->FechaCaixa()).newFechaCaixa(); });
    OwnErrorsOnly("newReducaoZ", [&] { TReducaoZLoadXMLDAO(&t, o->LeituraZ()).newReducaoZ(); });
    OwnErrorsOnly("newSangriaOuReforco",
                  [&] { TSangriaOuReforcoLoadXMLDAO(&t, o->SangriaOuReforco()).newSangriaOuReforco(); });
    OwnErrorsOnly("NewFormula", [&] { TFormulaLoadXMLDAO(&t).NewFormula(o->Formula()); });
    OwnErrorsOnly("NewSolicitaCredito",
                  [&] { TSolicitaCreditoLoadXMLDAO(&t).NewSolicitaCredito(o->SolicitaCredito()); });
    OwnErrorsOnly("NewListaBonus", [&] { TBonusLoadXMLDAO(&t, o->BonusDaTransacao()).NewListaBonus(); });
    OwnErrorsOnly("newCancelamento", [&] { TCancelamentoLoadXMLDAO(&t, o->Cancelamento()).newCancelamento(); });
    OwnErrorsOnly("NewContaCorrente", [&] { TContaCorrenteLoadXMLDAO(&t, o->ContaCorrente()).NewContaCorrente(); });
    OwnErrorsOnly("NewDevolucao", [&] { TDevolucaoLoadXMLDAO(&t, o->Cancelamento()).NewDevolucao(); });
}

// The loaders of each transaction; one that raises hands nothing back.
void LoadAll(const std::string& input, bool readOnly) {
    TXMLDocument doc = TXMLDocument::Parse(input, readOnly);
    if (!readOnly && doc.DocumentElement().Elements("Transacao").size() > 4)
        return;
    IXMLTransacaoTypeList* transacoes = GetTransacoes(doc)->Transacao();
    for (int i = 0, n = transacoes->Count(); i < n; ++i) {
        IXMLTransacaoType* x = transacoes->Items(i);
        TTransacao transacao;
        OwnErrorsOnly("newLancamentosFinanceiros", [&] {
            TLancamentosFinanceirosLoadXMLDAO dao(&transacao, x->LancamentosFinanceiros());
            const auto lista = dao.newLancamentosFinanceiros();
            Check(lista->Count() == x->LancamentosFinanceiros()->Count(), "a posting per element");
        });
        OwnErrorsOnly("newPagamentos", [&] {
            TPagamentosLoadXMLDAO dao(&transacao, x->LancamentosFinanceiros());
            dao.newPagamentos();
        });
        OwnErrorsOnly("NewCheques", [&] {
            TChequeLoadXMLDAO dao(&transacao, x->Operacao()->RetiradaDeCheques());
            dao.NewCheques();
        });
        TUsuario usuario("001FUZZ");
        transacao.Usuario = &usuario;
        transacao.Tipo = TEnumTipoTransacao::ttDepositoCCC;
        LoadOperacao(x->Operacao(), transacao);
    }
}

// The whole document through the factory: each transaction's copy is its element as sent.
void Carga(const std::string& input) {
    TFabricaCheckoutDAO fabrica(TEnumTipoConexao::tcXML, input);
    std::unique_ptr<TKorvelList<TTransacao>> lista = fabrica.GetTransacaoDAO()->newTransacoes();
    for (const auto& t : *lista) {
        Check(t->Participante != nullptr && t->Usuario != nullptr, "a transaction without participant or user");
        Check(!t->XML.empty(), "a transaction without its copy");
    }
}

void CheckMasked(const TXMLElement& e) {
    const std::string name = e.LocalName();
    if (name == "TrocaDeSenha") {
        for (const TXMLElement& c : e.Elements())
            if (c.LocalName() == "Atual" || c.LocalName() == "Nova")
                Check(c.Text().empty(), "a password in the masked copy: " + c.Path());
    } else if (name == "CartaoManual") {
        for (const TXMLElement& c : e.Elements()) {
            const std::string value = c.Text();
            const int length = Length(value);
            if (c.LocalName() == "Cartao")
                Check(length <= 4 || Copy(value, 1, length - 4) == std::string(static_cast<size_t>(length - 4), '*'),
                      "card digits in the masked copy: " + c.Path());
            else if (c.LocalName() == "AnoValidade" || c.LocalName() == "MesValidade")
                Check(value == std::string(static_cast<size_t>(length), '*'), "expiry in the masked copy: " + c.Path());
        }
    }
    for (const TXMLElement& c : e.Elements())
        CheckMasked(c);
}

void Masked(const std::string& input) {
    const std::string copy = MascaraXMLTransacao(input);
    TXMLDocument doc = TXMLDocument::Parse(copy, true);
    if (TXMLElement root = doc.DocumentElement())
        CheckMasked(root);
    Check(MascaraXMLTransacao(copy) == copy, "masking a masked copy changed it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The loader's plain log goes below the current folder: the process's own, removed at exit.
    static const bool naPastaPropria = [] {
        std::filesystem::create_directories(TScratch::Instance().Work());
        std::filesystem::current_path(TScratch::Instance().Work());
        return true;
    }();
    (void)naPastaPropria;
    const std::string input(AsText(data, size));
    OwnErrorsOnly("GetTransacoes (read-only)", [&] { ReadAll(input, true); });
    OwnErrorsOnly("GetTransacoes", [&] { ReadAll(input, false); });
    OwnErrorsOnly("loaders (read-only)", [&] { LoadAll(input, true); });
    OwnErrorsOnly("loaders", [&] { LoadAll(input, false); });
    OwnErrorsOnly("newTransacoes", [&] { Carga(input); });
    OwnErrorsOnly("MascaraXMLTransacao", [&] { Masked(input); });
    return 0;
}
