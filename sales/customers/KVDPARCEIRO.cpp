/*
 * Turns a table of column lists into INSERT, UPDATE and DELETE statements for the customer
 * screen's cached datasets, and attaches the event handlers that fill, check, number and drop
 * their rows. The constructor needs its order: the update objects find their datasets by name,
 * then Liga points both at one connection, and the handlers come last. When a row is inserted, its
 * handler copies the customer's keys from the current Clientes row, from the limit row or from the
 * screen's header. After a post, blank or duplicate rows are taken out again, and accepted
 * contacts and references get the next number from counters loaded when their datasets open.
 */
#include "sales/customers/KVDPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"

#include <regex>

namespace {

// The update objects, in the order of the data module's table: dataset, update object, table, insert columns,
// update columns (null: the insert's), key of the update, key of the delete.
const std::vector<TAtualizacaoParceiro> kAtualizacoes = {
    {"Clientes", "UpdateCliente", "KV_CLI",
     "FILCLI, CODCLI, ATU_EM, NOMCLI, ULTNOM, NUMDOC, DOCCON, DATNAS, ESTCIV, HOMPGE, FLGTIP, INSEST, CODSEX, CATEG1, "
     "CATEG2, CATEG3, DATA01, DATA02, DATA03, DATOPE, IMPRIM, VALOR1, VALLIM, OBSERV, FILPLA, CODPLA, PORPAD, ULTCOM, "
     "SIGNAT, CONJUG, NASCON, SEXCON, FILVEN, CODVEN, CODEXT, FILVIN, CODVIN, TIPDOC, NOMIMG, ICM_CF, CALL_C, TIPCOB, "
     "OBSOUT, CODFID, CONBOL, DDTCON, TELCON, DDCCON, CELCON, E_MCON, NOMTRA, ID_ORG, ID_EST, ID_DAT, LIMPAR, EDICRE, "
     "GLOBAL, PP_FLG, PP_INI, PP_FIM, PP_FIL, PP_COD, CODINA, SIMPLE, NAOSPC, ATUCUS, FILCON, CODCON, CCCPRE, PEDELE, "
     "USAREF, REPASE, POREMP, TIPEMP, ESTRAN, FILGUI, CODGUI, NAODIV, CODCUS, ISENTO, PERVDD, CMSIND, SUFRAM, CODNAE, "
     "CODPAI, CODCRC, LIMCHE, ISECHE, ENTISE, DETTIP, E_MFIN, FILEND, NUMEND, DEPART, CLASS1, CLASS2, CLASS3, CLASS4, "
     "PARPED, PREENT, PRIPAR, PERIOD, DESCON, TIPDES, OBSFOR, FILFIA, CODFIA, MAXBON, CODFRE, CODFRE_ENC, COD_RNTC, "
     "REGESP, DENEGA",
     nullptr, "OLD_FILCLI, OLD_CODCLI", "OLD_FILCLI, OLD_CODCLI"},
    {"SPC", "updspc", "KV_SPC",
     "FILCLI, CODCLI, NACION, CIDNAS, NUMCOC, FIRCON, TELCON, ENDCO1, ENDCO2, CANMES, SALBAC, CARPRC, SERCAC, RGCONJ, "
     "FIRATU, NUMCOD, NUMTEL, NOMSUP, ENDERE, SALBAS, FIRANT, ATUMES, ANTMES, CARPRO, SERCAR, NOMLO1, ENDLO1, NOMLO2, "
     "ENDLO2, CON_TC, CONSPC, CON_LT, CON_LR, TIPRES, ALUFIN, MORMES, E_MAIL, NUMCEL, COMPLE, VLRRED, NUMDEP, TEM_TC, "
     "TEM_CC, CARLOJ, TEMAUT, ORIRED, CASMES, DDDCEL, CODOCU, CONOCU",
     nullptr, "OLD_FILCLI, OLD_CODCLI", "OLD_FILCLI, OLD_CODCLI"},
    // The address's branch CODFIL is the column FILEND.
    {"Enderecos", "upEnderecos", "KV_END",
     "FILCLI, CODCLI, FILEND=:CODFIL, NUMEND, ENDCOB, ENDCOR, NUMDOC, INSEST, ENDERE=TRIM(:ENDERE), COMPLE, CODCEP, "
     "CODDDD, NUMFON, NUMFAX, LOCTRA, REGIAO, CODLOG, FLGNAC, ESTRAN, CODCID, CONTAT, NUMERO, BAIRRO, NOMCID, SIGEST, "
     "DDDFAX, USA_NF, CODARC, TIPARC, TIPEND, INSMUN, SIGNAT, CODDDI, CODPAI, CODIBG",
     nullptr, "OLD_FILCLI, OLD_CODCLI, FILEND=OLD_CODFIL, OLD_NUMEND",
     "OLD_FILCLI, OLD_CODCLI, FILEND=OLD_CODFIL, OLD_NUMEND"},
    {"Parentes", "upparentes", "KV_CON",
     "DDDFAX, NUMFAX, FILCLI, CODCLI, NUMCON, CONTAT, DATNAS, SEXCON, CODREL, DDDCON, TELCON, CELCON, E_MAIL, DDDCEL, "
     "NUMEND, FILEND, NOMTRA, CODDDI, DOCCON, RETPRO",
     nullptr, "OLD_FILCLI, OLD_CODCLI, OLD_NUMCON", "OLD_FILCLI, OLD_CODCLI, OLD_NUMCON"},
    {"Veiculo", "upVeiculo", "KV_VEI",
     "FILCLI, CODCLI, PLACAS, CODTIP, CODCOR, MODVEI, MARVEI, ANOVEI, TRAFEG, NACION, FILCCC, SEQCCC, VLRCCC, VEIATI, "
     "CCCPRE, SIGEST",
     nullptr, "OLD_PLACAS", "OLD_PLACAS"},
    {"qrlim", "uplim", "KV_LIM",
     "FILCLI, CODCLI, TIPCCC, LIMCCC, VSALDO, FILPGT, CODPGT, FILCOB, ENDCOB, OBSERV, CODCOB, TIPCOB, CARENC, DESCON, "
     "DIAFIX, FATEND",
     nullptr, "OLD_FILCLI, OLD_CODCLI, OLD_TIPCCC", nullptr},
    {"qr_limxfil", "upLimXFil", "KV_LIMXFIL", "CODFIL, FILCLI, CODCLI, TIPCCC, CODCOB", nullptr,
     "OLD_CODFIL, OLD_SEQUEN", "OLD_CODFIL, OLD_SEQUEN"},
    {"qrdxc", "updxc", "KV_DXC", "CODFIL, SEQUEN, FILCLI, CODCLI, DIASEM, DIAMES, CODCCC, DIAVEN, DIAFIX", nullptr,
     "OLD_CODFIL, OLD_SEQUEN", "OLD_CODFIL, OLD_SEQUEN"},
    {"qrdoe", "updoe", "KV_DOE", "CODFIL, SEQUEN, FILCLI, CODCLI, CODCID, FILUSU, CODUSU, ATU_EM", nullptr,
     "OLD_CODFIL, OLD_SEQUEN", "OLD_CODFIL, OLD_SEQUEN"},
    {"qrdru", "updru", "KV_DRU", "CODFIL, SEQUEN, FILCLI, CODCLI, CODDRO, FILUSU, CODUSU, ATU_EM", nullptr,
     "OLD_CODFIL, OLD_SEQUEN", "OLD_CODFIL, OLD_SEQUEN"},
    {"qrBonus", "updBonus", "KV_BONXCLI",
     "FILCLI, CODCLI, FILVEN, CLASS1, CLASS2, CLASS3, CLASS4, QTDVEN, QTDBON, TIPPAR", nullptr,
     "OLD_FILCLI, OLD_CODCLI, OLD_SEQUEN", "OLD_FILCLI, OLD_CODCLI, OLD_SEQUEN"},
    {"qrDesCon", "upDesCon", "KV_DESXCLI",
     "FILCLI, CODCLI, FILVEN, CLASS1, CLASS2, CLASS3, CLASS4, FILMAT, CODMAT, CODCOR, CODTAM, FILPGT, CODPGT, ACORDO, "
     "TIPACO, DATVAL, VLRVEN",
     nullptr, "OLD_FILCLI, OLD_CODCLI, OLD_SEQUEN", "OLD_FILCLI, OLD_CODCLI, OLD_SEQUEN"},
    {"qrEndPref", "upEndPref", "KV_ENP", "CODFIL, SEQUEN, FILCLI, CODCLI, NUMEND, FILEND, FILPRE", nullptr,
     "OLD_CODFIL, OLD_SEQUEN", "OLD_CODFIL, OLD_SEQUEN"},
    {"qr_clixfil", "up_clixfil", "KV_CLIXFIL",
     "FILCLI, CODCLI, CODFIL, MEUCOD, ENDFTP, USUFTP, SENFTP, MASNOT, MASPED, MASRET", nullptr,
     "FILCLI, CODCLI, CODFIL", "OLD_FILCLI, OLD_CODCLI, OLD_CODFIL"},
    {"qr_cbp", "up_cbp", "KV_CBP",
     "CODFIL, FILCLI, CODCLI, FILEND, NUMEND, CODBCO, NUMAGE, CTACRR, DIGAGE, DIGA_C, DIGCRR, TIPCON, CONJUN",
     "CODFIL, FILCLI, CODCLI, FILEND, NUMEND, CODBCO, NUMAGE, CTACRR, DIGAGE, DIGA_C, DIGCRR, TIPCON, CONJUN",
     "CODFIL, SEQUEN", "OLD_CODFIL, OLD_SEQUEN"},
    {"qr_RFC", "up_RFC", "KV_RFC", "FILCLI, CODCLI, NUMRFC, NOMRFC, ENDERE, DDDFON, NUMFON, E_MAIL, OBSERV",
     "NOMRFC, ENDERE, DDDFON, NUMFON, E_MAIL, OBSERV", "FILCLI, CODCLI, NUMRFC", "OLD_FILCLI, OLD_CODCLI, OLD_NUMRFC"},
    {"Rel", "UpdateRel", "KV_REL", "FILPAR, CODPAR, TIPPAR", nullptr, "OLD_FILPAR, OLD_CODPAR, OLD_TIPPAR",
     "OLD_FILPAR, OLD_CODPAR, OLD_TIPPAR"},
    {"ClienteTP", "updClienteTP", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"EnderecoTP", "updTPend", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"qr_hre", "up_hre", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"EnderecoLim", "upEnderecoLim", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"qrDinVei", "updvei", "KV_VEI", nullptr, nullptr, nullptr, "OLD_PLACAS"},
};

// "COLUMN" or "COLUMN=expression" to (column, value): ":COLUMN" when no expression is given.
std::pair<std::string, std::string> Coluna(const std::string& pItem) {
    // Only the first "=" splits, and the text after it goes into the SQL as it stands:
    // "ENDERE=TRIM(:ENDERE)" gives ENDERE and TRIM(:ENDERE). Plain "NUMEND" gives NUMEND and
    // :NUMEND.
    const std::string item = Trim(pItem);
    const auto igual = item.find('=');
    if (igual == std::string::npos)
        return {item, ":" + item};
    return {item.substr(0, igual), item.substr(igual + 1)};
}

// A null list gives no columns, which is how a table entry leaves out a statement. The list is cut
// at each comma, so an expression after "=" must not contain one.
std::vector<std::pair<std::string, std::string>> Colunas(const char* pLista) {
    std::vector<std::pair<std::string, std::string>> r;
    if (!pLista)
        return r;
    for (const std::string& item : SplitString(pLista, ","))
        r.push_back(Coluna(item));
    return r;
}

// The condition of a key: "OLD_X" compares X with :OLD_X; "COL=OLD_X" compares COL with :OLD_X.
std::string Condicao(const char* pChave) {
    // For "OLD_FILCLI, FILEND=OLD_CODFIL, SEQUEN" the result is " WHERE FILCLI = :OLD_FILCLI AND
    // FILEND = :OLD_CODFIL AND SEQUEN = :SEQUEN". Coluna adds the colon only when there is no "=",
    // so the renamed form gets its colon here. An empty or null key gives no condition at all, so
    // the callers build the statement only when a key is present.
    std::string r;
    for (const auto& [coluna, valor] : Colunas(pChave)) {
        std::string nome = coluna, parametro = valor;
        if (valor == ":" + coluna && StartsStr("OLD_", coluna)) {
            nome = coluna.substr(4);
            parametro = ":" + coluna;
        } else if (valor != ":" + coluna)
            parametro = ":" + valor;
        r += (r.empty() ? " WHERE " : " AND ") + nome + " = " + parametro;
    }
    return r;
}

void MontaComandos(TKORVELUpdateSQL& pUp, const TAtualizacaoParceiro& a) {
    // Entries without a table keep empty statements, yet still get an update object and cached
    // updates in MontaAtualizacoes.
    if (!a.Tabela)
        return;
    // An entry may have a table and no insert list: qrDinVei only deletes from KV_VEI, by the old
    // plate.
    const auto insere = Colunas(a.Insere);
    if (!insere.empty()) {
        std::string nomes, valores;
        for (const auto& [c, v] : insere) {
            nomes += (nomes.empty() ? "" : ", ") + c;
            valores += (valores.empty() ? "" : ", ") + v;
        }
        pUp.InsertSQL().Add(std::string("INSERT INTO ") + a.Tabela + " (" + nomes + ")");
        pUp.InsertSQL().Add("VALUES (" + valores + ")");
    }
    if (a.ChaveAltera) {
        std::string sets;
        // With a null Altera the insert's columns are reused, key columns included, so an update
        // may change the key itself. This is why those keys compare with OLD_ values: the row has
        // to be found by the key it had when it was read.
        for (const auto& [c, v] : Colunas(a.Altera ? a.Altera : a.Insere))
            sets += (sets.empty() ? "" : ", ") + c + " = " + v;
        pUp.ModifySQL().Add(std::string("UPDATE ") + a.Tabela + " SET " + sets);
        pUp.ModifySQL().Add(Condicao(a.ChaveAltera));
        // the customer and its addresses are written only over the version that was read
        const std::string tabela = a.Tabela;
        // This line continues the WHERE of Condicao and must come after it. COALESCE is needed
        // because in SQL null = null is not true, so a row whose SIGNAT was never set would match
        // nothing. If SIGNAT was read as 4 and the row now holds 5, the update changes no row.
        if (tabela == "KV_CLI" || tabela == "KV_END")
            pUp.ModifySQL().Add(" AND COALESCE(SIGNAT, 0) = COALESCE(:OLD_SIGNAT, 0)");
    }
    if (a.ChaveApaga) {
        pUp.DeleteSQL().Add(std::string("DELETE FROM ") + a.Tabela);
        pUp.DeleteSQL().Add(Condicao(a.ChaveApaga));
    }
}

// A column the dataset does not have reads as empty text instead of raising an error. The
// blank-row tests and the key copies below rely on this, so a misspelt column name goes unnoticed
// here.
std::string Texto(TDataSet& q, const char* pCampo) {
    TField* f = q.FindField(pCampo);
    return f ? f->AsString() : std::string();
}

// Text made of blanks only counts as empty, while a numeric column holding 0 does not, because its
// text is "0".
bool Vazio(TDataSet& q, const char* pCampo) {
    return Trim(Texto(q, pCampo)).empty();
}

// Whether every field given is empty.
bool TodosVazios(TDataSet& q, std::initializer_list<const char*> pCampos) {
    for (const char* c : pCampos)
        if (!Vazio(q, c))
            return false;
    return true;
}

// A decimal number with "." between thousands, "," before the decimals and an optional exponent.
void MascaraDecimal(TField& f) {
    f.OnValidate = [](TField& c) {
        static const std::regex numero(R"(^[+-]?(\d{1,3}(\.\d{3})*|\d+)(,\d*)?([eE][+-]?\d+)?$)");
        const std::string t = c.AsString();
        // Two notations pass: "1.234,56" and "1234,5" by the first expression, "12.5" by the
        // second. "1.234" fits the first, with the point between thousands. "1.2345,6" fits
        // neither and is refused. Empty text is let through so that the field can be cleared.
        if (!t.empty() && !std::regex_match(t, numero) && !std::regex_match(t, std::regex(R"(^[+-]?\d+(\.\d+)?$)")))
            throw EDatabaseError("Valor inválido para o campo " + c.FieldName() + ".");
    };
}

void MascaraDigitos(TField& f) {
    f.OnValidate = [](TField& c) {
        // Empty text passes because the loop has nothing to look at. Any separator is refused, so
        // "12345-678" must arrive as "12345678".
        for (char ch : c.AsString())
            if (ch < '0' || ch > '9')
                throw EDatabaseError("Valor inválido para o campo " + c.FieldName() + ".");
    };
}

// Columns that the open query does not return are skipped, so the same list serves queries with
// different column sets.
void FormataValores(TDataSet& q, std::initializer_list<const char*> pCampos) {
    for (const char* c : pCampos)
        if (TField* f = q.FindField(c))
            DefineFormatoCampo(*f, 12, 2, false, 0);
}

} // namespace

