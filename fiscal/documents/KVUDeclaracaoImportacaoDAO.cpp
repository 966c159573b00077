/*
 * Reads and writes import declarations as a tree: the header in KV_OIP, its additions in KV_ADI
 * and their goods lines in KV_MER, with volumes left to the freight DAO given to SetFreteDAO.
 * Reading fills a record through a table of column readers, sets its key and hangs it in its
 * parent's list. Writing goes from parent to child, because a child without a number takes its
 * parent's, and a look-up by key chooses between update and insert. The write tables also produce
 * the SQL text, so their key columns must come first.
 */
#include "fiscal/documents/KVUDeclaracaoImportacaoDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/documents/KVUColunasSQL.h"
#include "fiscal/documents/KVUFreteDAO.h"
#include "fiscal/documents/KVUPontoDeSalvamento.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TrimView.h"
#include "shared/base/KVUKorvelException.h"

#include <array>
#include <functional>

namespace {

using V = TValorColuna;
// Asks for null when the value is zero. The four date columns of KV_OIP use it, so that an unset
// date is not stored as a real day.
constexpr TNuloColuna Zero = TNuloColuna::QuandoZero;

// The select lists, in the order the tables are read.
constexpr const char* kSelectDeclaracao =
    "SELECT codfil, sequen, docimp, tipdoc, datinc, atu_em, datope, locdes, uf_des, datdes, viatra, vlrafr, interm, "
    "filloi, seqloi, filtra, codtra, destra, vlradu, pesliq, pesbru, tipfre, flgemi, flgcad, dolseg, dolfre, dolfis, "
    "dolfor, da_tri, da_out ";
// Ends in a blank, like the other two lists, so that the FROM added next cannot run into the last
// column. The readers ask for fields by name, so a column that kLeituraAdicao reads must also be
// listed here.
constexpr const char* kSelectAdicao = "SELECT codfil, sequen, numite, seqite, vlrdes, numdra, codncm, vlrfre, vlrseg, "
                                      "filfor, codfor, desfor, filfab, codfab, desfab ";
// ProdutoLido needs filmat, codmat, codcor and codtam together, as it joins the four into one
// product key.
constexpr const char* kSelectMercadoria = "SELECT codfil, sequen, numite, seqmer, desmer, qtdmov, unidad, vlruni, "
                                          "filmat, codmat, codcor, codtam, qtdori, vlrant, pesliq ";

// One column (or group of columns) of a row read into a record.
template <class T> struct TLeituraColuna {
    // Says which columns the entry covers. The function in Le names its columns itself, so a
    // renamed column has to be changed there as well.
    const char* Colunas;
    // A plain function pointer: the lambdas in the tables may not capture anything and get all
    // they need from the record and the query.
    void (*Le)(T&, TDbQuery&);
};

template <class T, size_t N>
void LeColunas(T& pRegistro, TDbQuery& q, const std::array<TLeituraColuna<T>, N>& pTabela) {
    // The entries run in table order on the current row; the cursor is not moved, so the calling
    // loop has to advance it.
    for (const TLeituraColuna<T>& c : pTabela)
        c.Le(pRegistro, q);
}

// The text is returned as the field gives it, untrimmed. That matters where key parts are joined,
// since any padding blanks become part of the key.
std::string Texto(TDbQuery& q, const char* pColuna) {
    return q.FieldByName(pColuna).AsString();
}

// A partner under the two key columns, or null when they hold nothing but blanks.
std::unique_ptr<TParceiro> ParceiroLido(TDbQuery& q, const char* pFilial, const char* pCodigo) {
    // The two texts are joined without a separator: "01" and "25" give the key "0125".
    const std::string filial = Texto(q, pFilial), codigo = Texto(q, pCodigo);
    // One filled column is enough to make a partner; null is returned when both are blank. Trim
    // serves the test alone, and the key below keeps its blanks.
    if (Trim(filial + codigo).empty())
        return nullptr;
    auto p = std::make_unique<TParceiro>(filial + codigo);
    p->FilCli = filial;
    p->CodCli = codigo;
    return p;
}

using TDI = TDeclaracaoImportacao;
// KV_OIP, in the table's column order.
const auto kLeituraDeclaracao = std::to_array<TLeituraColuna<TDI>>({
    {"CODFIL", [](TDI& d, TDbQuery& q) { d.Codfil = Texto(q, "CODFIL"); }},
    {"SEQUEN", [](TDI& d, TDbQuery& q) { d.Sequen = Texto(q, "SEQUEN"); }},
    {"DOCIMP", [](TDI& d, TDbQuery& q) { d.Numero = Texto(q, "DOCIMP"); }},
    {"TIPDOC", [](TDI& d, TDbQuery& q) { d.Tipo = TEnum::TipoDIFromStr(Texto(q, "TIPDOC")); }},
    {"DATINC", [](TDI& d, TDbQuery& q) { d.DatInc = q.FieldByName("DATINC").AsDateTime(); }},
    {"ATU_EM", [](TDI& d, TDbQuery& q) { d.Atu_em = q.FieldByName("ATU_EM").AsDateTime(); }},
    {"DATOPE", [](TDI& d, TDbQuery& q) { d.DataOperacao = q.FieldByName("DATOPE").AsDateTime(); }},
    {"LOCDES", [](TDI& d, TDbQuery& q) { d.Desembaraco.SetLocal(Texto(q, "LOCDES")); }},
    {"UF_DES", [](TDI& d, TDbQuery& q) { d.Desembaraco.SetUF(Texto(q, "UF_DES")); }},
    {"DATDES", [](TDI& d, TDbQuery& q) { d.Desembaraco.SetData(q.FieldByName("DATDES").AsDateTime()); }},
    {"VIATRA",
     [](TDI& d, TDbQuery& q) { d.ViaTransporte = TEnum::ViaTransporteDIFromInt(q.FieldByName("VIATRA").AsInteger()); }},
    {"VLRAFR", [](TDI& d, TDbQuery& q) { d.ValorAFRMM = q.FieldByName("VLRAFR").AsCurrency(); }},
    {"INTERM",
     [](TDI& d, TDbQuery& q) { d.Intermediacao = TEnum::IntermediacaoDIFromInt(q.FieldByName("INTERM").AsInteger()); }},
    {"FILLOI", [](TDI& d, TDbQuery& q) { d.CodfilArquivo = Texto(q, "FILLOI"); }},
    {"SEQLOI", [](TDI& d, TDbQuery& q) { d.SequenArquivo = Texto(q, "SEQLOI"); }},
    {"FILTRA, CODTRA", [](TDI& d, TDbQuery& q) { d.Transportadora = ParceiroLido(q, "FILTRA", "CODTRA"); }},
    {"DESTRA", [](TDI& d, TDbQuery& q) { d.DescricaoTransportadora = Texto(q, "DESTRA"); }},
    // VLRADU is not read.
    {"PESLIQ", [](TDI& d, TDbQuery& q) { d.PesoLiquido = q.FieldByName("PESLIQ").AsCurrency(); }},
    {"PESBRU", [](TDI& d, TDbQuery& q) { d.PesoBruto = q.FieldByName("PESBRU").AsCurrency(); }},
    {"TIPFRE", [](TDI& d, TDbQuery& q) { d.ModalidadeFrete = TEnum::ModalidadeFreteFromStr(Texto(q, "TIPFRE")); }},
    {"FLGEMI", [](TDI& d, TDbQuery& q) { d.NotaEmitida = Texto(q, "FLGEMI") == "T"; }},
    {"FLGCAD", [](TDI& d, TDbQuery& q) { d.Cadastro = TEnum::CadastroDIFromStr(Texto(q, "FLGCAD")); }},
    {"DOLSEG", [](TDI& d, TDbQuery& q) { d.DolarSeguro = q.FieldByName("DOLSEG").AsCurrency(); }},
    {"DOLFRE", [](TDI& d, TDbQuery& q) { d.DolarFrete = q.FieldByName("DOLFRE").AsCurrency(); }},
    {"DOLFIS", [](TDI& d, TDbQuery& q) { d.DolarFiscal = q.FieldByName("DOLFIS").AsCurrency(); }},
    {"DOLFOR", [](TDI& d, TDbQuery& q) { d.DolarFornecedor = q.FieldByName("DOLFOR").AsCurrency(); }},
    {"DA_TRI", [](TDI& d, TDbQuery& q) { d.DespAduanTribBRL = q.FieldByName("DA_TRI").AsCurrency(); }},
    {"DA_OUT", [](TDI& d, TDbQuery& q) { d.OutDespAduanBRL = q.FieldByName("DA_OUT").AsCurrency(); }},
});

using TAdicao = TAdicaoDeclaracaoImportacao;
// KV_ADI, in the table's column order; ValorDesconto and CodigoFabricante are not read.
const auto kLeituraAdicao = std::to_array<TLeituraColuna<TAdicao>>({
    {"CODFIL", [](TAdicao& a, TDbQuery& q) { a.Codfil = Texto(q, "CODFIL"); }},
    {"SEQUEN", [](TAdicao& a, TDbQuery& q) { a.Sequen = Texto(q, "SEQUEN"); }},
    {"NUMITE", [](TAdicao& a, TDbQuery& q) { a.Numite = q.FieldByName("NUMITE").AsInteger(); }},
    {"SEQITE", [](TAdicao& a, TDbQuery& q) { a.Sequenciador = q.FieldByName("SEQITE").AsInteger(); }},
    // Only a surcharge is read back; a discount or nothing leaves it at 0.
    {"VLRDES",
     [](TAdicao& a, TDbQuery& q) {
         if (const Currency v = q.FieldByName("VLRDES").AsCurrency(); v > Currency())
             a.ValorAcrescimo = v;
     }},
    // Drawback acts have eleven digits: read as the 64-bit integer they are written as.
    {"NUMDRA", [](TAdicao& a, TDbQuery& q) { a.Drawback = q.FieldByName("NUMDRA").AsInt64(); }},
    {"CODNCM", [](TAdicao& a, TDbQuery& q) { a.CodigoNCM = Texto(q, "CODNCM"); }},
    {"VLRFRE", [](TAdicao& a, TDbQuery& q) { a.ValorFreteUSD = q.FieldByName("VLRFRE").AsCurrency(); }},
    {"VLRSEG", [](TAdicao& a, TDbQuery& q) { a.ValorSeguroUSD = q.FieldByName("VLRSEG").AsCurrency(); }},
    {"FILFOR, CODFOR", [](TAdicao& a, TDbQuery& q) { a.Fornecedor = ParceiroLido(q, "FILFOR", "CODFOR"); }},
    {"DESFOR", [](TAdicao& a, TDbQuery& q) { a.DescricaoFornecedor = Texto(q, "DESFOR"); }},
    {"FILFAB, CODFAB", [](TAdicao& a, TDbQuery& q) { a.Fabricante = ParceiroLido(q, "FILFAB", "CODFAB"); }},
    {"DESFAB", [](TAdicao& a, TDbQuery& q) { a.DescricaoFabricante = Texto(q, "DESFAB"); }},
});

// The grade cell of a goods line, or null when its four columns hold nothing but blanks.
std::unique_ptr<TProdutoServico> ProdutoLido(TDbQuery& q) {
    // An empty column adds no characters, but a stored 0 adds "0". This is why kColunasMercadoria
    // writes a null colour and size for a line without product: zeros there would make the line
    // come back with a product.
    const std::string chave = Texto(q, "FILMAT") + Texto(q, "CODMAT") + Texto(q, "CODCOR") + Texto(q, "CODTAM");
    if (Trim(chave).empty())
        return nullptr;
    auto p = std::make_unique<TProdutoServico>(Variant(chave));
    p->Filmat = Texto(q, "FILMAT");
    p->Codmat = Texto(q, "CODMAT");
    // Colour and size are read a second time as integers, since the key above needs their text and
    // the record their number.
    p->Codcor = q.FieldByName("CODCOR").AsInteger();
    p->Codtam = q.FieldByName("CODTAM").AsInteger();
    return p;
}

using TMercadoria = TMercadoriaDI;
// KV_MER, in the table's column order.
const auto kLeituraMercadoria = std::to_array<TLeituraColuna<TMercadoria>>({
    {"CODFIL", [](TMercadoria& m, TDbQuery& q) { m.Codfil = Texto(q, "CODFIL"); }},
    {"SEQUEN", [](TMercadoria& m, TDbQuery& q) { m.Sequen = Texto(q, "SEQUEN"); }},
    {"NUMITE", [](TMercadoria& m, TDbQuery& q) { m.Numite = q.FieldByName("NUMITE").AsInteger(); }},
    {"SEQMER", [](TMercadoria& m, TDbQuery& q) { m.NumeroSequencial = q.FieldByName("SEQMER").AsInteger(); }},
    {"DESMER", [](TMercadoria& m, TDbQuery& q) { m.Descricao = Texto(q, "DESMER"); }},
    {"QTDMOV", [](TMercadoria& m, TDbQuery& q) { m.QtdMovimentada = q.FieldByName("QTDMOV").AsCurrency(); }},
    {"UNIDAD", [](TMercadoria& m, TDbQuery& q) { m.DescUnidade = Texto(q, "UNIDAD"); }},
    {"VLRUNI", [](TMercadoria& m, TDbQuery& q) { m.VlrUnitarioUSD = q.FieldByName("VLRUNI").AsCurrency(); }},
    {"FILMAT, CODMAT, CODCOR, CODTAM", [](TMercadoria& m, TDbQuery& q) { m.Produto = ProdutoLido(q); }},
    {"QTDORI", [](TMercadoria& m, TDbQuery& q) { m.QtdOrigem = q.FieldByName("QTDORI").AsCurrency(); }},
    {"VLRANT", [](TMercadoria& m, TDbQuery& q) { m.ValorAntiDumpingBRL = q.FieldByName("VLRANT").AsCurrency(); }},
    {"PESLIQ", [](TMercadoria& m, TDbQuery& q) { m.PesoLiquido = q.FieldByName("PESLIQ").AsCurrency(); }},
});

// The records of the current row, under their keys.
std::unique_ptr<TDI> NovaDeclaracao(TDbQuery& q) {
    auto d = std::make_unique<TDI>();
    // The columns must be read before the key is set, because the key is made from the Codfil and
    // Sequen that this call fills in. The lists of additions and volumes are not touched here; the
    // load methods fill them.
    LeColunas(*d, q, kLeituraDeclaracao);
    d->Chave = TDeclaracaoImportacaoHelper::GetChave(d->Codfil, d->Sequen);
    return d;
}

std::unique_ptr<TAdicao> NovaAdicao(TDbQuery& q) {
    auto a = std::make_unique<TAdicao>();
    LeColunas(*a, q, kLeituraAdicao);
    // An addition is identified by the declaration's two key parts plus Numite, the same three
    // columns that kChaveAdicao counts.
    a->Chave = TAdicaoDeclaracaoImportacaoHelper::GetChave(a->Codfil, a->Sequen, a->Numite);
    return a;
}

// The helper takes the sequential number before the addition's number, as every reader of these lines calls it.
std::unique_ptr<TMercadoria> NovaMercadoria(TDbQuery& q) {
    auto m = std::make_unique<TMercadoria>();
    LeColunas(*m, q, kLeituraMercadoria);
    m->Chave = TMercadoriaDIHelper::GetChave(m->Codfil, m->Sequen, m->NumeroSequencial, m->Numite);
    return m;
}

// A missing partner is written as empty text in both key columns, which ParceiroLido turns back
// into null on reading.
std::string FilialParceiro(const TParceiro* p) {
    return p ? p->FilCli : std::string();
}

std::string CodigoParceiro(const TParceiro* p) {
    return p ? p->CodCli : std::string();
}

// KV_OIP in statement order; the key columns first.
const auto kColunasDeclaracao = std::to_array<TColunaSQL<TDI>>({
    {"codfil", [](const TDI& d) { return V(d.Codfil); }},
    {"sequen", [](const TDI& d) { return V(d.Sequen); }},
    {"docimp", [](const TDI& d) { return V(d.Numero); }},
    {"tipdoc", [](const TDI& d) { return V(TEnum::TipoDIToStr(d.Tipo)); }},
    {"datinc", [](const TDI& d) { return V(d.DatInc); }, Zero},
    {"atu_em", [](const TDI& d) { return V(d.Atu_em); }, Zero},
    {"datope", [](const TDI& d) { return V(d.DataOperacao); }, Zero},
    {"locdes", [](const TDI& d) { return V(d.Desembaraco.FLocal); }},
    {"uf_des", [](const TDI& d) { return V(d.Desembaraco.FUF); }},
    {"datdes", [](const TDI& d) { return V(d.Desembaraco.FData); }, Zero},
    {"viatra", [](const TDI& d) { return V(TEnum::ViaTransporteDIToInt(d.ViaTransporte)); }},
    {"vlrafr", [](const TDI& d) { return V(d.ValorAFRMM); }},
    {"interm", [](const TDI& d) { return V(TEnum::IntermediacaoDIToInt(d.Intermediacao)); }},
    {"filloi", [](const TDI& d) { return V(d.CodfilArquivo); }},
    {"seqloi", [](const TDI& d) { return V(d.SequenArquivo); }},
    {"filtra", [](const TDI& d) { return V(FilialParceiro(d.Transportadora.get())); }},
    {"codtra", [](const TDI& d) { return V(CodigoParceiro(d.Transportadora.get())); }},
    {"destra", [](const TDI& d) { return V(d.DescricaoTransportadora); }},
    {"vlradu", [](const TDI&) { return V(Currency()); }},
    {"pesliq", [](const TDI& d) { return V(d.PesoLiquido); }},
    {"pesbru", [](const TDI& d) { return V(d.PesoBruto); }},
    {"tipfre", [](const TDI& d) { return V(StrToInt(TEnum::ModalidadeFreteToStr(d.ModalidadeFrete))); }},
    {"flgemi", [](const TDI& d) { return V(d.NotaEmitida ? "T" : "F"); }},
    {"flgcad", [](const TDI& d) { return V(TEnum::CadastroDIToStr(d.Cadastro)); }},
    {"dolseg", [](const TDI& d) { return V(d.DolarSeguro); }},
    {"dolfre", [](const TDI& d) { return V(d.DolarFrete); }},
    {"dolfis", [](const TDI& d) { return V(d.DolarFiscal); }},
    {"dolfor", [](const TDI& d) { return V(d.DolarFornecedor); }},
    {"da_tri", [](const TDI& d) { return V(d.DespAduanTribBRL); }},
    {"da_out", [](const TDI& d) { return V(d.OutDespAduanBRL); }},
});
// Number of leading entries of kColunasDeclaracao that form the key: codfil and sequen. Atualiza
// splits the table at this point, so of the 30 columns 2 go to the WHERE and 28 to the SET. A new
// column belongs after the key.
constexpr size_t kChaveDeclaracao = 2;

// An addition as written: an insert stores the surcharge less the discount, an update 0.
struct TAdicaoGravada {
    // A reference and not a copy: the addition has to outlive this wrapper, which PersisteAdicao
    // creates just for the duration of one statement.
    const TAdicao& A;
    // Lets one column table serve both statements; vlrdes is the column whose value depends on it.
    bool Insercao;
};

const auto kColunasAdicao = std::to_array<TColunaSQL<TAdicaoGravada>>({
    {"codfil", [](const TAdicaoGravada& g) { return V(g.A.Codfil); }},
    {"sequen", [](const TAdicaoGravada& g) { return V(g.A.Sequen); }},
    {"numite", [](const TAdicaoGravada& g) { return V(g.A.Numite); }},
    {"seqite", [](const TAdicaoGravada& g) { return V(g.A.Sequenciador); }},
    {"vlrdes",
     [](const TAdicaoGravada& g) {
         // On insert a surcharge of 30.00 and a discount of 10.00 are stored as 20.00, and 5.00
         // with 8.00 as -3.00. Reading back turns the 20.00 into ValorAcrescimo, while the -3.00
         // leaves it untouched.
         return g.Insercao ? V(g.A.ValorAcrescimo - g.A.ValorDesconto.Valor()) : V(Currency());
     }},
    {"numdra", [](const TAdicaoGravada& g) { return V(static_cast<long long>(g.A.Drawback)); }},
    {"codncm", [](const TAdicaoGravada& g) { return V(g.A.CodigoNCM); }},
    {"vlrfre", [](const TAdicaoGravada& g) { return V(g.A.ValorFreteUSD); }},
    {"vlrseg", [](const TAdicaoGravada& g) { return V(g.A.ValorSeguroUSD); }},
    {"filfor", [](const TAdicaoGravada& g) { return V(FilialParceiro(g.A.Fornecedor.get())); }},
    {"codfor", [](const TAdicaoGravada& g) { return V(CodigoParceiro(g.A.Fornecedor.get())); }},
    {"desfor", [](const TAdicaoGravada& g) { return V(g.A.DescricaoFornecedor); }},
    {"filfab", [](const TAdicaoGravada& g) { return V(FilialParceiro(g.A.Fabricante.get())); }},
    {"codfab", [](const TAdicaoGravada& g) { return V(CodigoParceiro(g.A.Fabricante.get())); }},
    {"desfab", [](const TAdicaoGravada& g) { return V(g.A.DescricaoFabricante); }},
});
// codfil, sequen and numite; an update sets the other 12 of the 15 columns.
constexpr size_t kChaveAdicao = 3;

// KV_MER; a line without product writes NULL in the four product columns.
const auto kColunasMercadoria = std::to_array<TColunaSQL<TMercadoria>>({
    {"codfil", [](const TMercadoria& m) { return V(m.Codfil); }},
    {"sequen", [](const TMercadoria& m) { return V(m.Sequen); }},
    {"numite", [](const TMercadoria& m) { return V(m.Numite); }},
    {"seqmer", [](const TMercadoria& m) { return V(m.NumeroSequencial); }},
    {"desmer", [](const TMercadoria& m) { return V(m.Descricao); }},
    {"qtdmov", [](const TMercadoria& m) { return V(m.QtdMovimentada); }},
    {"unidad", [](const TMercadoria& m) { return V(m.DescUnidade); }},
    {"vlruni", [](const TMercadoria& m) { return V(m.VlrUnitarioUSD); }},
    {"filmat", [](const TMercadoria& m) { return V(m.Produto ? m.Produto->Filmat : std::string()); }},
    {"codmat", [](const TMercadoria& m) { return V(m.Produto ? m.Produto->Codmat : std::string()); }},
    {"codcor", [](const TMercadoria& m) { return m.Produto ? V(m.Produto->Codcor) : V::Nulo<int>(); }},
    {"codtam", [](const TMercadoria& m) { return m.Produto ? V(m.Produto->Codtam) : V::Nulo<int>(); }},
    {"qtdori", [](const TMercadoria& m) { return V(m.QtdOrigem); }},
    {"vlrant", [](const TMercadoria& m) { return V(m.ValorAntiDumpingBRL); }},
    {"pesliq", [](const TMercadoria& m) { return V(m.PesoLiquido); }},
});
// codfil, sequen, numite and seqmer; an update sets the other 11 of the 15 columns. Moving one of
// the four down the table would put it in the SET and another column in the WHERE.
constexpr size_t kChaveMercadoria = 4;

// "a = :p_a AND b = :p_b" of the key columns.
template <class C> std::string CondicaoChave(std::span<const TColunaSQL<C>> pChave) {
    // For the key of KV_OIP the result is "codfil = :p_codfil AND sequen = :p_sequen". The span
    // needs at least one column, since an empty one would leave the WHERE without a condition.
    std::string condicao;
    for (const TColunaSQL<C>& coluna : pChave) {
        if (!condicao.empty())
            condicao += " AND ";
        // The "p_" must match the prefix that Atualiza passes when it fills the key parameters;
        // otherwise the names in the text and the names being set differ.
        condicao += std::string(coluna.Nome) + " = :p_" + coluna.Nome;
    }
    return condicao;
}

// Builds the column list, the parameter list and the parameter values from one table, so the three
// agree in names and order. A new column needs a single new entry there. pTabela goes into the
// text as it stands, so it has to be a fixed table name.
template <class C, size_t N>
void Insere(TConexaoLojaneBancoDAO* pDB, const char* pTabela, const std::array<TColunaSQL<C>, N>& pColunas,
            const C& pContexto) {
    const std::span<const TColunaSQL<C>> colunas(pColunas);
    auto q = pDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add(std::string("INSERT INTO ") + pTabela + " (" + ListaColunas(colunas) + ")");
    sql.Add("VALUES (" + ListaColunas(colunas, ":") + ")");
    PreencheColunas(sql, colunas, pContexto);
    // Each row's statement goes through the savepoint helper by itself. Exceptions are not caught
    // here, so a failed row ends the whole save.
    ExecutaSobPontoDeSalvamento(pDB->Conn(), *q);
}

// Every column but the key, the row found by its key.
template <class C, size_t N>
void Atualiza(TConexaoLojaneBancoDAO* pDB, const char* pTabela, const std::array<TColunaSQL<C>, N>& pColunas,
              size_t pColunasChave, const C& pContexto) {
    // pColunasChave cuts the table in two and must lie between 1 and N - 1: with 0 there would be
    // no condition, with N nothing to set, and beyond N the span calls are undefined.
    const std::span<const TColunaSQL<C>> colunas(pColunas);
    auto q = pDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add(std::string("UPDATE ") + pTabela + " SET " + ListaAtribuicoes(colunas.subspan(pColunasChave)));
    sql.Add(" WHERE " + CondicaoChave(colunas.first(pColunasChave)));
    // The two parts are filled separately: the SET parameters bear the bare column names, the key
    // parameters the "p_" prefix. The number of changed rows is not looked at, so callers check
    // beforehand that the row exists.
    PreencheColunas(sql, colunas.subspan(pColunasChave), pContexto);
    PreencheColunas(sql, colunas.first(pColunasChave), pContexto, "p_");
    ExecutaSobPontoDeSalvamento(pDB->Conn(), *q);
}

// Runs a count whose select must name its result qtd. pParametros is called while the query is
// being built, after the text has been added, and sets the values for that text.
bool ContaUm(TConexaoLojaneBancoDAO* pDB, const std::string& pSql, const std::function<void(TSqlAdd&)>& pParametros) {
    auto q = AbreConsultaLojane(pDB, [&](TSqlAdd& sql) {
        sql.Add(pSql);
        pParametros(sql);
    });
    // The callers give the complete key, so the count is expected to be 0 or 1; any other number
    // gives false.
    return q->FieldByName("qtd").AsInteger() == 1;
}

} // namespace

