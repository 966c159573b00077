/*
 * Follows ranges of voided note numbers through JSON, the tax authority's XML answer and the
 * database. The plain tests call TInutilizacaoHelper alone and need no store. The fixture's tests
 * create ranges with CriaInutilizacao, store them with GravaInutilizacao and look at the rows by
 * SQL or LoadInutilizacao. A range may carry a vault record, which has to be stored or found
 * locally before a replicated range can refer to it.
 */
#include "fiscal/middleware/KVUInutilizacaoHelper.h"
#include "fiscal/middleware/tests/GuardaTeste.h"
#include "platform/rtl/Exception.h"
#include "shared/json/KVUJSON.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

TJSONValue Json(const std::string& texto) {
    return TJSONValue::parse(texto);
}

} // namespace

// The same number means different things in the two forms: 1 is production in the record's
// inu_tipamb but homologation in the answer's AmbienteSEFAZ, where counting starts at 0. Mixing up
// the two readers would silently swap the environments.
TEST(InutilizacaoJSON, EnvironmentIsACodeInTheRecordAndAPositionInTheAnswer) {
    struct {
        const char* json;
        TEnumAmbienteSEFAZ esperado;
    } registro[] = {{R"({"inu_tipamb": 2})", TEnumAmbienteSEFAZ::amHomologacao},
                    {R"({"inu_tipamb": 1})", TEnumAmbienteSEFAZ::amProducao},
                    {R"({"inu_tipamb": 0})", TEnumAmbienteSEFAZ::amProducao},
                    {R"({})", TEnumAmbienteSEFAZ::amProducao}},
      resposta[] = {{R"({"AmbienteSEFAZ": 0})", TEnumAmbienteSEFAZ::amProducao},
                    {R"({"AmbienteSEFAZ": 1})", TEnumAmbienteSEFAZ::amHomologacao},
                    {R"({})", TEnumAmbienteSEFAZ::amProducao}};
    for (const auto& c : registro) {
        const TJSONValue j = Json(c.json);
        EXPECT_EQ(TInutilizacaoHelper::fromJSON(&j)->AmbienteSEFAZ, c.esperado) << c.json;
    }
    for (const auto& c : resposta) {
        const TJSONValue j = Json(c.json);
        EXPECT_EQ(TInutilizacaoHelper::fromJSONRetorno(&j)->AmbienteSEFAZ, c.esperado) << c.json;
    }
    // A position outside the enumeration raises, while the record form takes its unknown code 0
    // for production.
    for (const char* invalido : {R"({"AmbienteSEFAZ": 2})", R"({"AmbienteSEFAZ": -1})"}) {
        const TJSONValue j = Json(invalido);
        try {
            TInutilizacaoHelper::fromJSONRetorno(&j);
            ADD_FAILURE() << invalido;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Opção inválida para TEnumAmbienteSEFAZ.");
        }
    }

    TInutilizacao i;
    i.AmbienteSEFAZ = TEnumAmbienteSEFAZ::amHomologacao;
    // One value, two numbers: homologation is written as code 2 in the record and as position 1 in
    // the answer.
    EXPECT_EQ(TInutilizacaoHelper::toJSON(i)["inu_tipamb"], 2);
    EXPECT_EQ(TInutilizacaoHelper::toJSONRetorno(&i)["AmbienteSEFAZ"], 1);
}