// The table is a namespace-level vector filled while the program starts, so initialisers of
// globals in other source files must not call this. The reference stays valid until the program
// ends.
const std::vector<TAtualizacaoParceiro>& TabelaAtualizacoesParceiro() {
    return kAtualizacoes;
}

// A null connection means the shared one of dmGeral(). MontaAtualizacoes dereferences what
// DataSet() finds by name, so each dataset named in the table must already carry its Name when
// that step runs.
TdmParceiro::TdmParceiro(TDbConnection* pConexao) : FConexao(pConexao ? pConexao : &dmGeral().Db) {
    vtEnderecoPrincipal.Name = "vtEnderecoPrincipal";
    vtEnderecoPrincipal.AddField("FILCLI", ftString, 3);
    vtEnderecoPrincipal.AddField("CODCLI", ftString, 6);
    vtEnderecoPrincipal.AddField("CODFIL", ftString, 3);
    vtEnderecoPrincipal.AddField("NUMEND", ftInteger);
    vtEnderecoPrincipal.AddField("ENDCOMPLETO", ftString, 100);
    vtEnderecoPrincipal.AddField("CODENDERECO", ftString, 20);
    MontaConsultas();
    MontaAtualizacoes();
    Liga(*FConexao);
    LigaEventos();
}

TdmParceiro::~TdmParceiro() = default;

