/*
 * Builds the Sintegra text file of one branch and period. Both public entry points choose the
 * steps to skip and end in Gera, which handles one file at a time: it empties the work tables,
 * refreshes derived data, lets MontaConsultas fill the tables and set the SQL of the record
 * queries, and lets EscreveArquivo run them into the file. MontaConsultas leaves its transaction
 * open because the queries read the rows it inserted; EscreveArquivo rolls it back afterwards. A
 * record that was skipped is passed from the one to the other as a query with empty SQL.
 */
#include "fiscal/paf/sintegra/KVUSintegra.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "shared/db/KVUSQLAD.h"

#include <vector>

namespace {

// Marks the file that covers all states. The state query in Gera selects the same text as a
// literal and KVUSintegra_consultas.cpp compares with "%%", so the spellings must stay equal.
const char* const kTodosEstados = "%%";

// The work tables of a connection, in the order they are emptied.
constexpr const char* kTabelasTrabalho[] = {"TW_VEN_FIS", "TW_IVE_FIS", "TW_COM_FIS",         "TW_ICO_FIS",
                                            "TW_FIS_75",  "TW_INV_FIS", "TW_INV_FIS_PRO_SUB", "TW_INV_FIS_ICO_SUB"};

// Rolls an open transaction back; a failure is added to the message being raised.
void Desfaz(TDbConnection& pConn, std::string& pMensagem) {
    // Desfaz runs while another error is being reported, so an EDbError raised by the rollback
    // itself must not escape and replace the first one.
    try {
        if (pConn.Connected() && pConn.InTransaction())
            pConn.Rollback();
    } catch (const EDbError& e) {
        // The text grows in place; callers that want the first error unchanged pass a throwaway
        // string.
        pMensagem += "\r\n" + e.Message();
    }
}

} // namespace

// The options are stored in public fields, so a caller can still alter them before generating.
// ExecucaoEmBackgroud becomes false here, against its default of true, which turns on messages and
// progress.
TSintegra::TSintegra(const std::string& pFilial, const std::string& pTiposParaValidacao, const std::string& pUsuario,
                     const std::string& pSenha, const std::string& pTipoBanco, const std::string& pDataBase,
                     const std::string& pServidor, TDateTime pDataIni, TDateTime pDataFim, const std::string& pPath,
                     bool pCheckInventario, bool pCheckVendas, bool pCheckFretes, bool pCheckCompras, bool pCb_54,
                     bool pCb_60i, bool pCb_60d, bool pCb_60r, bool pCb_61r, bool pRegistrosMultiplos, int pRgGerencial,
                     TDateTime pDataInventario, bool pCb_88STES_88STITNF)
    : Filial(pFilial), DataIni(pDataIni), DataFim(pDataFim), Path(pPath), TiposParaValidacao(pTiposParaValidacao),
      CheckVendas(pCheckVendas), CheckCompras(pCheckCompras), CheckFretes(pCheckFretes),
      CheckInventario(pCheckInventario), Cb_54(pCb_54), Cb_60i(pCb_60i), Cb_60d(pCb_60d), Cb_60r(pCb_60r),
      Cb_61r(pCb_61r), Cb_88STES_88STITNF(pCb_88STES_88STITNF), RegistrosMultiplos(pRegistrosMultiplos),
      RgGerencial(pRgGerencial), DataInventario(pDataInventario), ExecucaoEmBackgroud(false) {
    Conecta(pTipoBanco, pUsuario, pSenha, pDataBase, pServidor);
}