TEST(InutilizacaoJSON, RecordAndAnswerFormsTravelWholeWithTheirVaultRow) {
    TInutilizacao i;
    i.Id = 7;
    i.Filial = "001";
    i.CNPJ = "11222333000181";
    i.Serie = 1;
    i.NumIni = 10;
    i.NumFim = 12;
    i.CStat = 102;
    i.Motivo = "Inutilizacao de numero homologado";
    i.DataInutilizacao = EncodeDateTime(2026, 12, 17, 9, 14, 3, 0);
    i.Protocolo = "135260000000001";
    i.Contagem = 3;
    i.IsOwner = false;
    i.Lock = 4;
    i.XML = "<a>\r\n</a>";
    i.ModeloFiscal = TEnumModeloDocumento::mdNFCe;
    i.ExportadoLojane = true;
    // Guarda() gives a record that can be filled at once, without one having been attached first.
    i.Guarda()->Id = 55;
    i.Guarda()->Numnot = 11;

    const TJSONValue j = TInutilizacaoHelper::toJSON(i);
    std::vector<std::string> chaves;
    for (const auto& [k, v] : j.items())
        chaves.push_back(k);
    EXPECT_EQ(chaves, (std::vector<std::string>{
                          "inu_id",        "inu_filial", "inu_cnpj",   "inu_serie",  "inu_numini",   "inu_numfim",
                          "inu_cstat",     "inu_motivo", "inu_justif", "inu_datinc", "inu_atu_em",   "inu_datinu",
                          "inu_protocolo", "inu_filven", "inu_seqven", "inu_guarda", "inu_contagem", "inu_export",
                          "inu_isowner",   "inu_lock",   "inu_tipamb", "inu_xml",    "inu_modfis",   "inu_explojane"}));
    // The line break is carried as a backslash and an n, as in the vault record's JSON, and
    // reading restores carriage return and line feed.
    EXPECT_EQ(j["inu_xml"], "<a>\\n</a>");
    EXPECT_EQ(j["inu_datinu"], "17/12/2026 09:14:03");
    EXPECT_EQ(j["inu_guarda"]["gua_numnot"], 11);

    // The same object is listed twice so that the second element can be checked as well; each must
    // be read complete, with its own vault record.
    const TJSONValue lista = {{"ListaInutilizacao", {j, j}}};
    auto lidas = TInutilizacaoHelper::fromJSON2List(&lista);
    ASSERT_EQ(lidas->Count(), 2);
    const TInutilizacao& l = *(*lidas)[1];
    EXPECT_EQ(l.Filial, "001");
    EXPECT_EQ(l.NumFim, 12);
    EXPECT_EQ(l.XML, "<a>\r\n</a>");
    EXPECT_EQ(l.DataInutilizacao.Val, i.DataInutilizacao.Val);
    EXPECT_EQ(l.Contagem, 3);
    EXPECT_FALSE(l.IsOwner);
    EXPECT_EQ(l.Lock, 4);
    EXPECT_EQ(l.ModeloFiscal, TEnumModeloDocumento::mdNFCe);
    EXPECT_TRUE(l.ExportadoLojane);
    EXPECT_EQ((*lidas)[0]->Guarda()->Id, 55);
    const TJSONValue vazio = TJSONValue::object();
    EXPECT_EQ(TInutilizacaoHelper::fromJSON2List(&vazio)->Count(), 0);
    EXPECT_EQ(TInutilizacaoHelper::fromJSON(&vazio)->Guarda()->Id, 0); // always a vault record

    const TJSONValue r = TInutilizacaoHelper::toJSONRetorno(&i);
    // The answer form has its own key names and leaves out the range itself: no identifier, series
    // or numbers. The unset inclusion date goes out as TDateTime's day zero, and AmbienteSEFAZ is
    // 0, production, because the test did not set it.
    EXPECT_EQ(r.dump(), R"({"CNPJ":"11222333000181","CStat":102,"Motivo":"Inutilizacao de numero homologado",)"
                        R"("DataInclusao":"30/12/1899 00:00:00","DataInutilizacao":"17/12/2026 09:14:03",)"
                        R"("Protocolo":"135260000000001","AmbienteSEFAZ":0,"ModeloFiscal":"65",)"
                        R"("XMLInutilizacao":"<a>\\n</a>"})");
    auto volta = TInutilizacaoHelper::fromJSONRetorno(&r);
    EXPECT_EQ(volta->Protocolo, "135260000000001");
    EXPECT_EQ(volta->XML, "<a>\r\n</a>");
    EXPECT_EQ(volta->ModeloFiscal, TEnumModeloDocumento::mdNFCe);
    // Null stays null in both directions here, unlike TGuardaHelper::fromJSON, which makes a
    // record out of a null pointer.
    EXPECT_TRUE(TInutilizacaoHelper::toJSONRetorno(nullptr).is_null());
    EXPECT_EQ(TInutilizacaoHelper::fromJSONRetorno(nullptr), nullptr);
}