TDeclaracaoImportacaoDAO::TDeclaracaoImportacaoDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

TDeclaracaoImportacaoDAO::~TDeclaracaoImportacaoDAO() = default;

// Throws while no freight DAO is set, which turns a forgotten set-up into a clear message instead
// of a null access. Loads and saves that leave volumes out do not get here.
TFreteDAO* TDeclaracaoImportacaoDAO::FreteDAO() const {
    if (!FFreteDAO)
        throw TKorvelException(
            "Propriedade FreteDAO não configurada para o objeto da classe TDeclaracaoImportacaoDAO.");
    return FFreteDAO.get();
}

// Takes ownership and destroys the DAO held before, so pointers obtained earlier from FreteDAO()
// become invalid. Passing null makes the getter throw again.
void TDeclaracaoImportacaoDAO::SetFreteDAO(std::unique_ptr<TFreteDAO> Value) {
    FFreteDAO = std::move(Value);
}

// Looked up through Controlador at each call, not kept in this object. PersisteDI uses it to
// number new declarations and volumes.
TLojaneUtilDAO* TDeclaracaoImportacaoDAO::Util() const {
    return GetLojaneUtilDAO(Controlador);
}

// Returns null when the key has no row. The goods lines come along with the additions, because
// carregaAdicoesDI loads both; with pLoadAdicoes false neither is read. Loading volumes requires a
// freight DAO.
std::unique_ptr<TDeclaracaoImportacao>
TDeclaracaoImportacaoDAO::carregaDeclaracaoImportacao(const std::string& pCodfil, const std::string& pSequen,
                                                      bool pLoadAdicoes, bool /*pLoadMercadorias*/, bool pLoadVolumes) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add(kSelectDeclaracao);
        sql.Add("FROM KV_OIP WHERE codfil = :codfil AND sequen = :sequen");
        sql.SetParam("codfil", pCodfil);
        sql.SetParam("sequen", pSequen);
    });
    if (q->IsEmpty())
        return nullptr;
    auto di = NovaDeclaracao(*q);
    // The header's values have been copied into the record, so the query can be released before
    // the child loads open their own on the same connection object.
    q.reset();
    if (pLoadAdicoes)
        di->AdicaoList = carregaAdicoesDI(di->Codfil, di->Sequen, di.get());
    if (pLoadVolumes)
        di->VolumeList = FreteDAO()->carregaVolumesDI(di->Codfil, di->Sequen);
    return di;
}