TSintegra::TSintegra(const std::string& pFilial, const std::string& pUsuario, const std::string& pSenha,
                     const std::string& pTipoBanco, const std::string& pDataBase, const std::string& pServidor,
                     TDateTime pDataIni, TDateTime pDataFim, const std::string& pPath)
    : Filial(pFilial), DataIni(pDataIni), DataFim(pDataFim), Path(pPath) {
    // With this flag Mensagem and Passo show nothing, and a file that fails is reported by the
    // exception of EscreveArquivo alone.
    ExecucaoEmBackgroud = true;
    RegistrosMultiplos = false;
    TiposParaValidacao.clear();
    CheckVendas = true;
    CheckCompras = CheckFretes = CheckInventario = false;
    Cb_54 = Cb_60i = Cb_60d = Cb_60r = Cb_61r = true;
    RgGerencial = 1;
    Cb_88STES_88STITNF = false;
    // Gives 31 December of the year that today minus 365 days falls in: a run in the middle of a
    // year takes the last day of the year before.
    DataInventario = EncodeDate(YearOf(IncDay(Date(), -365)), 12, 31);
    Conecta(pTipoBanco, pUsuario, pSenha, pDataBase, pServidor);
}

TSintegra::~TSintegra() = default;

// Creates the data module that owns the connection and the queries. The other methods use FDm
// without testing it, so each constructor has to end with this call.
void TSintegra::Conecta(const std::string& pTipoBanco, const std::string& pUsuario, const std::string& pSenha,
                        const std::string& pDataBase, const std::string& pServidor) {
    // The kind and the date format stay with this generator: nothing process-wide is changed.
    FDm = std::make_unique<TdmSintegra>();
    FDm->Conecta(pTipoBanco, pUsuario, pSenha, pDataBase, pServidor);
}

// Called once for each output file; EscreveArquivo owns the returned writer. A derived class can
// override it to send the lines elsewhere.
std::unique_ptr<TArquivoSintegra> TSintegra::CriaArquivo(const std::string& pNome) {
    return std::make_unique<TArquivoSintegra>(pNome);
}

void TSintegra::GeraSintegraVendasDoPeriodo() {
    calculado = false;
    calcula_custo_medio = false;
    // The assignment replaces the whole set, so exclusions a caller added beforehand are lost.
    // With both of the last two members present, MontaConsultas also skips InsereRestituicao.
    RegistrosExcluidos = {sfMontaQueryCompras,        sfMontaQueryItensCompra, sfInsertTwFis75Compra,
                          sfInsertTwFis75Restituicao, sfMontaQueryDin50c,      sfMontaQueryDin54c,
                          sfMontaQueryDin53c,         sfMontaQueryDin70c,      sfMontaQueryDin74Inventario,
                          sfMontaQueryDin88SP03,      sfMontaQueryDin88SP04,   sfMontaQueryDin88STES,
                          sfMontaQueryDin88STITNF};
    Gera();
}

void TSintegra::GeraSintegra() {
    calculado = false;
    calcula_custo_medio = false;
    // Needed when the object is used twice: exclusions left by GeraSintegraVendasDoPeriodo would
    // otherwise keep the purchase records out.
    RegistrosExcluidos.Clear();
    if (!Cb_88STES_88STITNF)
        RegistrosExcluidos = {sfInsertTwFis75Restituicao, sfMontaQueryDin88STES, sfMontaQueryDin88STITNF};
    Gera();
}

// The count advances in the background too; only the callback is held back, and it may also be
// unset.
void TSintegra::Passo() {
    ++FPasso;
    if (!ExecucaoEmBackgroud && Progressbar)
        Progressbar(FPasso, kPassos);
}

void TSintegra::Mensagem(const std::string& pTexto, int pIcone) const {
    if (ExecucaoEmBackgroud)
        return;
    int botao = idOK;
    AskMessageAnswerer({pTexto, "Sintegra", static_cast<TMsgIcon>(pIcone), mbOK}, botao);
}

void TSintegra::Executa(TDbQuery& pQuery) {
    pQuery.ExecSQL();
}

// The explicit mask makes the date independent of the session's date format. A time of day in
// pData is dropped.
std::string TSintegra::DataSQL(TDateTime pData) const {
    return "TO_DATE('" + FormatDateTime("dd/mm/yyyy", pData) + "', 'DD/MM/YYYY')";
}

// Half-open range: the end is compared as "less than the day after DataFim", so with DataFim on
// the 31st a sale at 23:59 that day is still inside. A plain <= would stop at midnight.
std::string TSintegra::PeriodoSQL(const std::string& pColuna) const {
    return pColuna + " >= " + DataSQL(DataIni) + " AND " + pColuna + " < " + DataSQL(DataFim) + " + 1";
}