// Cached updates are switched on here for exactly the datasets named in the table, so a dataset
// becomes editable through this module by getting an entry there. FAtualizacoes owns the update
// objects. Two entries with the same Objeto would leave only the later one.
void TdmParceiro::MontaAtualizacoes() {
    for (const TAtualizacaoParceiro& a : kAtualizacoes) {
        auto up = std::make_unique<TKORVELUpdateSQL>(FConexao);
        MontaComandos(*up, a);
        TDbDataSet* q = DataSet(a.DataSet);
        q->SetCachedUpdates(true);
        up->SetDataSet(q);
        // every save runs these: each is prepared once per session
        for (TUpdateKind k : {ukModify, ukInsert, ukDelete})
            up->GetQuery(k).SetAutoPrepare(true);
        FAtualizacoes[a.Objeto] = std::move(up);
    }
    // read again by every save, for its checks and for the screen afterwards: planned once per session
    for (TDbDataSet* d : {&Clientes, &Enderecos, &Parentes, &BuscaEnd, &qr_IED, &qr_hre})
        d->SetAutoPrepare(true);
}

// The name must match the table's Objeto exactly, capitals included, and an unknown name raises an
// exception. DataSet() differs on both points: it ignores case and returns null.
TKORVELUpdateSQL& TdmParceiro::Atualizacao(const std::string& pNome) {
    const auto i = FAtualizacoes.find(pNome);
    if (i == FAtualizacoes.end())
        throw Exception("Objeto de atualização desconhecido: " + pNome);
    return *i->second;
}