// Finds the declarations that share one file key, filloi and seqloi. Just the headers are filled,
// without additions or volumes. When none matches, the result is an empty list and not null.
std::unique_ptr<TKorvelList<TDeclaracaoImportacao>>
TDeclaracaoImportacaoDAO::carregaDeclaracoesArquivo(const std::string& pCodfilArquivo,
                                                    const std::string& pSequenArquivo) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add(kSelectDeclaracao);
        sql.Add("FROM KV_OIP WHERE filloi = :filloi AND seqloi = :seqloi");
        sql.Add("ORDER BY codfil, sequen");
        sql.SetParam("filloi", pCodfilArquivo);
        sql.SetParam("seqloi", pSequenArquivo);
    });
    auto lista = std::make_unique<TKorvelList<TDeclaracaoImportacao>>();
    for (; !q->Eof(); q->Next()) {
        lista->Add(NovaDeclaracao(*q));
    }
    return lista;
}

// Works in two passes: it first reads all the additions, then loads the goods of each. That is one
// query plus one per addition, so a declaration with 3 additions takes 4.
std::unique_ptr<TKorvelList<TAdicaoDeclaracaoImportacao>>
TDeclaracaoImportacaoDAO::carregaAdicoesDI(const std::string& pCodfilDI, const std::string& pSequenDI,
                                           TDeclaracaoImportacao* pDI) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add(kSelectAdicao);
        sql.Add("FROM KV_ADI WHERE codfil = :codfil AND sequen = :sequen");
        sql.Add("ORDER BY codfil, sequen, numite");
        sql.SetParam("codfil", pCodfilDI);
        sql.SetParam("sequen", pSequenDI);
    });
    auto lista = std::make_unique<TKorvelList<TAdicaoDeclaracaoImportacao>>();
    for (; !q->Eof(); q->Next()) {
        auto adicao = NovaAdicao(*q);
        // A plain back pointer to the parent, which must stay alive as long as the additions use
        // it. When the header load calls this, the parent also ends up holding the list.
        adicao->DeclaracaoImportacao = pDI;
        lista->Add(std::move(adicao));
    }
    // The first query is released before the goods are read, so no cursor stays open across the
    // inner queries.
    q.reset();
    // adicao.get() remains a valid parent pointer for the goods, because the list holds the same
    // object that was moved into it.
    for (const auto& adicao : *lista)
        adicao->MercadoriaList =
            carregaMercadoriasDaAdicao(adicao->Codfil, adicao->Sequen, adicao->Numite, adicao.get());
    return lista;
}