// The complete file keeps Path as it is; a state file gets the state before the extension, so
// "out/sintegra.txt" with "PR" becomes "out/sintegra_PR.txt".
std::string TSintegra::NomeArquivo(const std::string& pEstado) const {
    const std::string caminho = Trim(Path);
    if (pEstado == kTodosEstados)
        return caminho;
    std::string pasta = ExtractFilePath(caminho);
    // An empty folder stays empty, so a bare file name remains relative. A delimiter added to
    // nothing would turn it into a path at the root.
    if (!pasta.empty())
        pasta = IncludeTrailingPathDelimiter(pasta);
    return pasta + ChangeFileExt(ExtractFileName(caminho), "") + "_" + pEstado + ExtractFileExt(caminho);
}

// Reads the branch's state, decides the list of files and produces them one after the other. An
// exception in any file ends the loop, so later states are not tried.
void TSintegra::Gera() {
    FPasso = 0;
    TDbQuery& fil = FDm->qrDinEstadoFilial;
    {
        TSqlAdd sql(&fil, false);
        sql.Add("SELECT UFLOJA, POREMP FROM TD_FIL WHERE CODFIL = :CODFIL");
        sql.SetParam("CODFIL", Filial);
    }
    fil.Open();
    // A branch that is not found leaves both fields empty, which leads to the single complete file
    // and to no MG records.
    FUfLoja = fil.IsEmpty() ? "" : Trim(fil.FieldByName("UFLOJA").AsString());
    FPorEmp = fil.IsEmpty() ? "" : Trim(fil.FieldByName("POREMP").AsString());
    fil.Close();

    std::vector<std::string> estados;
    // Separate state files exist only for a branch in SC with RegistrosMultiplos set; any other
    // case gives one file.
    if (FUfLoja != "SC" || !RegistrosMultiplos) {
        estados.push_back(kTodosEstados);
    } else {
        TDbQuery& q = FDm->qrDinEstados;
        {
            TSqlAdd sql(&q, false);
            sql.Add("SELECT UF FROM (");
            // The constant row keeps the complete file in the list even when no other state turns
            // up. UNION also drops a state found in both purchases and sales.
            sql.Add("SELECT '%%' AS UF FROM DUAL");
            sql.Add("UNION");
            sql.Add("SELECT COALESCE(COM.UFNOTA, EN.SIGEST) AS UF");
            sql.Add("  FROM TV_CMP COM");
            sql.Add("  JOIN KV_CLI CLI ON CLI.FILCLI = COM.FILFOR AND CLI.CODCLI = COM.CODFOR");
            // Null never equals null in SQL, so both sides fall back to '$$$' to let two missing
            // sub-series match.
            sql.Add("  JOIN KV_FIS FIS ON FIS.CODSER = COM.CODSER AND NVL(FIS.SUBSER, '$$$') = NVL(COM.SUBSER, '$$$')");
            sql.Add("                 AND FIS.ORIGEM IN ('C', 'F') AND FIS.EXPORT = 'T'");
            sql.Add("  LEFT JOIN KV_END EN ON EN.FILCLI = COM.FILFOR AND EN.CODCLI = COM.CODFOR");
            sql.Add(
                "                    AND EN.FILEND = NVL(COM.FILEND, COM.FILFOR) AND EN.NUMEND = NVL(COM.NUMEND, 1)");
            sql.Add(" WHERE COM.CODFIL = :CODFIL AND " + PeriodoSQL("COM.DATOPE"));
            sql.Add("   AND COALESCE(COM.UFNOTA, EN.SIGEST) <> 'SC' AND NVL(CLI.TIPPAR, ' ') <> 'T'");
            sql.Add("UNION");
            sql.Add("SELECT EN.SIGEST AS UF");
            sql.Add("  FROM KV_VEN VEN");
            sql.Add("  JOIN KV_END EN ON EN.FILCLI = VEN.FILCLI AND EN.CODCLI = VEN.CODCLI");
            sql.Add("                AND EN.FILEND = VEN.FILENT AND EN.NUMEND = VEN.ENDENT");
            sql.Add("  JOIN KV_FIS FIS ON FIS.CODSER = VEN.CODSER AND FIS.SUBSER = VEN.NUMECF");
            sql.Add("                 AND FIS.ORIGEM = 'V' AND FIS.EXPORT = 'T'");
            sql.Add(" WHERE VEN.CODFIL = :CODFIL AND " + PeriodoSQL("VEN.DATHOR") + " AND EN.SIGEST <> 'SC'");
            sql.Add(") ESTADOS WHERE UF IS NOT NULL");
            sql.SetParam("CODFIL", Filial);
        }
        // The states are copied into the vector and the query is closed before the loop, which
        // starts and ends transactions on the same connection.
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            estados.push_back(q.FieldByName("UF").AsString());
        q.Close();
    }

    std::string ultimo;
    for (const auto& estado : estados) {
        const std::string nome = NomeArquivo(estado);
        // This step, the average cost and the sale type commit transactions of their own. They
        // have to run before MontaConsultas opens the one that is rolled back, or their changes
        // would be undone with it.
        LimpaTabelasTrabalho();
        Passo();
        if (CheckInventario && !calculado && !calcula_custo_medio)
            CalculaCustoMedio();
        Passo();
        if (CheckVendas)
            AtualizaTipoVenda();
        Passo();
        MontaConsultas(estado);
        EscreveArquivo(nome, estado);
        Passo();
        ultimo = nome;
    }

    // Outside SC the list has a single entry, so ultimo is the name of the only file.
    if (FUfLoja != "SC")
        Mensagem("Arquivo \"" + ultimo + "\" gerado com sucesso.", miInformation);
    else
        Mensagem("Arquivos do Sintegra gerados com sucesso.", miInformation);
}

