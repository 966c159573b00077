/*
 * Pins down the keyed lists, the exception wrapper, the default result and the validation message
 * list. The first two tests contrast two lists of the same name: the global one searches the
 * records' own Chave, the one in vendalo the key given to Add. The message tests share a fixture,
 * which gtest builds anew for each test, so its list starts empty.
 */
#include "shared/base/KVUKorvelException.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUMensagemValidacaoList.h"
#include "shared/base/KVURetorno.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class TRecord : public TKorvelObject {
public:
    TRecord(std::string chave, int tag) : TKorvelObject(std::move(chave)), Tag(tag) {}
    int Tag;
};

} // namespace

TEST(TKorvelList, FindsByOwnKeyFirstMatchWins) {
    TKorvelList<TRecord> list;
    // The key "other" has no effect on lookups in this list; Add answers with the new index.
    EXPECT_EQ(list.Add(std::make_unique<TRecord>("001A", 1), "other"), 0);
    EXPECT_EQ(list.Add(std::make_unique<TRecord>("002B", 2)), 1);
    EXPECT_EQ(list.Add(std::make_unique<TRecord>("001A", 3)), 2);
    EXPECT_FALSE(list.Exists("other"));
    EXPECT_TRUE(list.Exists("001A"));
    ASSERT_NE(list.GetPelaChave("001A"), nullptr);
    EXPECT_EQ(list.GetPelaChave("001A")->Tag, 1);
    EXPECT_EQ(list.GetPelaChave("999"), nullptr);
    // Removing the first 001A uncovers its duplicate, so the lookup now gives Tag 3.
    list.Delete(0);
    EXPECT_EQ(list.GetPelaChave("001A")->Tag, 3);
}

TEST(TKorvelList, SalesProgramCopyIndexesTheGivenKey) {
    vendalo::TKorvelList<TRecord> list;
    list.Add(std::make_unique<TRecord>("B", 1));
    // X takes the place of the record's own key A in the index, while the record added without a
    // key is found by its Chave.
    list.Add(std::make_unique<TRecord>("A", 2), "X");
    EXPECT_TRUE(list.Exists("X"));
    EXPECT_FALSE(list.Exists("A"));
    EXPECT_EQ(list.GetPelaChave("B")->Tag, 1);
    EXPECT_FALSE(list.Exists(Variant::Null()));
    std::vector<int> walked;
    // The walk follows insertion order, not Chave, by which A would come first.
    for (list.First(); !list.Eof(); list.Next())
        walked.push_back(list.Current()->Tag);
    EXPECT_EQ(walked, (std::vector<int>{1, 2}));
    // Deleting by position must also drop the index entry.
    list.Delete(1);
    EXPECT_FALSE(list.Exists("X"));
}

TEST(TKorvelException, WrapsClassAndMessage) {
    TKorvelException plain("Falha");
    EXPECT_EQ(plain.Message(), "Falha");
    EConvertError inner("texto inválido");
    EXPECT_EQ(TKorvelException("Erro X", inner).Message(), "Erro X\r\nTipo: EConvertError\r\nMensagem: texto inválido");
    std::runtime_error std_err("boom");
    EXPECT_EQ(TKorvelException("Y", std_err).Message(), "Y\r\nTipo: std::runtime_error\r\nMensagem: boom");
    TRetorno r;
    // A fresh result counts as an error until code sets tfOk.
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_TRUE(r.Mensagem.empty());
}

class MensagemValidacaoListTest : public ::testing::Test {
protected:
    TMensagemValidacaoList list;
};

TEST_F(MensagemValidacaoListTest, AddNewAndKeys) {
    EXPECT_EQ(list.Add(nullptr), -1);
    EXPECT_EQ(list.Count(), 0);
    list.AddNew(tpErro, "", "a");
    list.AddNew(tpErro, "", "b");
    list.AddNew(tpAviso, "", "c");
    // New does not store the message, so Count stays 3 and "4" is merely the next key.
    auto m = list.New(tpInfo, "I", "d");
    EXPECT_EQ(m->Chave, "4");
    EXPECT_EQ(list.Count(), 3);
    EXPECT_GT(m->DataHora.Val, 0);
    EXPECT_EQ(m->TipoToString(), "Informativo");
    TMensagemValidacaoList other;
    other.AddNew(tpDebug, "", "z");
    list.Merge(other);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list[3]->Mensagem, "z");
    // The source keeps its message because Merge adds a copy.
    EXPECT_EQ(other.Count(), 1);
}

TEST_F(MensagemValidacaoListTest, GetAllMessagesLayout) {
    list.AddNew(tpErro, "I1", "E1");
    list.AddNew(tpInfo, "", "N1");
    list.AddNew(tpErro, "", "E2");
    list.AddNew(tpAviso, "", "W1");
    list.AddNew(tpDebug, "D", "G1");
    // Each message ends in CR LF and each later group brings another, which makes the blank lines
    // between groups.
    EXPECT_EQ(list.GetAllMessages(10, false), "I1 E1\r\nE2\r\n\r\nW1\r\n\r\nD G1\r\n\r\nN1\r\n");
    EXPECT_EQ(list.GetAllMessages(10, true),
              "Erro: \r\nE1\r\nE2\r\nAviso: \r\nW1\r\nDebug: \r\nG1\r\nInformativo: \r\nN1");
    // The limit takes E1 and N1, the first two in list order, so E2 falls among the three left
    // over.
    EXPECT_EQ(list.GetAllMessages(2, false), "I1 E1\r\n\r\nN1\r\n\r\nMais (3) mensagens...");
}

TEST_F(MensagemValidacaoListTest, WithoutErrorsBeginsWithLineBreak) {
    list.AddNew(tpAviso, "", "W");
    EXPECT_EQ(list.GetAllMessages(10, false), "\r\nW\r\n");
    EXPECT_EQ(TMensagemValidacaoList().GetAllMessages(10, false), "");
}
