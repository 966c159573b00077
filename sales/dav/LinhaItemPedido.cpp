#include "sales/dav/LinhaItemPedido.h"

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "sales/dav/ComandosTabela.h"
#include "sales/dav/DocumentoPedix.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUUpSQL.h"
#include "sales/ui/FuncoesTela.h"
#include "shared/db/KVUFuncoesUniDAC.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

namespace linha_item {

namespace {

using comandos_tabela::TColunas;

// Every column of the row the DAV's items write, in the statements' order.
constexpr std::string_view kColunas[] = {
    "CODFIL",    "TIPPED", "NUMPED", "NUMITE", "FILMAT",    "CODMAT",    "CODCOR",    "CODTAM", "FLGEST", "ATU_EM",
    "QTDITE",    "VLRITE", "FILFOR", "CODFOR", "QTDENT",    "PREUNI",    "ENTREG",    "RESULT", "VLRENT", "NUMFOR",
    "VLRCUS",    "VLRPGT", "MONTAR", "PHOMAR", "PHOTIP",    "PHOISO",    "PHOOUT",    "FILRES", "SEQIVE", "NUMIVE",
    "FILIVE",    "FILPAR", "CODPAR", "TIPPAR", "FILUSU",    "CODUSU",    "PROMOC",    "ORDITE", "APLICA", "REPETE",
    "PERIOD",    "DIADUR", "CODMUL", "CODAMB", "FILDOU",    "SEQDOU",    "FILEQP",    "SEQEQP", "FILORI", "TIPORI",
    "NUMORI",    "ITEORI", "TIPPGT", "FILRCT", "SEQRCT",    "QTDPRE",    "PERIPI",    "TIPENT", "PERENT", "FILEND",
    "NUMEND",    "FLGENC", "QTDORI", "CONCLU", "OBSERV",    "ISEICM",    "VLRFRE",    "SUBFRE", "ICMTIP", "BASICM",
    "VLRICM",    "BASIPI", "VLRIPI", "BASSUB", "VLRSUB",    "BASSTC",    "VLRSTC",    "MVAVEN", "DESRAT", "VLRSEG",
    "TAXICM",    "TAXSUB", "REDICM", "REDSUB", "VLRIPIFRE", "VLRFREORI", "VLRABA",    "PROSUG", "FILILI", "SEQILI",
    "NUMILI",    "CUSPRO", "BASPIS", "BASCOF", "VLRPIS",    "VLRCOF",    "VLRIRR",    "VLRSOC", "VLRCOM", "VLROPE",
    "VLROPEFIX", "VLRLUC", "PERLUC", "CUSMAR", "TIPDET",    "SUBTSF",    "PEROPEFIX", "PERMCP", "VLRMCP", "PERMCO",
    "VLRMCO"};

constexpr std::string_view kChave[] = {"CODFIL", "TIPPED", "NUMPED", "NUMITE"};

// Set by the modify statement only, after the other columns: the lot, DUMMY and the row's version (which the bonus
// DAV leaves as inserted).
struct TSoAlteracao {
    std::string_view Coluna;
    bool Bonus;
};
constexpr TSoAlteracao kSoAlteracao[] = {{"DUMMY", true}, {"FILLOT", true}, {"SEQLOT", true}, {"SIGNAT", false}};

// Left to the table's defaults by the bonus DAV, whose modify statement sets no key column either.
constexpr std::string_view kForaDoBonus[] = {"PERENT", "VLRFREORI", "VLRABA",    "PROSUG", "FILILI", "SEQILI", "NUMILI",
                                             "CUSPRO", "BASPIS",    "BASCOF",    "VLRPIS", "VLRCOF", "VLRIRR", "VLRSOC",
                                             "VLRCOM", "VLROPE",    "VLROPEFIX", "VLRLUC", "PERLUC", "CUSMAR", "TIPDET",
                                             "SUBTSF", "PEROPEFIX", "PERMCP",    "VLRMCP", "PERMCO", "VLRMCO"};

// A service row: these columns of the row and the item it serves (SERITE), which is also part of its key.
constexpr std::string_view kColunasServico[] = {
    "CODFIL", "TIPPED", "NUMPED", "NUMITE", "FLGEST", "PROMOC", "FILMAT", "FILRES", "CODMAT", "QTDENT", "QTDITE",
    "VLRCUS", "VLRENT", "VLRITE", "VLRPGT", "ORDITE", "CODTAM", "MONTAR", "CODMUL", "CODCOR", "SERITE", "ATU_EM"};

// Columns written from a field of another name: the item query names the item's note OBSERV_ITEM.
const comandos_tabela::TOrigens kOrigens = {{"OBSERV", "OBSERV_ITEM"}};

// How a saved item's rewrite binds the parameters that do not go as the field of their name holds them; any other
// goes as a text when kParametrosTexto names it or its field holds text, else as an exact decimal. PERIPI is
// written from the product's rate, IPI_RESIPI.
enum class TValor { HoraServidor, NumeroPedido, TextoSimples, DataHora, Inteiro };
struct TParametro {
    std::string_view Nome, Campo;
    TValor Valor;
};
constexpr TParametro kRegravacao[] = {
    {"ATU_EM", "", TValor::HoraServidor},
    {"OLD_NUMPED", "NUMPED", TValor::NumeroPedido},
    {"OBSERV_ITEM", "OBSERV_ITEM", TValor::TextoSimples},
    {"ENTREG", "ENTREG", TValor::DataHora},
    {"OLD_NUMITE", "NUMITE", TValor::Inteiro},
    {"SIGNAT", "SIGNAT", TValor::Inteiro},
};
const comandos_tabela::TOrigens kOrigensRegravacao = {{"PERIPI", "IPI_RESIPI"}};

// Parameters of the rewrite bound as texts.
constexpr std::string_view kParametrosTexto[] = {
    "CODFIL", "TIPPED", "NUMPED", "CONCLU",     "FILMAT",     "CODMAT",    "FLGEST", "FILFOR", "CODFOR", "NUMFOR",
    "MONTAR", "FILRES", "SEQIVE", "FILIVE",     "FILPAR",     "CODPAR",    "TIPPAR", "FILUSU", "CODUSU", "PROMOC",
    "PERIOD", "FILDOU", "SEQDOU", "FILEQP",     "SEQEQP",     "FILORI",    "TIPORI", "NUMORI", "TIPPGT", "FILRCT",
    "SEQRCT", "TIPENT", "PERENT", "DUMMY",      "FILEND",     "FLGENC",    "FILLOT", "SEQLOT", "ICMTIP", "PROSUG",
    "FILILI", "SEQILI", "TIPDET", "OLD_CODFIL", "OLD_TIPPED", "OLD_NUMPED"};

template <class C> bool Contem(const C& pLista, std::string_view pNome) {
    return std::find(std::begin(pLista), std::end(pLista), pNome) != std::end(pLista);
}

TColunas Insercao(TGravacao pGravacao) {
    if (pGravacao == TGravacao::Servico)
        return {std::begin(kColunasServico), std::end(kColunasServico)};
    TColunas colunas;
    for (std::string_view c : kColunas)
        if (pGravacao == TGravacao::Pedido || !Contem(kForaDoBonus, c))
            colunas.push_back(c);
    return colunas;
}

TColunas Alteracao(TGravacao pGravacao) {
    if (pGravacao == TGravacao::Servico)
        return Insercao(pGravacao);
    TColunas colunas;
    for (std::string_view c : Insercao(pGravacao))
        if (pGravacao == TGravacao::Pedido || !Contem(kChave, c))
            colunas.push_back(c);
    for (const TSoAlteracao& c : kSoAlteracao)
        if (pGravacao == TGravacao::Pedido || c.Bonus)
            colunas.push_back(c.Coluna);
    return colunas;
}

TColunas Chave(TGravacao pGravacao) {
    TColunas chave(std::begin(kChave), std::end(kChave));
    if (pGravacao == TGravacao::Servico)
        chave.push_back("SERITE");
    return chave;
}

void Liga(TDbParams& pParams, TDataSet& pItens, TDbConnection& pDb) {
    for (int i = 0; i < pParams.Count(); ++i) {
        TDbParam& p = pParams[i];
        const std::string& nome = p.Name();
        const auto especial = std::find_if(std::begin(kRegravacao), std::end(kRegravacao),
                                           [&](const TParametro& r) { return r.Nome == nome; });
        const bool temEspecial = especial != std::end(kRegravacao);
        if (temEspecial && especial->Valor == TValor::HoraServidor) {
            p.SetAsDateTime(ObtemDataHoraServidor(pDb));
            continue;
        }
        if (temEspecial && especial->Valor == TValor::NumeroPedido) {
            p.SetAsString(TDocumentoPedix::FormataNumPed(pItens.FieldByName(std::string(especial->Campo)).AsString()));
            continue;
        }
        const std::string campo = temEspecial                  ? std::string(especial->Campo)
                                  : nome.rfind("OLD_", 0) == 0 ? nome.substr(4)
                                                               : comandos_tabela::Campo(nome, kOrigensRegravacao);
        // The dataset's own name index: no copy of the 300 names per write.
        TField& f = pItens.FieldByName(campo);
        if (temEspecial && especial->Valor == TValor::TextoSimples)
            p.SetAsString(RtfParaTexto(f.AsString()));
        else if (f.IsNull())
            p.Clear();
        else if (temEspecial && especial->Valor == TValor::DataHora)
            p.SetAsDateTime(f.AsDateTime());
        else if (temEspecial && especial->Valor == TValor::Inteiro)
            p.SetAsInteger(f.AsInteger());
        else if (Contem(kParametrosTexto, nome) || f.DataType() == ftString || f.DataType() == ftMemo)
            // Codes kept as texts (colour and size cells) go as they are, not as numbers.
            p.SetAsString(f.AsString());
        else
            p.SetAsCurrency(f.AsCurrency());
    }
}

} // namespace

void DefineSQL(TKORVELUpdateSQL& pUp, TGravacao pGravacao) {
    pUp.InsertSQL().SetText(comandos_tabela::Insercao("KV_IOR", Insercao(pGravacao), kOrigens));
    pUp.ModifySQL().SetText(comandos_tabela::Alteracao("KV_IOR", Alteracao(pGravacao), Chave(pGravacao), kOrigens));
    pUp.DeleteSQL().SetText(pGravacao == TGravacao::Bonus ? std::string()
                                                          : comandos_tabela::Exclusao("KV_IOR", Chave(pGravacao)));
}

TDbQuery& Regravacao(TKORVELUpdateSQL& pUp, TUpdateKind pTipo, TDataSet& pItens, TDbConnection& pDb,
                     std::unique_ptr<TDbQuery>& pPropria) {
    // The update object's own statement, whose parameters are read once per session.
    TDbQuery* q = &pUp.GetQuery(pTipo);
    if (q->Connection() != &pDb) {
        pPropria = TFuncoesUniDAC::CriaQuery(&pDb);
        pPropria->SetAutoPrepare(true);
        pPropria->SQL().SetText(pUp.GetSQL(pTipo).Text());
        q = pPropria.get();
    }
    Liga(q->Params(), pItens, pDb);
    return *q;
}

} // namespace linha_item