// Deletes only the rows of this database session, so other sessions using the same tables keep
// theirs. All tables are emptied in one transaction: a failure in any of them restores the lot and
// is raised again.
void TSintegra::LimpaTabelasTrabalho() {
    TDbQuery& q = FDm->oQuery;
    Conn().StartTransaction();
    try {
        for (const char* tabela : kTabelasTrabalho) {
            TSqlAdd sql(&q, false);
            sql.Add(std::string("DELETE FROM ") + tabela + " WHERE SESSION_ID = USERENV('SESSIONID')");
            Executa(q);
        }
        Conn().Commit();
    } catch (const Exception&) {
        std::string nada;
        Desfaz(Conn(), nada);
        throw;
    }
}

// Runs the database function for each stock row of the branch whose ATU_CM is not set, null
// counting as 'F'. With nothing pending it returns before the warning.
void TSintegra::CalculaCustoMedio() {
    TDbQuery& q = FDm->oQuery;
    {
        TSqlAdd sql(&q, false);
        sql.Add("SELECT COUNT(*) AS QTD FROM KV_SAL WHERE NVL(ATU_CM, 'F') = 'F' AND CODMUL = 0");
    }
    q.Open();
    const int pendentes = q.FieldByName("QTD").AsInteger();
    q.Close();
    if (pendentes <= 0)
        return;
    Mensagem("Existem " + std::to_string(pendentes) +
                 " produto(s) sem custo médio calculado, portanto, o processo\n\rpode levar algum tempo, pois será "
                 "efetuado cálculo para os mesmos.",
             miWarning);

    // A query object of its own, because q is reused inside the loop while this one keeps its
    // position in the list.
    TDbQuery saldos(&Conn());
    {
        TSqlAdd sql(&saldos, false);
        sql.Add("SELECT CODFIL, FILMAT, CODMAT, CODCOR, CODTAM FROM KV_SAL");
        sql.Add(" WHERE CODFIL = :CODFIL AND NVL(ATU_CM, 'F') = 'F' AND CODMUL = 0");
        sql.Add(" ORDER BY FILMAT, CODMAT, CODCOR, CODTAM");
        sql.SetParam("CODFIL", Filial);
    }
    saldos.Open();
    const bool oracle = TipoBanco() == 0;
    for (saldos.First(); !saldos.Eof(); saldos.Next()) {
        try {
            // One transaction for each row: what was calculated before a failure stays committed.
            Conn().StartTransaction();
            TSqlAdd sql(&q, false);
            if (oracle)
                sql.Add("SELECT CalculaCustoMedio(:CODFIL, :FILMAT, :CODMAT, :CODCOR, :CODTAM) AS R FROM DUAL");
            else
                sql.Add("SELECT CalculaCustoMedio(:CODFIL, :FILMAT, :CODMAT, :CODCOR, :CODTAM) AS R");
            for (const char* campo : {"CODFIL", "FILMAT", "CODMAT", "CODCOR", "CODTAM"})
                sql.SetParam(campo, saldos.FieldByName(campo).AsString());
            // Opening the query is what runs the function; the column R is not read.
            q.Open();
            q.Close();
            Conn().Commit();
        } catch (const Exception& e) {
            std::string mensagem = "Erro atualizando Custo Médio. Erro: " + e.Message();
            Desfaz(Conn(), mensagem);
            Mensagem(mensagem, miError);
            // The error is shown but not raised again. The remaining rows are left as they are and
            // the file is still generated.
            break;
        }
    }
}