TEST(InutilizacaoXML, TheAuthoritysAnswerFillsTheRangeAndAnythingElseGivesNone) {
    const std::string xml =
        ReadFileBytes(KORVEL_SOURCE_DIR "/fiscal/middleware/tests/data/inutilizacao_homologacao.xml");
    // Taken before the call, because the inclusion moment is set while reading and is compared
    // with this below.
    const TDateTime antes = Now();
    auto i = TInutilizacaoHelper::fromXML(xml);
    ASSERT_TRUE(i);
    // Chave receives the protocol number here, whereas a range loaded from the database has its
    // row identifier as key.
    EXPECT_EQ(i->Chave, "135261234567890");
    EXPECT_EQ(i->Protocolo, "135261234567890");
    EXPECT_EQ(i->AmbienteSEFAZ, TEnumAmbienteSEFAZ::amHomologacao);
    EXPECT_EQ(i->CStat, 102);
    EXPECT_EQ(i->Motivo, "Inutilizacao de numero homologado");
    EXPECT_EQ(i->Justificativa, "Numeração saltada por falha de comunicação");
    EXPECT_EQ(i->CNPJ, "11222333000181");
    EXPECT_EQ(i->ModeloFiscal, TEnumModeloDocumento::mdNFe);
    EXPECT_EQ(i->Serie, 1);
    EXPECT_EQ(i->NumIni, 200);
    EXPECT_EQ(i->NumFim, 204);
    // The answer is kept whole beside the fields taken from it, so it can be stored as received.
    EXPECT_EQ(i->XML, xml);
    EXPECT_GE(i->DataInclusao.Val, antes.Val);
    EXPECT_EQ(i->Guarda()->Id, 0);

    // This answer has the same tpAmb, cStat, xMotivo and nProt elements as a voiding answer but
    // concerns an authorisation. A reader that looked only for those names would make a range out
    // of it.
    const std::string autorizacao =
        "<retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
        "<cStat>104</cStat><xMotivo>Lote processado</xMotivo><protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb>"
        "<nProt>135260000099999</nProt><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt>"
        "</protNFe></retEnviNFe>";
    // Text that is not XML, even with the wording of a success, and an empty text give null and do
    // not raise, so a caller has to test the pointer.
    for (const std::string& texto : {autorizacao, std::string("Inutilizacao de numero homologado"), std::string()})
        EXPECT_EQ(TInutilizacaoHelper::fromXML(texto), nullptr) << texto;
}

namespace {

class Inutilizacoes : public GuardaTeste {
protected:
    // By default a confirmed NF-e range of series 1 in homologation, without a vault record. Only
    // the numbers, the status, the CNPJ and the vault record vary, and g stays the caller's.
    std::unique_ptr<TInutilizacao> Faixa(int ini, int fim, int cstat = 102, const TGuarda* g = nullptr,
                                         const std::string& cnpj = "11222333000181") {
        return dao->CriaInutilizacao(cnpj, 1, ini, fim, cstat, "Inutilizacao de numero homologado",
                                     "Falha de comunicacao", "135260000000001", "001", "0000000123", TDateTime(), g,
                                     EncodeDateTime(2026, 12, 17, 9, 0, 0, 0), "<retInutNFe/>",
                                     TEnumModeloDocumento::mdNFe, TEnumAmbienteSEFAZ::amHomologacao);
    }
    // The key is passed separately from the record; taking it from the record itself keeps the two
    // in agreement.
    TRetorno Grava(TInutilizacao& i) { return dao->GravaInutilizacao(i.CNPJ, i.Serie, i.NumIni, i.NumFim, i.CStat, i); }
    // A range as another store sends it.
    std::unique_ptr<TInutilizacao> Replica(int ini, int fim, std::unique_ptr<TGuarda> g = nullptr) {
        // The vault record is handed over for good, so a test reads it afterwards through
        // Guarda(). IsOwner and Replicacao together mark the range as foreign, and the fixed
        // inclusion moment allows checking that it is kept.
        auto i = Faixa(ini, fim);
        if (g)
            i->SetObjGuarda(std::move(g));
        i->IsOwner = false;
        i->Replicacao = true;
        i->DataInclusao = EncodeDateTime(2026, 11, 30, 18, 0, 0, 0);
        return i;
    }
};

} // namespace