// Reads the goods of one addition in seqmer order and links each to pAdicaoDI. An addition without
// goods gets an empty list, which PersisteAdicao later walks without writing anything.
std::unique_ptr<TKorvelList<TMercadoriaDI>>
TDeclaracaoImportacaoDAO::carregaMercadoriasDaAdicao(const std::string& pCodfilAdicao, const std::string& pSequenAdicao,
                                                     int pNumiteAdicao, TAdicaoDeclaracaoImportacao* pAdicaoDI) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add(kSelectMercadoria);
        sql.Add("FROM KV_MER WHERE codfil = :codfil AND sequen = :sequen AND numite = :numite");
        sql.Add("ORDER BY codfil, sequen, numite, seqmer");
        sql.SetParam("codfil", pCodfilAdicao);
        sql.SetParam("sequen", pSequenAdicao);
        sql.SetParam("numite", pNumiteAdicao);
    });
    auto lista = std::make_unique<TKorvelList<TMercadoriaDI>>();
    for (; !q->Eof(); q->Next()) {
        auto mercadoria = NovaMercadoria(*q);
        mercadoria->AdicaoDI = pAdicaoDI;
        lista->Add(std::move(mercadoria));
    }
    return lista;
}

// Finds a single goods line by its full four-part key, or returns null. The line comes back on its
// own: AdicaoDI is not set here, unlike in carregaMercadoriasDaAdicao, so callers should not
// expect a parent.
std::unique_ptr<TMercadoriaDI> TDeclaracaoImportacaoDAO::carregaMercadorias(const std::string& pCodfilDI,
                                                                            const std::string& pSequenDI,
                                                                            int pNumiteAdicao, int pSequenMercadoria) {
    // Read for every item of a document: one kept query, prepared once per session.
    TDbQuery& q = ReabreConsultaLojane(FConsultaMercadoria, FDB, [&](TSqlAdd& sql) {
        sql.Add(kSelectMercadoria);
        sql.Add("FROM KV_MER WHERE codfil = :codfil AND sequen = :sequen AND numite = :numite AND seqmer = :seqmer");
        sql.SetParam("codfil", pCodfilDI);
        sql.SetParam("sequen", pSequenDI);
        sql.SetParam("numite", pNumiteAdicao);
        sql.SetParam("seqmer", pSequenMercadoria);
    });
    if (q.IsEmpty())
        return nullptr;
    // The record copies its values out of the kept query, so it is not disturbed when the next
    // call reopens that query with another key.
    return NovaMercadoria(q);
}

