/*
 * Exercises the DAOs of two kinds of stored fiscal file, the Z reduction files and the stock
 * files, against a migrated test store. Files are inserted first and marked as sent by a later
 * update, then read back by natural key, as pending lists or as the last one sent or stored. Both
 * DAOs share the fixture's transaction. The pending lists also depend on a start date in the
 * middleware's global settings, which the fixture replaces for the test and puts back afterwards.
 */
#include "fiscal/middleware/KVUFiscoGuardaHelper.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "fiscal/middleware/tests/LojaTeste.h"

#include <functional>
#include <vector>

namespace {

using P = TEnumCodigoProcessamentoBlocoX;
using O = TEnumCodigoOperacaoBlocoX;
constexpr auto kInserir = TEnumTipoOperacaoDAO::todInsert;
constexpr auto kAtualizar = TEnumTipoOperacaoDAO::todUpdate;
constexpr auto kExcluir = TEnumTipoOperacaoDAO::todDelete;

class FiscoDAO : public LojaMigrada {
protected:
    // The base goes first because the DAOs are built on its transaction. The start date of 2020
    // lies before the inclusion date of what the tests store, so a file is left out by date just
    // where a test arranges it.
    void SetUp() override {
        LojaMigrada::SetUp();
        rz = TFabricaMiddlewareDAO::GetFiscoReducaoZDAO(Transacao());
        est = TFabricaMiddlewareDAO::GetFiscoEstoqueDAO(Transacao());
        DataInicio(EncodeDate(2020, 1, 1));
    }
    // The settings are global to the process, so the host's go back before another test runs.
    void TearDown() override { GetMiddleware().SetIni(std::move(iniAnterior)); }

    // The Bloco X start date of the middleware settings; the test's settings replace the host's.
    void DataInicio(TDateTime pData) {
        auto ini = std::make_unique<TIniMiddleware>();
        ini->BlocoX_DataInicio = pData;
        auto anterior = GetMiddleware().SetIni(std::move(ini));
        // Just the first call gets the host's settings back from SetIni. Later calls get the
        // test's own earlier settings, which must not overwrite the saved ones and are simply
        // dropped.
        if (!iniGuardado) {
            iniAnterior = std::move(anterior);
            iniGuardado = true;
        }
    }

    // Builds a file in memory without storing it. The day is crz % 28 + 1, which stays within 1 to
    // 28 and so is a valid March date for any non-negative crz: 15 gives 16 March, 900 gives 5
    // March.
    static std::unique_ptr<TFiscoReducaoZGuarda> RZ(const char* filial, const char* ecf, int crz, int cro) {
        auto f = TFiscoReducaoZGuardaHelper::CriaFiscoReducaoZGuarda(filial, ecf, crz, cro);
        f->DataMovimentoReducaoZ = EncodeDate(2024, 3, crz % 28 + 1);
        f->XMLArquivo = "<ReducaoZ/>";
        return f;
    }
    // Stored, then sent with the processing code (none: never sent).
    void GravaRZ(const char* filial, const char* ecf, int crz, int cro, int codigo = -2) {
        // Sending is a second write, as an update over the inserted row. The default -2 can stand
        // for "never sent" because -1 is already what an undefined code is stored as. A failed
        // ASSERT here leaves just this helper, and the calling test goes on.
        auto f = RZ(filial, ecf, crz, cro);
        ASSERT_EQ(rz->GravaFiscoReducaoZ(f.get(), kInserir).Tipo, tfOk);
        if (codigo == -2)
            return;
        f->DataEnvio = EncodeDateTime(2024, 4, 1, 10, 0, 0, 0);
        f->Recibo()->CodigoProcessamento = TEnum::CodigoProcessamentoBlocoXFromInt(codigo);
        ASSERT_EQ(rz->GravaFiscoReducaoZ(f.get(), kAtualizar).Tipo, tfOk);
    }
    // Same two steps as GravaRZ, with branch and date as the key.
    void GravaEstoque(const char* filial, TDateTime data, int codigo = -2) {
        auto f = TFiscoEstoqueGuardaHelper::CriaFiscoEstoqueGuarda(filial, data);
        ASSERT_EQ(est->GravaFiscoEstoque(f.get(), kInserir).Tipo, tfOk);
        if (codigo == -2)
            return;
        f->DataEnvio = EncodeDateTime(2024, 4, 1, 10, 0, 0, 0);
        f->Recibo()->CodigoProcessamento = TEnum::CodigoProcessamentoBlocoXFromInt(codigo);
        ASSERT_EQ(est->GravaFiscoEstoque(f.get(), kAtualizar).Tipo, tfOk);
    }