TEST_F(Inutilizacoes, OnlyNFeAndNFCeRangesAreMadeAndTheVaultRecordIsCopied) {
    // Voiding exists only for models 55 and 65; other models raise before a range is made, so no
    // result has to be checked.
    for (TEnumModeloDocumento m : {TEnumModeloDocumento::mdCFeSAT, TEnumModeloDocumento::mdNFSe,
                                   TEnumModeloDocumento::mdCupomFiscal, TEnumModeloDocumento::mdVazio}) {
        try {
            dao->CriaInutilizacao("1", 1, 1, 1, 102, "", "", "", "", "", TDateTime(), nullptr, TDateTime(), "", m,
                                  TEnumAmbienteSEFAZ::amProducao);
            ADD_FAILURE() << TEnum::ModeloDocumentoToCodigo(m);
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Modelo Fiscal permitido para inutilização: \"\r\n55 - Nota Fiscal Eletrônica, "
                                   "\r\n65 - Nota Fiscal Eletrônica Consumidor\".");
        }
    }
    auto g = NotaTeste(40);
    g->Id = 12;
    g->Situacao = TEnumSituacaoGuarda::sgErroEnvio;
    g->Mensagem = "não copiada";
    auto i = Faixa(40, 40, 102, g.get());
    EXPECT_EQ(i->DataInutilizacao.Val, EncodeDateTime(2026, 12, 17, 9, 0, 0, 0).Val);
    EXPECT_EQ(i->ModeloFiscal, TEnumModeloDocumento::mdNFe);
    TGuarda* copia = i->Guarda();
    // The range holds its own copy, so it does not depend on the life of the note passed in.
    EXPECT_NE(copia, g.get());
    EXPECT_EQ(copia->Id, 12);
    EXPECT_EQ(copia->CNPJ, "11222333000181");
    // Three codes in one comparison: "001", "5" and "1" joined give "00151".
    EXPECT_EQ(copia->Codfil() + copia->Numecf() + copia->Codser(), "00151");
    EXPECT_EQ(copia->Numnot, 40);
    EXPECT_EQ(copia->Situacao, TEnumSituacaoGuarda::sgErroEnvio);
    // The copy keeps the note's model, NFC-e, although the range itself was made as NF-e.
    EXPECT_EQ(copia->ModeloFiscal, TEnumModeloDocumento::mdNFCe);
    // Only part of the note is copied; a field such as the message stays empty, so the copy does
    // not replace the stored row.
    EXPECT_EQ(copia->Mensagem, "");
    EXPECT_EQ(Faixa(41, 41)->Guarda()->Id, 0);
}