// Lets PersisteDI choose between update and insert.
bool TDeclaracaoImportacaoDAO::ExistePK(const std::string& pCodfil, const std::string& pSequen) {
    return ContaUm(FDB, "SELECT COUNT(*) AS qtd FROM KV_OIP WHERE codfil = :codfil AND sequen = :sequen",
                   [&](TSqlAdd& sql) {
                       sql.SetParam("codfil", pCodfil);
                       sql.SetParam("sequen", pSequen);
                   });
}

// Numite is part of the key, as additions of one declaration share codfil and sequen.
bool TDeclaracaoImportacaoDAO::ExistePKAdicao(const std::string& pCodfilAdicao, const std::string& pSequenAdicao,
                                              int pNumiteAdicao) {
    return ContaUm(
        FDB, "SELECT COUNT(*) AS qtd FROM KV_ADI WHERE codfil = :codfil AND sequen = :sequen AND numite = :numite",
        [&](TSqlAdd& sql) {
            sql.SetParam("codfil", pCodfilAdicao);
            sql.SetParam("sequen", pSequenAdicao);
            sql.SetParam("numite", pNumiteAdicao);
        });
}

// The parameters run addition number first, then line number, the reverse of the order used for
// the key in NovaMercadoria. Both are int, so the compiler would accept a swap.
bool TDeclaracaoImportacaoDAO::ExistePKMercadoria(const std::string& pCodfilMerc, const std::string& pSequenMerc,
                                                  int pNumiteMerc, int pNumeroSequencial) {
    return ContaUm(
        FDB,
        "SELECT COUNT(*) AS qtd FROM KV_MER WHERE codfil = :codfil AND sequen = :sequen AND numite = :numite "
        "AND seqmer = :seqmer",
        [&](TSqlAdd& sql) {
            sql.SetParam("codfil", pCodfilMerc);
            sql.SetParam("sequen", pSequenMerc);
            sql.SetParam("numite", pNumiteMerc);
            sql.SetParam("seqmer", pNumeroSequencial);
        });
}