// Fills TIPTRO just where it is null, so sales already classified are not touched and a second
// state file finds little left to do. It must be committed here because the build transaction is
// rolled back.
void TSintegra::AtualizaTipoVenda() {
    TDbQuery& q = FDm->qrUpdVen;
    {
        TSqlAdd sql(&q, false);
        sql.Add("UPDATE KV_VEN SET TIPTRO = TipoVenda(CODFIL, SEQUEN)");
        sql.Add(" WHERE CODFIL = :CODFIL AND " + PeriodoSQL("DATHOR") + " AND TIPTRO IS NULL");
        sql.SetParam("CODFIL", Filial);
    }
    Conn().StartTransaction();
    try {
        Executa(q);
        Conn().Commit();
    } catch (const Exception&) {
        std::string nada;
        Desfaz(Conn(), nada);
        throw;
    }
}

// Fills the work tables in order of dependence, then sets the SQL of the record queries without
// opening them. On return the transaction is still open; on failure it has been rolled back.
void TSintegra::MontaConsultas(const std::string& pEstado) {
    // Ends a transaction left over from earlier work, so that its rows cannot mix with this build.
    if (Conn().InTransaction())
        Conn().Rollback();
    for (TDbQuery* q : {&FDm->qrDinINI, &FDm->qrDin50C, &FDm->qrDin50V, &FDm->qrDin53C, &FDm->qrDin53V, &FDm->qrDin54C,
                        &FDm->qrDin54V, &FDm->qrDin60, &FDm->qrDin61V, &FDm->qrDin61RV, &FDm->qrDin70C, &FDm->qrDin74,
                        &FDm->qrDin75, &FDm->qrDin88SP02, &FDm->qrDin88SP03, &FDm->qrDin88SP04, &FDm->qrDin88STES,
                        &FDm->qrDin88STITNF, &FDm->qrDinFil}) {
        q->Close();
        // EscreveRegistros skips a query whose SQL is empty. Without this, a query built for the
        // complete file, such as record 60, would be written again into the next state file.
        q->SQL().Clear();
    }
    FSequenciaRownum = 0;
    const bool todos = pEstado == kTodosEstados;
    Conn().StartTransaction();
    try {
        if (CheckVendas && !Excluido(sfMontaQueryVenda))
            MontaQueryVenda(pEstado);
        Passo();
        // Must follow MontaQueryVenda: the items are chosen through the sales already in
        // TW_VEN_FIS. Purchases and their items depend on each other in the same way.
        if (CheckVendas && !Excluido(sfMontaQueryItensVenda))
            MontaQueryItensVenda();
        Passo();
        // Freight documents go to the same table as purchases, told apart by ORIGEM, so either
        // option calls for this fill.
        if ((CheckCompras || CheckFretes) && !Excluido(sfMontaQueryCompras))
            MontaQueryCompras(pEstado);
        Passo();
        if (CheckCompras && !Excluido(sfMontaQueryItensCompra))
            MontaQueryItensCompra();
        Passo();
        if (!Excluido(sfMontaQueryInventario))
            MontaQueryInventario();
        Passo();
        // Either 88 record is enough to need this step; it is skipped only when both are excluded.
        if (todos && !(Excluido(sfMontaQueryDin88STES) && Excluido(sfMontaQueryDin88STITNF)))
            InsereRestituicao();
        Passo();
        // Has to stay before the three fills below, which all add to TW_FIS_75.
        if (!Excluido(sfDeleteTwFis75)) {
            TSqlAdd sql(&FDm->oQuery, false);
            sql.Add("DELETE FROM TW_FIS_75 WHERE SESSION_ID = USERENV('SESSIONID')");
            Executa(FDm->oQuery);
        }
        Passo();
        if (CheckCompras && Cb_54 && !Excluido(sfInsertTwFis75Compra))
            InsereTwFis75Compra();
        Passo();
        if (CheckVendas && ItensDeVenda() && !Excluido(sfInsertTwFis75Venda))
            InsereTwFis75Venda();
        Passo();
        if (CheckInventario && todos && !Excluido(sfInsertTwFis75Inventario))
            InsereTwFis75Inventario();
        Passo();
        if (!Excluido(sfMontaQueryDinIni))
            MontaQueryDinIni();
        Passo();
        if (CheckVendas && !Excluido(sfMontaQueryExpFis) && todos)
            MontaQueryDin60();
        Passo();

        // Purchases are read from the branch and period, sales from this connection's copies.
        const std::string ordem50 = "DATAOK, SUBSTR(LINHA, 1, 2), SUBSTR(LINHA, 3, 14), SUBSTR(LINHA, 46, 6), "
                                    "SUBSTR(LINHA, 52, 4), SUBSTR(LINHA, 122, 4)";
        // SUBSTR counts from 1, so SUBSTR(LINHA, 31, 8) is characters 31 to 38. The positions
        // depend on the layout the views give LINHA, and a change there must be followed here.
        const std::string ordem53 = "SUBSTR(LINHA, 1, 2), SUBSTR(LINHA, 31, 8), SUBSTR(LINHA, 52, 4)";
        const std::string ordem54 =
            "DATAOK, SUBSTR(LINHA, 1, 2), SUBSTR(LINHA, 3, 14), SUBSTR(LINHA, 22, 6), SUBSTR(LINHA, 35, 3)";
        if (!Excluido(sfMontaQueryDin50c))
            MontaQueryView(FDm->qrDin50C, "TV_FIS_50C", true, ordem50);
        Passo();
        if (!Excluido(sfMontaQueryDin54c))
            MontaQueryView(FDm->qrDin54C, "TV_FIS_54C", true, ordem54);
        Passo();
        if (!Excluido(sfMontaQueryDin50v))
            MontaQueryView(FDm->qrDin50V, "TV_FIS_50V", false, ordem50);
        Passo();
        // Unlike 50C, 54C and 70C, this purchase query gets no branch and period condition of its
        // own.
        if (!Excluido(sfMontaQueryDin53c))
            MontaQueryView(FDm->qrDin53C, "TV_FIS_53C", false, ordem53);
        Passo();
        if (!Excluido(sfMontaQueryDin53v))
            MontaQueryView(FDm->qrDin53V, "TV_FIS_53V", false, ordem53);
        Passo();
        if (!Excluido(sfMontaQueryDin54v))
            MontaQueryView(FDm->qrDin54V, "TV_FIS_54V", false, ordem54);
        Passo();
        if (!Excluido(sfMontaQueryDin61v))
            MontaQueryView(FDm->qrDin61V, "TV_FIS_61V", false,
                           "DATAOK, SUBSTR(LINHA, 1, 2), SUBSTR(LINHA, 39, 2), SUBSTR(LINHA, 41, 3), "
                           "SUBSTR(LINHA, 44, 2), SUBSTR(LINHA, 122, 4)");
        Passo();
        if (CheckVendas && !Excluido(sfMontaQueryDin61rv))
            MontaQueryView(FDm->qrDin61RV, "TV_FIS_61RV", false,
                           "SUBSTR(LINHA, 1, 2), SUBSTR(LINHA, 4, 6), SUBSTR(LINHA, 10, 14)");
        Passo();
        if (!Excluido(sfMontaQueryDin70c))
            MontaQueryView(FDm->qrDin70C, "TV_FIS_70C", true, ordem53);
        Passo();
        // RgGerencial picks the view here and the kind of cost in InsereTwFis75Inventario; the two
        // choices belong together.
        if (CheckInventario && todos && !Excluido(sfMontaQueryDin74Inventario))
            MontaQueryView(FDm->qrDin74, RgGerencial != 0 ? "TV_FIS_74" : "TV_FIS_GER_74", false, "LINHA");
        Passo();
        // True when a source of product rows applies to this file. Otherwise record 75 keeps an
        // empty SQL and is not written.
        const bool itens75 = (CheckVendas && ItensDeVenda()) || (CheckCompras && Cb_54) || (todos && CheckInventario) ||
                             (todos && !(Excluido(sfMontaQueryDin88STES) && Excluido(sfMontaQueryDin88STITNF)));
        if (!Excluido(sfMontaQueryDin75) && itens75)
            MontaQueryView(FDm->qrDin75, "TV_FIS_75", false, "LINHA");
        Passo();
        // Records of the state MG that are prepared and not written.
        const bool mg = FUfLoja == "MG" && (FPorEmp == "P" || FPorEmp == "M");
        if (mg && !Excluido(sfMontaQueryDin88SP02))
            MontaQueryView(FDm->qrDin88SP02, "TV_88SP02", true, "LINHA");
        if (mg && !Excluido(sfMontaQueryDin88SP03))
            MontaQueryView(FDm->qrDin88SP03, "TV_88SP03", true, "LINHA");
        if (mg && !Excluido(sfMontaQueryDin88SP04))
            MontaQueryView(FDm->qrDin88SP04, "TV_88SP04", true, "LINHA");
        // These calls accompany no work; they bring the steps of one file to kPassos.
        Passo();
        Passo();
        Passo();
        if (todos && !Excluido(sfMontaQueryDin88STES))
            MontaQueryView(FDm->qrDin88STES, "TV_88STES", true, "LINHA");
        Passo();
        if (todos && !Excluido(sfMontaQueryDin88STITNF))
            MontaQueryView(FDm->qrDin88STITNF, "TV_88STITNF", true, "LINHA");
        Passo();
        if (!Excluido(sfMontaQuerydinFil)) {
            TSqlAdd sql(&FDm->qrDinFil, false);
            sql.Add("SELECT FIL.CGCFIL, CLI.INSEST FROM TD_FIL FIL");
            // The branch's own data sits in the customer whose code is a zero padded to six
            // characters. The left join still returns CGCFIL when that customer does not exist.
            sql.Add("  LEFT JOIN KV_CLI CLI ON CLI.FILCLI = FIL.CODFIL AND CLI.CODCLI = '     0'");
            sql.Add(" WHERE FIL.CODFIL = :CODFIL");
            sql.SetParam("CODFIL", Filial);
        }
    } catch (const std::exception& e) {
        // The error is raised again as Exception, with the text of a failed rollback added.
        // EscreveArquivo has not run yet, so no file was opened for this state.
        std::string mensagem = e.what();
        Desfaz(Conn(), mensagem);
        throw Exception(mensagem);
    }
}