TEST_F(Inutilizacoes, StoringARangeAgainCountsItAndTheStoredRowReadsBack) {
    auto semNota = Faixa(10, 12);
    ASSERT_EQ(Grava(*semNota).Tipo, tfOk);
    EXPECT_EQ(semNota->Id, 0); // the record is not given the row's identifier
    // In sequence: no vault row, because its identifier is 0; count 1; own but exported to neither
    // side; environment code 2; model 55; the voiding date as given; and an inclusion moment set
    // by the store, since the range brought none.
    EXPECT_EQ(Texto("SELECT coalesce(inu_gua_id::text, 'null') || ',' || inu_contagem || ',' || inu_isowner ||"
                    " inu_export || inu_explojane || ',' || inu_tipamb || ',' || inu_modfis || ',' || inu_datinu"
                    " || ',' || (inu_datinc > now() - interval '1 hour') FROM inutilizacao"),
              "null,1,TFF,2,55,2026-12-17 09:00:00,true");
    EXPECT_EQ(ConfirmadasFora("inutilizacao"), 1);
    EXPECT_FALSE(con->InTransaction()); // the write opened its own transaction and closed it

    // The same CNPJ, series, numbers and status find the stored row, so this updates it: the count
    // rises from 1 to 2 and the lock from 0 to 1, while the new reason replaces the old one.
    semNota->Motivo = "Registrada de novo";
    ASSERT_EQ(Grava(*semNota).Tipo, tfOk);
    EXPECT_EQ(Texto("SELECT count(*) || ',' || min(inu_contagem) || ',' || min(inu_motivo) || ',' || min(inu_lock)"
                    " FROM inutilizacao"),
              "1,2,Registrada de novo,1");

    auto g = Guardada(11);
    auto comNota = Faixa(20, 20, 102, g.get());
    ASSERT_EQ(Grava(*comNota).Tipo, tfOk);

    auto lida = dao->LoadInutilizacao("11222333000181", 1, 10, 12, 102);
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->Chave, std::to_string(lida->Id));
    EXPECT_GT(lida->Id, 0);
    EXPECT_EQ(lida->Motivo, "Registrada de novo");
    EXPECT_EQ(lida->Justificativa, "Falha de comunicacao");
    EXPECT_EQ(lida->Protocolo, "135260000000001");
    EXPECT_EQ(lida->SequenVenda, "0000000123");
    EXPECT_EQ(lida->Contagem, 2);
    EXPECT_EQ(lida->Lock, 1);
    EXPECT_EQ(lida->XML, "<retInutNFe/>");
    EXPECT_EQ(lida->ModeloFiscal, TEnumModeloDocumento::mdNFe);
    EXPECT_EQ(lida->AmbienteSEFAZ, TEnumAmbienteSEFAZ::amHomologacao);
    EXPECT_EQ(lida->DataInutilizacao.Val, EncodeDateTime(2026, 12, 17, 9, 0, 0, 0).Val);
    EXPECT_GT(lida->DataAtualizacao.Val, 0);
    EXPECT_TRUE(lida->IsOwner);
    EXPECT_FALSE(lida->Exportado);
    EXPECT_EQ(lida->Guarda()->Id, 0);

    auto ligada = dao->LoadInutilizacao("11222333000181", 1, 20, 20, 102);
    ASSERT_TRUE(ligada);
    // Loading brings the linked vault row with its own fields, not just the identifier held by the
    // range.
    EXPECT_EQ(ligada->Guarda()->Id, g->Id);
    EXPECT_EQ(ligada->Guarda()->Numnot, 11);
    EXPECT_EQ(ligada->Guarda()->XMLSefaz, "<NFe>11</NFe>");
    // The status is part of the key: the same numbers with 241 are another range, which does not
    // exist here.
    EXPECT_EQ(dao->LoadInutilizacao("11222333000181", 1, 10, 12, 241), nullptr);
}