// Saves the header, then the additions with their goods, then the volumes. pForcaInsert skips the
// look-ups and inserts every row, so it suits records known to be new. Nothing is deleted: a child
// taken out of its list keeps its row. A failure partway ends the save after earlier statements
// have already run, so undoing those is up to the caller.
void TDeclaracaoImportacaoDAO::PersisteDI(TDeclaracaoImportacao& pDI, bool pForcaInsert, bool pIgnoreAdicao,
                                          bool pIgnoreMercadoria, bool pIgnoreVolume) {
    // Step 1.
    if (!pForcaInsert && ExistePK(pDI.Codfil, pDI.Sequen)) {
        Atualiza(FDB, "KV_OIP", kColunasDeclaracao, kChaveDeclaracao, pDI);
    } else {
        // A new number is drawn for this Codfil when Sequen is blank, and it is written back into
        // pDI; a number that the caller has set is kept. This must come before the insert and
        // before the additions, which copy it.
        if (IsBlank(pDI.Sequen))
            pDI.Sequen = Util()->ProximoCodigo("KV_OIP", pDI.Codfil);
        Insere(FDB, "KV_OIP", kColunasDeclaracao, pDI);
    }
    // Step 2.
    if (pDI.AdicaoList && !pIgnoreAdicao)
        for (const auto& adicao : *pDI.AdicaoList) {
            // Just Sequen is handed down. Codfil and Numite are written as the addition holds
            // them, so the caller has to fill those.
            if (IsBlank(adicao->Sequen))
                adicao->Sequen = pDI.Sequen;
            PersisteAdicao(*adicao, pForcaInsert, pIgnoreMercadoria);
        }
    // Step 3.
    if (pDI.VolumeList && !pIgnoreVolume)
        for (const auto& volume : *pDI.VolumeList) {
            // A volume is numbered from its own table under its own CodFil, not from the
            // declaration. This comes before the look-up because the number is part of the key
            // being checked, and it stays in the volume object.
            if (IsBlank(volume->Sequen))
                volume->Sequen = Util()->ProximoCodigo("KV_VOT", volume->CodFil);
            // Reaching a volume needs the freight DAO. If it is not set, FreteDAO() throws here,
            // after the header and additions have been written.
            if (!pForcaInsert && FreteDAO()->ExistePKVolume(volume->CodFil, volume->Sequen))
                FreteDAO()->AtualizaVolume(*volume);
            else
                FreteDAO()->InsereVolume(*volume);
        }
}