// Writes one file from the prepared queries, then ends the build transaction whether or not that
// worked. A failure is kept as text until the clean-up is done and only then thrown.
void TSintegra::EscreveArquivo(const std::string& pNome, const std::string& pEstado) {
    auto arquivo = CriaArquivo(pNome);
    if (!ExecucaoEmBackgroud)
        arquivo->OnTipoSemContador = [this](const std::string& pTipo) {
            Mensagem("Registro do tipo " + pTipo + " sem totalizador no registro 90. Favor comunicar a software house.",
                     miWarning);
        };
    std::string falha;
    try {
        arquivo->Abre();
        EscreveRegistros(*arquivo, pEstado);
        std::string cgc, insest;
        TDbQuery& fil = FDm->qrDinFil;
        // If this step was excluded, or the branch has no row, the closing records get two empty
        // strings.
        if (!fil.SQL().Text().empty()) {
            fil.Open();
            if (!fil.IsEmpty()) {
                cgc = fil.FieldByName("CGCFIL").AsString();
                insest = fil.FieldByName("INSEST").AsString();
            }
            fil.Close();
        }
        // Goes last because these records total the lines written before them.
        arquivo->EscreveRegistros90(cgc, insest);
        arquivo->Fecha();
    } catch (const std::exception& e) {
        falha = "Atenção: arquivo \"" + pNome + "\" não foi gerado.\r\nErro: " + e.what();
        arquivo->Descarta();
    }
    // The build transaction ends here in every case: this file's work-table rows go with it.
    for (TDbQuery* q : {&FDm->qrDinINI, &FDm->qrDin50C, &FDm->qrDin50V, &FDm->qrDin53C, &FDm->qrDin53V, &FDm->qrDin54C,
                        &FDm->qrDin54V, &FDm->qrDin60, &FDm->qrDin61V, &FDm->qrDin61RV, &FDm->qrDin70C, &FDm->qrDin74,
                        &FDm->qrDin75, &FDm->qrDin88STES, &FDm->qrDin88STITNF, &FDm->qrDinFil})
        q->Close();
    if (falha.empty()) {
        // Rolled back on success as well: the inserted rows served only the queries just read.
        Conn().Rollback();
        return;
    }
    Desfaz(Conn(), falha);
    // Interactive callers have seen the message by now and get an EAbort; background callers get
    // an Exception, whose text is their only report.
    if (!ExecucaoEmBackgroud) {
        Mensagem(falha, miError);
        throw EAbort(falha);
    }
    throw Exception(falha);
}