    // Keeps the order of the list, so comparing the result checks the sorting as well as which
    // files are there. A key is branch, printer, CRZ in six digits and CRO in six digits.
    static std::vector<std::string> Chaves(const TListaFiscoReducaoZGuarda& l) {
        std::vector<std::string> k;
        for (const auto& f : l)
            k.push_back(f->Chave);
        return k;
    }
    // Here the key is the branch followed by the date as DDMMYYYY, as in "00131012024".
    static std::vector<std::string> Chaves(const TListaFiscoEstoqueGuarda& l) {
        std::vector<std::string> k;
        for (const auto& f : l)
            k.push_back(f->Chave);
        return k;
    }

    std::unique_ptr<TFiscoReducaoZDAO> rz;
    std::unique_ptr<TFiscoEstoqueDAO> est;
    std::unique_ptr<TIniMiddleware> iniAnterior;
    // Needed beside iniAnterior, since a null pointer there may also mean that no settings were in
    // place.
    bool iniGuardado = false;
};

// The utility DAO comes from the factory and is not shared between DAOs. One built directly has
// none, a case the next test uses for inserting.
TEST_F(FiscoDAO, FactoryGivesEachDaoItsOwnUtilityDaoOnTheSameTransaction) {
    auto outro = TFabricaMiddlewareDAO::GetFiscoReducaoZDAO(Transacao());
    ASSERT_NE(rz->UtilDAO(), nullptr);
    ASSERT_NE(est->UtilDAO(), nullptr);
    EXPECT_NE(rz->UtilDAO(), outro->UtilDAO());
    EXPECT_EQ(rz->UtilDAO()->Transacao, Transacao());
    EXPECT_EQ(est->Transacao, Transacao());
    EXPECT_EQ(TFiscoReducaoZDAO(Transacao()).UtilDAO(), nullptr);
}

TEST_F(FiscoDAO, InsertLoadUpdateAndDeleteByTheNaturalKey) {
    auto f = RZ("001", "002", 15, 3);
    // The helper creates a receipt along with the file, so it has to be taken away to reach the
    // case without one.
    f->SetRecibo(nullptr);
    TRetorno r = rz->GravaFiscoReducaoZ(f.get(), kInserir);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    EXPECT_EQ(r.Mensagem, "");
    EXPECT_GT(f->Id, 0);
    // Without a receipt its columns stay NULL.
    EXPECT_EQ(Texto("SELECT COALESCE(fisred_recibo, fisred_msgret, fisred_xmlret, fisred_msgprc, fisred_msgope,"
                    " fisred_codprc::text, fisred_codope::text, fisred_datenv::text, 'nulas') FROM fiscoreducaoz"),
              "nulas");
    EXPECT_TRUE(rz->ExisteFiscoReducaoZ(f.get()));
    EXPECT_FALSE(rz->ExisteFiscoReducaoZ(nullptr));

    auto lido = rz->LoadFiscoReducaoZ("001", "002", 15, 3);
    ASSERT_NE(lido, nullptr);
    EXPECT_EQ(lido->Chave, "001002000015000003");
    EXPECT_EQ(lido->Id, f->Id);
    // CRZ 15 gives day 15 % 28 + 1 = 16.
    EXPECT_EQ(lido->DataMovimentoReducaoZ.Val, EncodeDate(2024, 3, 16).Val);
    EXPECT_EQ(lido->XMLArquivo, "<ReducaoZ/>");
    // A date that is NULL in the row reads as 0, which is how a file never sent is recognised in
    // memory.
    EXPECT_EQ(lido->DataEnvio.Val, 0);
    EXPECT_GT(lido->DataInclusao.Val, 0);
    // NULL codes read as 0.
    EXPECT_EQ(lido->Recibo()->CodigoProcessamento, P::TEnumCodigoProcessamentoBlocoX_Aguardando);
    EXPECT_EQ(lido->Recibo()->CodigoOperacao, O::TEnumCodigoOperacaoBlocoX_Ok);
    // The branch is compared as text and not padded: "1" does not find "001".
    EXPECT_EQ(rz->LoadFiscoReducaoZ("1", "002", 15, 3), nullptr);

    // An existing key is not inserted again and nothing changes.
    auto copia = RZ("001", "002", 15, 3);
    // Different content under the same key makes an unwanted overwrite visible in the next query.
    copia->XMLArquivo = "<Outro/>";
    EXPECT_EQ(rz->GravaFiscoReducaoZ(copia.get(), kInserir).Tipo, tfJaExiste);
    EXPECT_EQ(Texto("SELECT COUNT(*) || fisred_conteudo FROM fiscoreducaoz GROUP BY fisred_conteudo"), "1<ReducaoZ/>");

    // The sending's receipt, sent date and error are written with the store's clock.
    TReciboBlocoX& recibo = *lido->Recibo();
    // recibo refers to the receipt inside lido, so these changes are what the update below writes.
    recibo.Numero = "R-15";
    recibo.Mensagem = "Arquivo recebido";
    recibo.XML = "<Resposta/>";
    // 7 is not a known code. The conversion turns it into the undefined value, which is stored as
    // -1 and read back as undefined.
    recibo.CodigoProcessamento = TEnum::CodigoProcessamentoBlocoXFromInt(7);
    recibo.MensagemProcessamento = "?";
    recibo.CodigoOperacao = O::TEnumCodigoOperacaoBlocoX_ErroInesperado;
    recibo.MensagemOperacao = "Ocorreu um erro inesperado";
    lido->DataEnvio = EncodeDateTime(2024, 3, 17, 9, 15, 0, 0);
    lido->MensagemErro = "Recusado";
    ASSERT_EQ(rz->GravaFiscoReducaoZ(lido.get(), kAtualizar).Tipo, tfOk);
    EXPECT_GT(lido->DataAtualizacao.Val, 0);
    // Joining with || gives NULL as soon as one column is NULL, so the match also shows that every
    // column named here was filled.
    EXPECT_EQ(Texto("SELECT fisred_recibo || '|' || fisred_msgret || '|' || fisred_xmlret || '|' || fisred_codprc ||"
                    " '|' || fisred_msgprc || '|' || fisred_codope || '|' || fisred_msgope || '|' || fisred_erro ||"
                    " '|' || to_char(fisred_datenv, 'DD/MM/YYYY HH24:MI') FROM fiscoreducaoz"),
              "R-15|Arquivo recebido|<Resposta/>|-1|?|9999|Ocorreu um erro inesperado|Recusado|17/03/2024 09:15");
    auto relido = rz->LoadFiscoReducaoZ("001", "002", 15, 3);
    EXPECT_EQ(relido->Recibo()->CodigoProcessamento, P::TEnumCodigoProcessamentoBlocoX_NaoDefinido);
    EXPECT_EQ(relido->Recibo()->Numero, "R-15");
    // The update left its stamp in the record, and it equals the stored one to the full precision
    // of the value.
    EXPECT_EQ(relido->DataAtualizacao.Val, lido->DataAtualizacao.Val);

    ASSERT_EQ(rz->GravaFiscoReducaoZ(lido.get(), kExcluir).Tipo, tfOk);
    EXPECT_EQ(Inteiro("SELECT COUNT(*) FROM fiscoreducaoz"), 0);
    // A missing row is an outcome of its own, not an error: the type tells it and the message
    // stays empty.
    for (auto tipo : {kAtualizar, kExcluir}) {
        r = rz->GravaFiscoReducaoZ(lido.get(), tipo);
        EXPECT_EQ(r.Tipo, tfNaoExiste);
        EXPECT_EQ(r.Mensagem, "");
    }

    // A DAO made without its utility DAO still gives a new file an identifier of its own.
    TFiscoReducaoZDAO semUtil(Transacao());
    auto a = RZ("001", "002", 1, 1), b = RZ("001", "002", 2, 1);
    ASSERT_EQ(semUtil.GravaFiscoReducaoZ(a.get(), kInserir).Tipo, tfOk);
    ASSERT_EQ(semUtil.GravaFiscoReducaoZ(b.get(), kInserir).Tipo, tfOk);
    EXPECT_GT(a->Id, 0);
    // Two inserts are needed, since a fixed identifier would pass the check above.
    EXPECT_NE(a->Id, b->Id);
}

// The time of day does not belong to the key: a file created for 18:00 is found by the bare date,
// and its date reads back as midnight.
TEST_F(FiscoDAO, StockFilesByBranchAndDate) {
    auto f = TFiscoEstoqueGuardaHelper::CriaFiscoEstoqueGuarda("001", EncodeDateTime(2024, 1, 31, 18, 0, 0, 0));
    f->XMLArquivo = "<Estoque/>";
    f->Recibo()->Numero = "R-E";
    f->Recibo()->CodigoProcessamento = P::TEnumCodigoProcessamentoBlocoX_Sucesso;
    ASSERT_EQ(est->GravaFiscoEstoque(f.get(), kInserir).Tipo, tfOk);
    // The record already has its Id from the first insert, yet a second insert is still answered
    // by the key and not turned into an update.
    EXPECT_EQ(est->GravaFiscoEstoque(f.get(), kInserir).Tipo, tfJaExiste);
    EXPECT_TRUE(est->ExisteFiscoEstoque(f.get()));
    auto lido = est->LoadFiscoEstoque("001", EncodeDate(2024, 1, 31));
    ASSERT_NE(lido, nullptr);
    EXPECT_EQ(lido->Chave, "00131012024");
    EXPECT_EQ(lido->Id, f->Id);
    EXPECT_EQ(lido->DataEstoque.Val, EncodeDate(2024, 1, 31).Val);
    EXPECT_EQ(lido->Recibo()->Numero, "R-E");
    EXPECT_EQ(lido->Recibo()->CodigoProcessamento, P::TEnumCodigoProcessamentoBlocoX_Sucesso);
    EXPECT_EQ(est->LoadFiscoEstoque("001", EncodeDate(2024, 1, 30)), nullptr);

    lido->MensagemErro = "Recusado";
    ASSERT_EQ(est->GravaFiscoEstoque(lido.get(), kAtualizar).Tipo, tfOk);
    EXPECT_EQ(Texto("SELECT fisest_erro FROM fiscoestoque"), "Recusado");
    ASSERT_EQ(est->GravaFiscoEstoque(lido.get(), kExcluir).Tipo, tfOk);
    EXPECT_EQ(est->GravaFiscoEstoque(lido.get(), kExcluir).Tipo, tfNaoExiste);
    EXPECT_EQ(est->GravaFiscoEstoque(lido.get(), kAtualizar).Tipo, tfNaoExiste);
}

TEST_F(FiscoDAO, FailedWritesComeBackAsErrorsLoggedAndNothingRaised) {
    // The write is held as a function so that the table can be laid out first and each call made
    // inside the loop. The lambdas capture by reference, so the records above must outlive the
    // table.
    struct Caso {
        std::function<TRetorno()> grava;
        const char* mensagem;
    };
    // Each of these records lacks one part of its key and has the others, so the message can name
    // just that part. A blank branch counts as missing.
    auto semFilial = RZ(" ", "002", 1, 1);
    auto semEcf = RZ("001", "", 1, 1);
    auto semCrz = RZ("001", "002", 0, 5);
    auto estoqueSemFilial = TFiscoEstoqueGuardaHelper::CriaFiscoEstoqueGuarda("", EncodeDate(2024, 1, 31));
    // An unset date has the value 0, which the message prints as 30/12/1899.
    auto estoqueSemData = TFiscoEstoqueGuardaHelper::CriaFiscoEstoqueGuarda("001", TDateTime());
    // The key is checked before the row is looked for, so an update or delete with an incomplete
    // key gives tfErro and not tfNaoExiste. The text in brackets shows the key parts as they were
    // given, blanks included.
    const Caso casos[] = {
        {[&] { return rz->GravaFiscoReducaoZ(semCrz.get(), kInserir); },
         "Erro ao inserir o Arquivo Fisco Redução Z (001-002-0-5): Contador de Redução Z não informada."},
        {[&] { return rz->GravaFiscoReducaoZ(semFilial.get(), kAtualizar); },
         "Erro ao atualizar o Arquivo Fisco Redução Z ( -002-1-1): Filial não informada."},
        {[&] { return rz->GravaFiscoReducaoZ(semEcf.get(), kExcluir); },
         "Erro ao excluir o Arquivo Fisco Redução Z (001--1-1): Número do ECF não informada."},
        {[&] { return est->GravaFiscoEstoque(estoqueSemData.get(), kInserir); },
         "Erro ao inserir o Arquivo Fisco Estoque (001-30/12/1899): Data do Estoque não informada."},
        {[&] { return est->GravaFiscoEstoque(estoqueSemFilial.get(), kInserir); },
         "Erro ao inserir o Arquivo Fisco Estoque (-31/01/2024): Filial não informada."},
    };
    for (const Caso& c : casos) {
        const TRetorno r = c.grava();
        EXPECT_EQ(r.Tipo, tfErro);
        EXPECT_EQ(r.Mensagem, c.mensagem);
        EXPECT_NE(LogAplicacao().find(c.mensagem), std::string::npos) << c.mensagem;
    }
    EXPECT_EQ(Inteiro("SELECT COUNT(*) FROM fiscoreducaoz") + Inteiro("SELECT COUNT(*) FROM fiscoestoque"), 0);

    // A database refusal inside the caller's transaction leaves the caller's other writes to its commit.
    con->StartTransaction();
    GravaRZ("001", "002", 1, 1);
    auto semData = RZ("001", "002", 2, 1);
    // The DAO's own checks let the missing movement date through and the database refuses it, so
    // the message carries the column name.
    semData->DataMovimentoReducaoZ = TDateTime();
    const TRetorno r = rz->GravaFiscoReducaoZ(semData.get(), kInserir);
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem.rfind("Erro ao inserir o Arquivo Fisco Redução Z (001-002-2-1): ", 0), 0u) << r.Mensagem;
    EXPECT_NE(r.Mensagem.find("fisred_datareducaoz"), std::string::npos) << r.Mensagem;
    // PostgreSQL refuses further statements in a transaction after an error unless it is rolled
    // back to a savepoint. That this write works, and that 1 is still there after the commit,
    // shows that the failure was confined to CRZ 2.
    GravaRZ("001", "002", 3, 1);
    con->Commit();
    EXPECT_EQ(Texto("SELECT string_agg(fisred_crz::text, ',' ORDER BY fisred_crz) FROM fiscoreducaoz"), "1,3");
}