// Writes one addition and then its goods lines. It expects Sequen to be filled already, as
// PersisteDI does, because the look-up, the row and the goods all rely on it.
void TDeclaracaoImportacaoDAO::PersisteAdicao(TAdicaoDeclaracaoImportacao& pAdicao, bool pForcaInsert,
                                              bool pIgnoreMercadoria) {
    // The flag in TAdicaoGravada has to agree with the statement chosen, since it decides what
    // goes into vlrdes.
    if (!pForcaInsert && ExistePKAdicao(pAdicao.Codfil, pAdicao.Sequen, pAdicao.Numite))
        Atualiza(FDB, "KV_ADI", kColunasAdicao, kChaveAdicao, TAdicaoGravada{pAdicao, false});
    else
        Insere(FDB, "KV_ADI", kColunasAdicao, TAdicaoGravada{pAdicao, true});
    // A null list means the goods were not loaded; it leaves the rows in KV_MER as they are, just
    // as pIgnoreMercadoria does.
    if (!pAdicao.MercadoriaList || pIgnoreMercadoria)
        return;
    for (const auto& mercadoria : *pAdicao.MercadoriaList) {
        // A goods line without a number joins the addition's declaration. Its Codfil, Numite and
        // NumeroSequencial are not filled in here and must be right already, since they complete
        // the key.
        if (IsBlank(mercadoria->Sequen))
            mercadoria->Sequen = pAdicao.Sequen;
        if (!pForcaInsert && ExistePKMercadoria(mercadoria->Codfil, mercadoria->Sequen, mercadoria->Numite,
                                                mercadoria->NumeroSequencial))
            Atualiza(FDB, "KV_MER", kColunasMercadoria, kChaveMercadoria, *mercadoria);
        else
            Insere(FDB, "KV_MER", kColunasMercadoria, *mercadoria);
    }
}