// A null result has two causes: no dataset has that name, or the one found is not a TDbDataSet.
// The latter is the case for vtEnderecoPrincipal, which is in the list but has no query behind it.
TDbDataSet* TdmParceiro::DataSet(const std::string& pNome) {
    for (TDataSet* d : DataSets())
        if (SameText(d->Name, pNome))
            return dynamic_cast<TDbDataSet*>(d);
    return nullptr;
}

// Both DataSet() and Liga() work from this list. A dataset member added to the class must be added
// here too, or it cannot be found by name and keeps its old connection when the module is moved to
// another one.
std::vector<TDataSet*> TdmParceiro::DataSets() {
    return {&Clientes,      &SPC,
            &Enderecos,     &Parentes,
            &Veiculo,       &qrlim,
            &qr_limxfil,    &qrdxc,
            &qrdoe,         &qrdru,
            &qrBonus,       &qrDesCon,
            &qrEndPref,     &qr_clixfil,
            &qr_cbp,        &qr_RFC,
            &Rel,           &ClienteTP,
            &EnderecoTP,    &qr_hre,
            &EnderecoLim,   &qrDinVei,
            &Municipios,    &Planos,
            &qrPlanoVenda,  &qr_pgt,
            &TabParCli,     &Vendedor,
            &Cfg,           &Portador,
            &qrCOB,         &Categ1,
            &Categ2,        &Categ3,
            &Regiao,        &Usuario,
            &Parceiros,     &qrIndica,
            &qrFiador,      &qrdccc,
            &qrccc,         &qrfxc,
            &qrcid,         &qrdro,
            &Fidelizacao,   &qrClienteVendas,
            &qrSugestoes,   &Ocupacoes,
            &Permissao,     &qrAtuValor1,
            &Desativa,      &qr_Dev,
            &qrAR,          &Tipo_Endereco,
            &qr_VerCon,     &qr_DadosCon,
            &BuscaEnd,      &qr_IED,
            &qrEstrangeiro, &qr_end,
            &qrLEndPref,    &QryApagaLimite,
            &QrApagaItem,   &QrApagaItemChv,
            &qr_IBG,        &qrDin_Pontos,
            &qrDin_Funcoes, &vtEnderecoPrincipal};
}

// Datasets already on the given connection are left open and keep their rows. Those that move are
// closed first and are not reopened here, so the caller has to open them again. Plain TDataSet
// members are passed over by the cast.
void TdmParceiro::Liga(TDbConnection& pConexao) {
    FConexao = &pConexao;
    for (TDataSet* d : DataSets())
        if (auto* q = dynamic_cast<TDbDataSet*>(d); q && q->Connection() != &pConexao) {
            q->Close();
            q->SetConnection(&pConexao);
        }
    for (auto& [nome, up] : FAtualizacoes)
        up->SetConnection(&pConexao);
}