TEST_F(Inutilizacoes, ReplicasResolveTheirVaultRowAndNeverOverwriteThisStoresRanges) {
    auto propria = Faixa(10, 12);
    ASSERT_EQ(Grava(*propria).Tipo, tfOk);
    auto sobre = Replica(10, 12);
    sobre->Motivo = "de fora";
    sobre->Contagem = 7;
    TRetorno r = Grava(*sobre);
    // The foreign range is skipped, yet the answer is tfOk. The stored row keeps its reason and
    // its count of 1 instead of taking the 7.
    EXPECT_EQ(r.Tipo, tfOk) << r.Mensagem;
    EXPECT_EQ(Texto("SELECT inu_motivo || ',' || inu_contagem || ',' || inu_isowner FROM inutilizacao"),
              "Inutilizacao de numero homologado,1,T");

    auto nova = Replica(20, 22, GuardaDeFora(50));
    nova->Contagem = 4;
    r = Grava(*nova);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    const int local = Inteiro("SELECT gua_id FROM guarda WHERE gua_numnot = 50");
    // The sender's vault identifier is replaced, in the record too, by that of the row stored
    // here.
    EXPECT_EQ(nova->Guarda()->Id, local);
    EXPECT_EQ(Texto("SELECT gua_propria FROM guarda WHERE gua_numnot = 50"), "F");
    // A first arrival starts the count at 1 whatever the replica says, here 4. On the second
    // arrival below the count is taken from the replica, 5, and not raised by one as for a range
    // of this store.
    EXPECT_EQ(Texto("SELECT inu_gua_id || ',' || inu_isowner || ',' || inu_datinc || ',' || inu_contagem"
                    " FROM inutilizacao WHERE inu_numini = 20"),
              std::to_string(local) + ",F,2026-11-30 18:00:00,1");
    nova->Contagem = 5;
    ASSERT_EQ(Grava(*nova).Tipo, tfOk);
    EXPECT_EQ(Texto("SELECT count(*) || ',' || min(inu_contagem) FROM inutilizacao WHERE inu_numini = 20"), "1,5");

    // A vault row the store cannot keep stops the write.
    auto semGuarda = Replica(30, 30, GuardaRecusada(60));
    r = Grava(*semGuarda);
    EXPECT_EQ(r.Tipo, tfErro);
    // The prefix names the vault table: the error comes from the step that stores the vault row,
    // and the range is not written after it.
    EXPECT_EQ(r.Mensagem.rfind("Erro ao incluir na tabela de guarda: ", 0), 0u) << r.Mensagem;
    EXPECT_EQ(Inteiro("SELECT count(*) FROM inutilizacao WHERE inu_numini = 30"), 0);
    EXPECT_EQ(Inteiro("SELECT count(*) FROM inutilizacao"), 2);
}

TEST_F(Inutilizacoes, ExportFlagsAreWrittenOnlyOverTheLockThatWasRead) {
    // Pointers to members let both export flags go through the same steps, each with its own
    // column, write method and field.
    struct {
        const char* coluna;
        TRetorno (TGuardaDAO::*grava)(const TInutilizacao&);
        bool TInutilizacao::*flag;
    } casos[] = {{"inu_export", &TGuardaDAO::GravaInutilizacaoExportacao, &TInutilizacao::Exportado},
                 {"inu_explojane", &TGuardaDAO::GravaInutilizacaoExportacaoLojane, &TInutilizacao::ExportadoLojane}};
    int ini = 10;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.coluna);
        auto i = Faixa(ini, ini);
        ASSERT_EQ(Grava(*i).Tipo, tfOk);
        // The stored record receives neither identifier nor lock, so the range has to be loaded
        // before its flag can be written.
        auto lida = dao->LoadInutilizacao(i->CNPJ, 1, ini, ini, 102);
        ASSERT_TRUE(lida);
        (*lida).*c.flag = true;
        const std::string consulta = std::string("SELECT ") + c.coluna +
                                     " || inu_lock FROM inutilizacao WHERE inu_numini = " + std::to_string(ini);
        // A lock one too high stands for a row changed since it was read. The write then changes
        // nothing, "F0", but still answers tfOk.
        lida->Lock += 1;
        EXPECT_EQ(((*dao).*c.grava)(*lida).Tipo, tfOk);
        EXPECT_EQ(Texto(consulta), "F0");
        lida->Lock -= 1;
        // With the lock that was read, the flag is stored and the row's lock moves on to 1, so
        // this record is now outdated for another write.
        EXPECT_EQ(((*dao).*c.grava)(*lida).Tipo, tfOk);
        EXPECT_EQ(Texto(consulta), "T1");
        ++ini;
    }
}