// The order of the calls is the order of the records in the file. The conditions come on top of
// the empty-SQL test, so a record needs both its option and a prepared query.
void TSintegra::EscreveRegistros(TArquivoSintegra& pArquivo, const std::string& pEstado) {
    const bool todos = pEstado == kTodosEstados;
    const bool st = !Excluido(sfMontaQueryDin88STES) || !Excluido(sfMontaQueryDin88STITNF);
    auto escreve = [&](TDbQuery& q, bool condicao) {
        if (!condicao || q.SQL().Text().empty())
            return;
        q.Open();
        pArquivo.EscreveConsulta(q);
        q.Close();
    };
    escreve(FDm->qrDinINI, true);
    escreve(FDm->qrDin50C, CheckCompras);
    escreve(FDm->qrDin50V, CheckVendas);
    escreve(FDm->qrDin53C, CheckCompras);
    escreve(FDm->qrDin53V, CheckVendas);
    escreve(FDm->qrDin54C, CheckCompras && Cb_54);
    escreve(FDm->qrDin54V, CheckVendas && Cb_54);
    escreve(FDm->qrDin60, CheckVendas && todos);
    // The statement of record 60 uses this sequence for its line numbers, so it can go only after
    // that query has been read and closed.
    if (FSequenciaRownum != 0) {
        RemoveSequenciaRownum(TipoBanco(), FSequenciaRownum, Conn());
        FSequenciaRownum = 0;
    }
    escreve(FDm->qrDin61V, CheckVendas);
    escreve(FDm->qrDin61RV, CheckVendas && Cb_61r);
    escreve(FDm->qrDin70C, CheckFretes);
    escreve(FDm->qrDin74, CheckInventario && todos);
    escreve(FDm->qrDin75, todos && (CheckVendas || CheckCompras || CheckInventario || st));
    escreve(FDm->qrDin88STES, todos && !Excluido(sfMontaQueryDin88STES));
    escreve(FDm->qrDin88STITNF, todos && !Excluido(sfMontaQueryDin88STITNF));
}