TEST_F(FiscoDAO, PendingFilesAreTheUnsentAndTheRefusedSinceTheStartDate) {
    struct Caso {
        const char *filial, *ecf;
        int crz;
        int codigo; // -2: never sent
        bool pendente;
    };
    // The rows are out of order so that the sorting is really tested, and each CRZ occurs once so
    // that the updates below can pick a row by it. Code 1 is not listed, while 2, 3 and the
    // unknown 7, kept as -1, are.
    const Caso casos[] = {
        {"002", "001", 5, 2, true},  {"001", "002", 7, -2, true}, {"001", "002", 6, 1, false},
        {"001", "001", 9, 0, true},  {"001", "002", 4, 3, true},  {"001", "002", 8, 7, true},
        {"001", "001", 3, -2, true},
    };
    for (const Caso& c : casos)
        GravaRZ(c.filial, c.ecf, c.crz, 1, c.codigo);
    // Sent without a receipt's code: taken as accepted.
    Exec("UPDATE fiscoreducaoz SET fisred_codprc = NULL WHERE fisred_crz = 9");
    // Included before the start date.
    GravaRZ("001", "002", 2, 1);
    // One second before the start date of 1 January 2020. The file was never sent, so nothing but
    // its inclusion date keeps it out; the movement date in 2024 plays no part.
    Exec("UPDATE fiscoreducaoz SET fisred_datinc = '2019-12-31 23:59:59' WHERE fisred_crz = 2");

    // An empty filter and a blank one both mean no restriction.
    auto lista = rz->LoadListFiscoReducaoZEnvioPendente("", " ");
    // Sorted by branch, printer, CRZ, CRO.
    EXPECT_EQ(Chaves(*lista),
              (std::vector<std::string>{"001001000003000001", "001002000004000001", "001002000007000001",
                                        "001002000008000001", "002001000005000001"}));
    EXPECT_EQ(Chaves(*rz->LoadListFiscoReducaoZEnvioPendente("001", "")),
              (std::vector<std::string>{"001001000003000001", "001002000004000001", "001002000007000001",
                                        "001002000008000001"}));
    // The printer number alone selects across branches.
    EXPECT_EQ(Chaves(*rz->LoadListFiscoReducaoZEnvioPendente("", "001")),
              (std::vector<std::string>{"001001000003000001", "002001000005000001"}));
    EXPECT_EQ(rz->LoadListFiscoReducaoZEnvioPendente("001", "002")->Items(0)->XMLArquivo, "<ReducaoZ/>");

    GravaEstoque("002", EncodeDate(2024, 1, 31), -2);
    GravaEstoque("001", EncodeDate(2024, 2, 29), 2);
    GravaEstoque("001", EncodeDate(2024, 1, 31), -2);
    GravaEstoque("001", EncodeDate(2023, 12, 31), 1);
    // The order is by date and not by the text of the key: 31 January comes before 29 February
    // although "00131" sorts after "00129". The file of December, sent with code 1, is left out.
    EXPECT_EQ(Chaves(*est->LoadListFiscoEstoqueEnvioPendente(" ")),
              (std::vector<std::string>{"00131012024", "00129022024", "00231012024"}));
    EXPECT_EQ(Chaves(*est->LoadListFiscoEstoqueEnvioPendente("002")), (std::vector<std::string>{"00231012024"}));

    // A later start date leaves out what came before; an unset one lists nothing.
    DataInicio(EncodeDate(2100, 1, 1));
    EXPECT_EQ(rz->LoadListFiscoReducaoZEnvioPendente("", "")->Count(), 0);
    DataInicio(TDateTime());
    EXPECT_EQ(rz->LoadListFiscoReducaoZEnvioPendente("", "")->Count(), 0);
    EXPECT_EQ(est->LoadListFiscoEstoqueEnvioPendente("")->Count(), 0);
    // Without settings there is no start date either, and the list is empty just as with an unset
    // one. TearDown puts the host's settings back.
    GetMiddleware().SetIni(nullptr);
    EXPECT_EQ(est->LoadListFiscoEstoqueEnvioPendente("")->Count(), 0);
}