TEST_F(Inutilizacoes, ReplicationListsLeaveOutWhatTheOtherSideCannotTake) {
    auto comCNPJ = Guardada(70);
    // The second argument replaces the default CNPJ with an empty one; range 3 below refers to
    // this note.
    auto semCNPJ = Guardada(71, "");
    struct {
        int ini;
        const TGuarda* g;
        int cstat;
        const char* cnpj;
        const char* ajuste; // columns set afterwards
    } faixas[] = {
        {1, nullptr, 102, "11222333000181", nullptr},       {2, comCNPJ.get(), 102, "11222333000181", nullptr},
        {3, semCNPJ.get(), 102, "11222333000181", nullptr}, {4, nullptr, 102, "11222333000181", "inu_export = 'T'"},
        {5, nullptr, 241, "11222333000181", nullptr},       {6, nullptr, 102, "11222333000181", "inu_explojane = 'T'"},
        {7, nullptr, 102, "99888777000166", nullptr},
    };
    // Each range differs from the plain first one in a single point, so a number absent from a
    // list names the rule that excluded it.
    for (const auto& f : faixas) {
        auto i = Faixa(f.ini, f.ini, f.cstat, f.g, f.cnpj);
        ASSERT_EQ(Grava(*i).Tipo, tfOk);
        if (f.ajuste)
            Exec(std::string("UPDATE inutilizacao SET ") + f.ajuste + " WHERE inu_numini = " + std::to_string(f.ini));
    }
    // Sorting makes the comparison independent of the sequence in which the queries return their
    // rows.
    auto inicios = [](const TListaInutilizacao& l) {
        std::vector<int> r;
        for (const auto& i : l)
            r.push_back(i->NumIni);
        std::sort(r.begin(), r.end());
        return r;
    };
    // Range 3 is left out because its vault row has no CNPJ, and 4 because it is already exported.
    // Range 1 stays: having no vault row at all is no obstacle.
    EXPECT_EQ(inicios(*dao->GetInutilizacoesReplicacao()), (std::vector<int>{1, 2, 5, 6, 7}));
    // This list has rules of its own: status 102 only (not 5), inu_explojane not set (not 6) and
    // the CNPJ asked for (not 7). Ranges 3 and 4 are in it, since neither the vault row's CNPJ nor
    // the other export flag matters here.
    EXPECT_EQ(inicios(*dao->GetInutilizacoesReplicacaoLojane("11222333000181")), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(Inutilizacoes, AFailedWriteReportsAndLogsItsErrorAndKeepsTheCallersWork) {
    Exec("INSERT INTO numerolote (numlot_modfis, numlot_codfil, numlot_codser, numlot_ultcod) VALUES ('65', '001', "
         "'1', 7)");
    // The empty CNPJ is not caught when the range is made; the store refuses it, and its message
    // names the column inu_cnpj.
    auto semCNPJ = Faixa(10, 10, 102, nullptr, "");
    const TRetorno r = Grava(*semCNPJ);
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem.rfind("Erro ao incluir na tabela de inutilização:", 0), 0u) << r.Mensagem;
    EXPECT_NE(r.Mensagem.find("inu_cnpj"), std::string::npos) << r.Mensagem;
    EXPECT_NE(LogAplicacao().find(r.Mensagem), std::string::npos);
    // The caller's earlier insert is committed although the write after it failed, and no part of
    // the range remains.
    EXPECT_EQ(ConfirmadasFora("numerolote"), 1);
    EXPECT_EQ(ConfirmadasFora("inutilizacao"), 0);
    // A further write succeeds, so the failure did not leave the connection in an aborted
    // transaction, in which PostgreSQL would refuse further statements.
    auto seguinte = Faixa(11, 11);
    EXPECT_EQ(Grava(*seguinte).Tipo, tfOk);
}