std::string TdmParceiro::FilialTela() const {
    return Tela.EditFilial ? Tela.EditFilial() : std::string();
}

std::string TdmParceiro::CodigoTela() const {
    // The typed code is trimmed before it is filled with blanks on the left to 6 positions, so
    // "42" becomes four blanks and "42". Skipping the trim would let typed blanks count as part of
    // the code.
    return PreencheEsquerda(Trim(Tela.EditCodigo ? Tela.EditCodigo() : std::string()), U' ', 6);
}

bool TdmParceiro::ChecaDuplicidade(TDataSet& pDataSet, const std::vector<std::string>& pChaves,
                                   const std::vector<std::string>& pObrigatorios, const std::string& pNome) {
    // 1. the filter of the key values; a value's apostrophes are doubled so that it stays one text
    std::string filtro;
    // This runs after the post, so refusing a row means undoing it in the cache with RevertRecord.
    // A key that is empty, or whose column is missing, ends the check before the rows are counted.
    // For the limits, TIPCCC 2 gives the filter TIPCCC = '2'.
    for (const std::string& chave : pChaves) {
        TField* f = pDataSet.FindField(chave);
        const std::string valor = f ? f->AsString() : std::string();
        if (valor.empty()) {
            pDataSet.RevertRecord();
            return false;
        }
        filtro +=
            (filtro.empty() ? "" : " and ") + chave + " = '" + StringReplace(valor, "'", "''", rfReplaceAll) + "'";
    }
    // 2. required columns
    for (const std::string& obrigatorio : pObrigatorios) {
        TField* f = pDataSet.FindField(obrigatorio);
        if (!f) {
            pDataSet.Delete();
            return false;
        }
        if (f->AsString().empty()) {
            pDataSet.RevertRecord();
            return false;
        }
    }
    // 3. count the rows of the same keys
    int iguais = 0;
    // The count moves the cursor through the dataset, so linked controls are held still and the
    // position is marked. Only rows loaded in this dataset are compared; the database is not
    // asked.
    pDataSet.DisableControls();
    const TBookmark marca = pDataSet.GetBookmark();
    try {
        const std::string anterior = pDataSet.Filter();
        const bool filtrado = pDataSet.Filtered();
        pDataSet.SetFilter("");
        pDataSet.SetFilter(filtro);
        pDataSet.SetFiltered(true);
        for (pDataSet.First(); !pDataSet.Eof(); pDataSet.Next())
            ++iguais;
        // The caller's filter comes back before the bookmark, so that the marked row is looked for
        // among the rows the caller sees. The cursor must end on the posted row, because
        // RevertRecord below acts on the current one.
        pDataSet.SetFiltered(false);
        pDataSet.SetFilter(anterior);
        pDataSet.SetFiltered(filtrado);
        if (pDataSet.BookmarkValid(marca))
            pDataSet.GotoBookmark(marca);
    } catch (...) {
        pDataSet.EnableControls();
        throw;
    }
    pDataSet.EnableControls();
    // 4. a duplicate goes
    if (iguais > 1) {
        ExibeMensagem(pNome + " já existe! Será apagado.", "Erro", TTipoMensagem::Erro);
        pDataSet.RevertRecord();
        return false;
    }
    return true;
}

void TdmParceiro::AbandonaEmailInvalido(TDataSet& pDataSet) {
    // an address of blanks only is left as it is
    const std::string email = Texto(pDataSet, "E_MAIL");
    // The only test is for an "@"; nothing else about the address is checked. The user has already
    // seen the message, so the empty EAbort just stops the insert or post that raised the event.
    if (!Trim(email).empty() && email.find('@') == std::string::npos) {
        ExibeMensagem("O endereço de e-mail digitado não é válido.", "Aviso", TTipoMensagem::Aviso);
        throw EAbort("");
    }
}