TEST_F(FiscoDAO, LastSentAndLastStoredFiles) {
    EXPECT_EQ(rz->LoadFiscoReducaoZUltimoEnvio("001", "002"), nullptr);
    EXPECT_EQ(rz->LoadFiscoReducaoZUltimoRegistro("001", "002"), nullptr);
    GravaRZ("001", "002", 11, 1, 1);
    GravaRZ("001", "002", 12, 1, 2);
    GravaRZ("001", "003", 50, 1, 1); // another printer
    // CRZ 12 was answered with code 2 and would still be pending, yet it is the last sent: what
    // counts is the sending, not its acceptance.
    EXPECT_EQ(rz->LoadFiscoReducaoZUltimoEnvio("001", "002")->Chave, "001002000012000001");
    EXPECT_EQ(rz->LoadFiscoReducaoZUltimoRegistro("001", "002")->Chave, "001002000012000001");
    // Stored but not sent, so it moves the last stored file on to 13 and leaves the last sent one
    // at 12.
    GravaRZ("001", "002", 13, 1);
    EXPECT_EQ(rz->LoadFiscoReducaoZUltimoEnvio("001", "002")->Chave, "001002000012000001");
    EXPECT_EQ(rz->LoadFiscoReducaoZUltimoRegistro("001", "002")->Chave, "001002000013000001");

    // The greatest CRZ and the greatest CRO are sought apart: rows (900, 1) and (1, 2) give none.
    GravaRZ("002", "001", 900, 1, 1);
    GravaRZ("002", "001", 1, 2, 1);
    EXPECT_EQ(rz->LoadFiscoReducaoZUltimoEnvio("002", "001"), nullptr);
    EXPECT_EQ(rz->LoadFiscoReducaoZUltimoRegistro("002", "001"), nullptr);

    EXPECT_EQ(est->LoadFiscoEstoqueUltimoEnvio("001"), nullptr);
    GravaEstoque("001", EncodeDate(2023, 12, 31), 1);
    GravaEstoque("001", EncodeDate(2024, 1, 31));
    GravaEstoque("002", EncodeDate(2024, 5, 31), 1);
    // The January file was never sent, so the sent one is that of December. The later date of
    // branch 002 has no effect on branch 001.
    EXPECT_EQ(est->LoadFiscoEstoqueUltimoEnvio("001")->Chave, "00131122023");
    EXPECT_EQ(est->LoadFiscoEstoqueUltimoRegistro("001")->Chave, "00131012024");
    EXPECT_EQ(est->LoadFiscoEstoqueUltimoRegistro("003"), nullptr);
}

} // namespace