// The maximum is read from the database through a query of its own, so the dataset's cursor does
// not move. The table and column names become part of the SQL text and must be constants, as the
// callers pass them; the customer's keys go in as parameters.
int TdmParceiro::MaiorNumero(const char* pTabela, const char* pCampo, TDataSet& pDataSet) {
    TDbQuery q(FConexao);
    q.SQL().Add(std::string("SELECT MAX(") + pCampo + ") FROM " + pTabela +
                " WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
    q.ParamByName("FILCLI").SetAsString(Texto(pDataSet, "FILCLI"));
    q.ParamByName("CODCLI").SetAsString(Texto(pDataSet, "CODCLI"));
    q.Open();
    return q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
}

void TdmParceiro::NumeraNovo(TDataSet& pDataSet, const char* pCampo, int& pContador, bool& pNumerando,
                             const char* pChave, const std::string& pNome) {
    // Rows that already have a number leave here, so changing the name of a numbered contact does
    // not start the duplicate check again.
    if (pNumerando || !pDataSet.FieldByName(pCampo).IsNull())
        return;
    // The check comes before the counter moves, so a row that is reverted does not use up a
    // number.
    if (!ChecaDuplicidade(pDataSet, {pChave}, {}, pNome))
        return;
    // The Post below raises AfterPost again, which calls this method a second time; the flag makes
    // that inner call return at once. It must also be cleared on failure, or later rows would stay
    // without a number.
    pNumerando = true;
    try {
        pDataSet.Edit();
        // The counter is kept in memory because the new rows are still in the cache and MAX in the
        // database does not include them. With 7 as the highest stored number, two new contacts
        // get 8 and 9. If the Post fails, its number is skipped.
        pDataSet.FieldByName(pCampo).SetAsInteger(++pContador);
        pDataSet.Post();
    } catch (...) {
        pNumerando = false;
        throw;
    }
    pNumerando = false;
}

void TdmParceiro::LigaEventos() {
    // Formats and validators are attached each time the dataset opens, once its fields can be
    // looked up. The same pattern serves the other AfterOpen handlers.
    Clientes.AfterOpen = [](TDataSet& q) {
        FormataValores(q, {"VALOR1", "LIMPAR"});
        for (const char* c : {"VALOR1", "LIMPAR"})
            if (TField* f = q.FindField(c))
                MascaraDecimal(*f);
    };
    // Starting to edit a customer looks up that customer's rows in qrClienteVendas and sets the
    // screen's box by whether there are any. The query is closed first so that it runs again with
    // the new keys.
    Clientes.AfterEdit = [this](TDataSet& q) {
        qrClienteVendas.Close();
        qrClienteVendas.ParamByName("FILCLI").SetAsString(Texto(q, "FILCLI"));
        qrClienteVendas.ParamByName("CODCLI").SetAsString(Texto(q, "CODCLI"));
        qrClienteVendas.Open();
        if (Tela.MarcaCliente)
            Tela.MarcaCliente(!qrClienteVendas.IsEmpty());
    };
    // SPC is edited alongside the customer, so cancelling one also drops an edit still open on the
    // other. Without the state check, Cancel would be called on a dataset that is not being
    // edited.
    Clientes.AfterCancel = [this](TDataSet&) {
        if (IsEditing(SPC))
            SPC.Cancel();
    };
    SPC.AfterOpen = [](TDataSet& q) { FormataValores(q, {"SALBAS", "ALUFIN", "SALBAC"}); };
    Enderecos.AfterOpen = [](TDataSet& q) {
        for (const char* c : {"CODCEP", "CODLOG"})
            if (TField* f = q.FindField(c))
                MascaraDigitos(*f);
    };
    ClienteTP.AfterInsert = [this](TDataSet& q) {
        q.FieldByName("FILCLI").SetAsString(Texto(Clientes, "FILCLI"));
        q.FieldByName("CODCLI").SetAsString(Texto(Clientes, "CODCLI"));
    };
    // The keys come from the current address row, so Enderecos has to be on the right address
    // before a row is inserted here.
    EnderecoTP.AfterInsert = [this](TDataSet& q) {
        for (const char* c : {"FILCLI", "CODCLI", "CODFIL", "NUMEND"})
            q.FieldByName(c).SetValue(Enderecos.FieldByName(c).Value());
    };

    // Vehicles: defaults, and no blank row kept.
    auto veiculoVazio = [this](TDataSet& q) {
        // A new vehicle is never really empty, because AfterInsert fills it, so blank here means
        // nothing but those defaults. A row with TRAFEG "F", NACION "T", both codes 1 and no plate
        // is blank; adding just a model makes it count. A default changed in AfterInsert must be
        // changed here too.
        return Vazio(q, "PLACAS") && Texto(q, "FILCLI") == Texto(Clientes, "FILCLI") &&
               Texto(q, "CODCLI") == Texto(Clientes, "CODCLI") && Texto(q, "TRAFEG") == "F" &&
               Texto(q, "NACION") == "T" && q.FieldByName("CODTIP").AsInteger() == 1 &&
               q.FieldByName("CODCOR").AsInteger() == 1 && TodosVazios(q, {"MODVEI", "MARVEI", "ANOVEI"});
    };
    Veiculo.AfterInsert = [this](TDataSet& q) {
        q.FieldByName("FILCLI").SetAsString(Texto(Clientes, "FILCLI"));
        q.FieldByName("CODCLI").SetAsString(Texto(Clientes, "CODCLI"));
        q.FieldByName("TRAFEG").SetAsString("F");
        q.FieldByName("NACION").SetAsString("T");
        q.FieldByName("CODTIP").SetAsInteger(1);
        q.FieldByName("CODCOR").SetAsInteger(1);
    };
    // Moving to the last row first lets the test see the row a previous insert left behind. If
    // that one is still blank, the new insert is refused and the user stays on it.
    Veiculo.BeforeInsert = [veiculoVazio](TDataSet& q) {
        q.Last();
        if (!q.IsEmpty() && veiculoVazio(q))
            throw EAbort("");
    };
    // This Delete goes through BeforeDelete as well, so the screen is asked about an empty plate
    // and can stop the removal.
    Veiculo.AfterPost = [veiculoVazio](TDataSet& q) {
        if (veiculoVazio(q))
            q.Delete();
    };
    Veiculo.BeforeDelete = [this](TDataSet& q) {
        if (Tela.PodeExcluirPlaca && !Tela.PodeExcluirPlaca(Texto(q, "PLACAS")))
            throw EAbort("");
    };

    // Bonus rules and agreed discounts: no blank row kept.
    auto guardaVazia = [](TDataSet& q, std::function<bool(TDataSet&)> vazia) {
        // The test is copied into both handlers because they outlive this function's local
        // variables.
        q.BeforeInsert = [vazia](TDataSet& d) {
            d.Last();
            if (!d.IsEmpty() && vazia(d))
                throw EAbort("");
        };
        q.AfterPost = [vazia](TDataSet& d) {
            if (vazia(d))
                d.Delete();
        };
    };
    guardaVazia(qrBonus, [](TDataSet& d) {
        return TodosVazios(d, {"FILVEN", "CLASS1", "CLASS2", "CLASS3", "CLASS4", "QTDVEN", "QTDBON"});
    });
    // Only the listed columns decide. A row with just a payment plan in FILPGT and CODPGT, or just
    // a date in DATVAL, still counts as blank and is deleted after the post.
    guardaVazia(qrDesCon, [](TDataSet& d) {
        return TodosVazios(
            d, {"FILVEN", "REFPRO", "DESMAT", "CLASS1", "CLASS2", "CLASS3", "CLASS4", "VLRVEN", "ACORDO", "TIPACO"});
    });
    for (TDataSet* q : {&qrBonus, &qrDesCon})
        q->AfterInsert = [this](TDataSet& d) {
            d.FieldByName("FILCLI").SetAsString(Texto(Clientes, "FILCLI"));
            d.FieldByName("CODCLI").SetAsString(Texto(Clientes, "CODCLI"));
        };

    // Billing due dates, diseases and medicines.
    qrdxc.AfterInsert = [this](TDataSet& q) {
        q.FieldByName("FILCLI").SetAsString(FilialTela());
        q.FieldByName("CODCLI").SetAsString(CodigoTela());
        q.FieldByName("CODFIL").SetAsString(Sessao().FilialAtual);
        // The zeros matter to the check after the post, which reverts a row with an empty key: "0"
        // is a value and passes. CODCCC gets no default, so a row posted without it is taken back.
        q.FieldByName("DIAVEN").SetAsInteger(0);
        q.FieldByName("DIAMES").SetAsString("0");
        q.FieldByName("DIASEM").SetAsString("0");
    };
    qrdxc.AfterPost = [this](TDataSet& q) {
        ChecaDuplicidade(q, {"DIASEM", "DIAMES", "CODCCC"}, {}, "Data de vencimento de faturamento");
    };
    // The handler ignores the dataset that raised the event and writes to destino. That is a
    // member of this module, captured by reference, so it remains valid after this function
    // returns.
    auto saude = [this](TDataSet& destino) {
        return [this, &destino](TDataSet&) {
            destino.FieldByName("CODFIL").SetAsString(Sessao().FilialAtual);
            destino.FieldByName("FILCLI").SetAsString(FilialTela());
            destino.FieldByName("CODCLI").SetAsString(CodigoTela());
            destino.FieldByName("FILUSU").SetAsString(Sessao().UsuarioFilial);
            destino.FieldByName("CODUSU").SetAsString(Sessao().UsuarioCodigo);
        };
    };
    for (TDataSet* q : {&qrdoe, &qrcid, &qrdro})
        q->AfterInsert = saude(qrdoe);
    qrdru.AfterInsert = saude(qrdru);
    for (TDataSet* q : {&qrdoe, &qrcid, &qrdro})
        q->AfterPost = [this](TDataSet&) { ChecaDuplicidade(qrdoe, {"CODCID"}, {}, "Doenças Crônicas"); };
    qrdru.AfterPost = [this](TDataSet& q) { ChecaDuplicidade(q, {"CODDRO"}, {}, "Remédios em Uso"); };

    LigaEventosLimites();
    LigaEventosNumerados();
}

void TdmParceiro::LigaEventosLimites() {
    qrlim.AfterOpen = [](TDataSet& q) { FormataValores(q, {"LIMCCC", "VSALDO"}); };
    qrlim.AfterInsert = [this](TDataSet&) { DefinePadroesLimite(); };
    // LIMCCC is required but starts at 0 in DefinePadroesLimite, so an untouched limit of 0 passes
    // and only a cleared one is reverted.
    qrlim.AfterPost = [this](TDataSet& q) { ChecaDuplicidade(q, {"TIPCCC"}, {"LIMCCC"}, "Limite de c/c"); };
    // A limit can go only when qrccc finds no rows for the same customer and TIPCCC. This has to
    // run before the delete, while the row's values can still be read. The qrlim entry in the
    // update table has no delete key, so the key stored in LimitesExcluidos is what tells the
    // screen which row to remove.
    auto guardaLimite = [this](TDataSet& q) {
        qrccc.Close();
        qrccc.ParamByName("FILCLI").SetAsString(Texto(q, "FILCLI"));
        qrccc.ParamByName("CODCLI").SetAsString(Texto(q, "CODCLI"));
        qrccc.ParamByName("TIPCCC").SetAsInteger(q.FieldByName("TIPCCC").AsInteger());
        qrccc.Open();
        if (!qrccc.IsEmpty()) {
            ExibeMensagem("Não é possível apagar!", "Aviso", TTipoMensagem::Aviso);
            throw EAbort("");
        }
        qrccc.Close();
        LimitesExcluidos.push_back({Texto(q, "FILCLI"), Texto(q, "CODCLI"), q.FieldByName("TIPCCC").AsInteger()});
    };
    qrlim.BeforeDelete = guardaLimite;
    qrccc.BeforeDelete = [this, guardaLimite](TDataSet&) { guardaLimite(qrlim); };
    // The new row belongs to the current limit, so qrlim must be on that limit. CODFIL starts as
    // the customer's own FILCLI.
    qr_limxfil.AfterInsert = [this](TDataSet& q) {
        if (TField* f = q.FindField("FILIALCONSULTA"))
            f->SetAsString("--");
        q.FieldByName("CODFIL").SetAsString(Texto(qrlim, "FILCLI"));
        q.FieldByName("FILCLI").SetAsString(Texto(qrlim, "FILCLI"));
        q.FieldByName("CODCLI").SetAsString(Texto(qrlim, "CODCLI"));
        q.FieldByName("TIPCCC").SetValue(qrlim.FieldByName("TIPCCC").Value());
    };
    qr_limxfil.BeforeDelete = [this](TDataSet& q) {
        // "--" is the filler set on insert, not a branch, so the stored key then takes CODFIL.
        // With FILIALCONSULTA "--" and CODFIL "001", the key gets "001".
        std::string filial = Texto(q, "FILIALCONSULTA");
        if (filial.empty() || filial == "--")
            filial = Texto(q, "CODFIL");
        FiliaisLimiteExcluidas.push_back({filial, Texto(q, "SEQUEN")});
    };
}

// This runs from the AfterInsert of qrlim, so the row is already open for writing. The plan and
// address steps are skipped when their dataset is closed or empty, which leaves those columns
// unset.
void TdmParceiro::DefinePadroesLimite() {
    // 1. the customer of the screen's header, nothing used
    qrlim.FieldByName("FILCLI").SetAsString(FilialTela());
    qrlim.FieldByName("CODCLI").SetAsString(CodigoTela());
    qrlim.FieldByName("VSALDO").SetAsFloat(0);
    qrlim.FieldByName("LIMCCC").SetAsFloat(0);
    // 2. the first plan, its key columns following the nickname
    if (Planos.Active() && !Planos.IsEmpty()) {
        Planos.First();
        qrlim.FieldByName("APEPGT").SetValue(Planos.FieldByName("APEPGT").Value());
        // When the screen has set its close-up handler, copying the key columns is left to it. The
        // branch below does that copy when there is none, so FILPGT and CODPGT do not lag behind
        // the nickname.
        if (Tela.lcplanopadraoCloseUp)
            Tela.lcplanopadraoCloseUp(Planos, qrlim, true);
        else {
            qrlim.FieldByName("FILPGT").SetValue(Planos.FieldByName("FILPGT").Value());
            qrlim.FieldByName("CODPGT").SetValue(Planos.FieldByName("CODPGT").Value());
        }
    }
    // 3. the first address, as the billing address
    if (Enderecos.Active() && !Enderecos.IsEmpty()) {
        // This moves the shared Enderecos cursor, so after a limit is inserted the current address
        // is the first one. CODFIL of the address becomes FILCOB of the limit.
        Enderecos.First();
        qrlim.FieldByName("DESEND").SetValue(Enderecos.FieldByName("DESEND").Value());
        if (Tela.lcenderecoCloseUp)
            Tela.lcenderecoCloseUp(Enderecos, qrlim, true);
        else {
            qrlim.FieldByName("FILCOB").SetValue(Enderecos.FieldByName("CODFIL").Value());
            qrlim.FieldByName("ENDCOB").SetValue(Enderecos.FieldByName("NUMEND").Value());
        }
    }
    // 4.
    qrlim.FieldByName("FATEND").SetAsString("F");
}

void TdmParceiro::LigaEventosNumerados() {
    // An empty dataset starts the counter at 0, so the first contact gets number 1. Otherwise the
    // keys of the last row select the customer whose highest stored number is read.
    Parentes.AfterOpen = [this](TDataSet& q) {
        q.Last();
        FNumCon = q.IsEmpty() || q.FieldByName("NUMCON").IsNull() ? 0 : MaiorNumero("KV_CON", "NUMCON", q);
    };
    // The row being left is checked before a new one may begin: without a name it is cancelled and
    // the insert stops, and with an invalid e-mail the insert stops but the row stays for
    // correction.
    Parentes.BeforeInsert = [this](TDataSet& q) {
        if (q.IsEmpty())
            return;
        if (Vazio(q, "CONTAT")) {
            q.Cancel();
            throw EAbort("");
        }
        AbandonaEmailInvalido(q);
    };
    Parentes.AfterInsert = [this](TDataSet& q) {
        q.FieldByName("FILCLI").SetAsString(Texto(Clientes, "FILCLI"));
        q.FieldByName("CODCLI").SetAsString(Texto(Clientes, "CODCLI"));
        q.FieldByName("SEXCON").SetAsInteger(0);
        TField& retpro = q.FieldByName("RETPRO");
        // RETPRO may be read-only for the user, which would also block this default. The flag is
        // lifted for the one assignment and then put back as it was.
        const bool somenteLeitura = retpro.ReadOnly();
        retpro.SetReadOnly(false);
        retpro.SetAsString("F");
        retpro.SetReadOnly(somenteLeitura);
    };
    // NumeraNovo posts the row a second time to store its number, so these checks run again then.
    // They must go on accepting a row they have already accepted.
    Parentes.BeforePost = [this](TDataSet& q) {
        if (Vazio(q, "CONTAT")) {
            q.Cancel();
            throw EAbort("");
        }
        AbandonaEmailInvalido(q);
    };
    Parentes.AfterPost = [this](TDataSet& q) {
        // FLGTIP only chooses the word used in the duplicate message; numbering and checking are
        // the same for both.
        const std::string nome = Clientes.FieldByName("FLGTIP").AsInteger() != 0 ? "Contato" : "Parente";
        NumeraNovo(q, "NUMCON", FNumCon, FNumerandoContato, "CONTAT", nome);
    };

    qr_RFC.AfterOpen = [this](TDataSet& q) {
        q.Last();
        FNumRfc = q.IsEmpty() || q.FieldByName("NUMRFC").IsNull() ? 0 : MaiorNumero("KV_RFC", "NUMRFC", q);
    };
    qr_RFC.BeforeInsert = [this](TDataSet& q) {
        if (!q.IsEmpty())
            AbandonaEmailInvalido(q);
    };
    qr_RFC.AfterInsert = [this](TDataSet& q) {
        q.FieldByName("FILCLI").SetAsString(Texto(Clientes, "FILCLI"));
        q.FieldByName("CODCLI").SetAsString(Texto(Clientes, "CODCLI"));
    };
    // A missing name is not refused at this point, unlike for contacts. NumeraNovo deals with it
    // after the post: NOMRFC is its key, and an empty key reverts an unnumbered row.
    qr_RFC.BeforePost = [this](TDataSet& q) { AbandonaEmailInvalido(q); };
    // The references' duplicate message names them "Referência".
    qr_RFC.AfterPost = [this](TDataSet& q) {
        NumeraNovo(q, "NUMRFC", FNumRfc, FNumerandoReferencia, "NOMRFC", "Referência");
    };
}

// The name here must stay the same text as in dmParceiro(), which asks for the instance by it.
void RegistraModuloParceiro() {
    GaranteModulo<TModuloDados<TdmParceiro>>("TdmParceiro");
}

TdmParceiro& dmParceiro() {
    return ModuloDados<TdmParceiro>("TdmParceiro");
}
