/*
 * Exercises the in-memory TDataSet through its public interface: cursor and states, searching,
 * filtering, sorting, events, cached updates and observers. The Clientes fixture gives each of its
 * tests a fresh dataset with the same three rows and the cursor on the first. Tests change the
 * rows and compare the names in order, mostly through Nomes, which walks the dataset and so moves
 * the cursor to the end. Two tests build their own dataset, one to destroy it early and one to
 * fill it with many fields.
 */
#include "platform/data/TDataSet.h"

#include <gtest/gtest.h>

namespace {

// A memory dataset with three rows.
class Clientes : public ::testing::Test {
protected:
    // The rows are 1 Ana T, 2 Bruno F and 3 carla T. The expected orders and counts below rest on
    // them, including the lower-case initial of carla, which the case-sensitive search needs.
    void SetUp() override {
        ds.AddField("CODCLI", ftInteger);
        ds.AddField("NOMCLI", ftString, 40);
        ds.AddField("ATIVO", ftString, 1);
        ds.Open();
        for (auto [cod, nome, ativo] : {std::tuple{1, "Ana", "T"}, {2, "Bruno", "F"}, {3, "carla", "T"}}) {
            ds.Append();
            ds.FieldByName("CODCLI").SetAsInteger(cod);
            // The lower-case name reaches NOMCLI, as field names ignore case.
            ds.FieldByName("nomcli").SetAsString(nome);
            ds.FieldByName("ATIVO").SetAsString(ativo);
            ds.Post();
        }
        // Each Append leaves the new row current, so without this the tests would begin on carla.
        ds.First();
    }
    // Sees the rows the filter lets through, in index order. It leaves the cursor at the end, so a
    // test that needs a certain row has to move there again.
    std::vector<std::string> Nomes() {
        std::vector<std::string> out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out.push_back(ds.FieldByName("NOMCLI").AsString());
        return out;
    }
    TDataSet ds;
};

TEST_F(Clientes, StatesAndCursor) {
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_TRUE(ds.Bof());
    ds.Edit();
    ds.FieldByName("NOMCLI").SetAsString("Ana Maria");
    ds.Edit(); // already editing: nothing happens, the change stays
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(ds.FieldByName("NOMCLI").AsString(), "Ana Maria");
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName("NOMCLI").AsString(), "Ana");
    // Cancel went back to browsing, and a write without Edit or Append is refused.
    EXPECT_THROW(ds.FieldByName("NOMCLI").SetAsString("x"), EDatabaseError);
    // From Ana to Bruno, the row deleted next.
    ds.Next();
    ds.Delete(); // Bruno goes, the cursor lands on the next row
    EXPECT_EQ(ds.FieldByName("NOMCLI").AsString(), "carla");
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"Ana", "carla"}));
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    // FieldByName raises for an unknown name, where FindField returns null.
    EXPECT_THROW(ds.FieldByName("XPTO"), EDatabaseError);
}

TEST_F(Clientes, LocateBookmarksAndFilter) {
    EXPECT_TRUE(ds.Locate("NOMCLI", Variant("CARLA"), {loCaseInsensitive}));
    EXPECT_EQ(ds.FieldByName("CODCLI").AsInteger(), 3);
    // Without the option the comparison respects case, so CARLA does not match carla.
    EXPECT_FALSE(ds.Locate("NOMCLI", Variant("CARLA")));
    // The values pair up with the names by position: CODCLI 2 and ATIVO F, which is Bruno.
    EXPECT_TRUE(ds.Locate("CODCLI;ATIVO", {Variant(2), Variant("F")}));
    TBookmark bm = ds.GetBookmark();
    ds.First();
    ds.GotoBookmark(bm);
    EXPECT_EQ(ds.FieldByName("NOMCLI").AsString(), "Bruno");
    // With loPartialKey the start of the text is enough: Br finds Bruno.
    EXPECT_TRUE(ds.Locate("NOMCLI", Variant("Br"), {loPartialKey}));

    ds.SetFilter("ATIVO = 'T'");
    ds.SetFiltered(true);
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"Ana", "carla"}));
    // The callback works together with the filter text: ATIVO = 'T' leaves codes 1 and 3, and the
    // condition above 1 then leaves only 3, carla.
    ds.OnFilterRecord = [](TDataSet& d) { return d.FieldByName("CODCLI").AsInteger() > 1; };
    // Switching the filter off and on has the rows judged again with the new callback.
    ds.SetFiltered(false);
    ds.SetFiltered(true);
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"carla"}));
}

TEST_F(Clientes, EventsCanBeDetachedAndRestored) {
    std::vector<std::string> log;
    ds.BeforePost = [&](TDataSet&) { log.push_back("BeforePost"); };
    ds.AfterScroll = [&](TDataSet&) { log.push_back("AfterScroll"); };
    ds.FieldByName("NOMCLI").OnValidate = [](TField& f) {
        if (f.AsString().empty())
            throw EDatabaseError("nome obrigatório");
    };
    ds.FieldByName("NOMCLI").OnChange = [&](TField& f) { log.push_back("Change " + f.AsString()); };
    ds.Edit();
    EXPECT_THROW(ds.FieldByName("NOMCLI").SetAsString(""), EDatabaseError);
    EXPECT_EQ(ds.FieldByName("NOMCLI").AsString(), "Ana"); // refused value not kept
    ds.FieldByName("NOMCLI").SetAsString("Ana B");
    // A moved-from std::function has an unspecified state, so the member is set to null explicitly
    // before Post tests it.
    auto saved = std::move(ds.BeforePost);
    ds.BeforePost = nullptr;
    ds.Post();
    ds.BeforePost = std::move(saved);
    ds.Next();
    ds.Edit();
    ds.FieldByName("CODCLI").SetAsInteger(20);
    ds.Post();
    // The first Post logs nothing because its event was detached, Next logs the scroll, and the
    // second Post logs the restored event. Setting CODCLI adds no entry, as only NOMCLI has an
    // OnChange.
    EXPECT_EQ(log, (std::vector<std::string>{"Change Ana B", "AfterScroll", "BeforePost"}));

    // An exception from BeforeDelete reaches the caller and stops the deletion, so the count stays
    // at 3.
    ds.BeforeDelete = [](TDataSet&) { throw EAbort(""); };
    EXPECT_THROW(ds.Delete(), EAbort);
    EXPECT_EQ(ds.RecordCount(), 3);
}

TEST_F(Clientes, CalculatedAndLookupFields) {
    TDataSet situacoes;
    situacoes.AddField("COD", ftString, 1);
    situacoes.AddField("DES", ftString, 20);
    situacoes.Open();
    for (auto [c, d] : {std::pair{"T", "Ativo"}, {"F", "Inativo"}}) {
        situacoes.Append();
        situacoes.FieldByName("COD").SetAsString(c);
        situacoes.FieldByName("DES").SetAsString(d);
        situacoes.Post();
    }
    ds.Close();
    TField& rotulo = ds.AddField("ROTULO", ftString, 60, fkCalculated);
    TField& sit = ds.AddField("SITUACAO", ftString, 20, fkLookup);
    // The look-up reads the other dataset when the value is needed, so situacoes has to be open
    // and alive by then.
    sit.LookupDataSet = &situacoes;
    sit.KeyFields = "ATIVO";
    sit.LookupKeyFields = "COD";
    sit.LookupResultField = "DES";
    // Inside this event a calculated field may be written; the same write from outside raises, as
    // the last check shows.
    ds.OnCalcFields = [](TDataSet& d) {
        d.FieldByName("ROTULO").SetAsString(d.FieldByName("CODCLI").AsString() + "-" +
                                            d.FieldByName("NOMCLI").AsString());
    };
    ds.Open();
    ds.Append();
    ds.FieldByName("CODCLI").SetAsInteger(7);
    ds.FieldByName("NOMCLI").SetAsString("Davi");
    ds.FieldByName("ATIVO").SetAsString("F");
    // The calculated value is already there during the insert, before Post.
    EXPECT_EQ(rotulo.AsString(), "7-Davi");
    ds.Post();
    // ATIVO F matches COD F, whose DES is Inativo.
    EXPECT_EQ(sit.AsString(), "Inativo");
    EXPECT_THROW(rotulo.SetAsString("x"), EDatabaseError);
}

TEST_F(Clientes, CachedUpdatesWithoutUpdateObjectStayInMemory) {
    ds.SetCachedUpdates(true);
    ds.Edit();
    ds.FieldByName("NOMCLI").SetAsString("Ana Paula");
    ds.Post();
    EXPECT_EQ(ds.UpdateStatus(), usModified);
    // The old value survives Post because the change is only cached.
    EXPECT_EQ(ds.FieldByName("NOMCLI").OldValue().AsString(), "Ana");
    ds.Append();
    ds.FieldByName("CODCLI").SetAsInteger(4);
    ds.Post();
    // First and Next reach Bruno, who is deleted as an original row and so stays known as a
    // pending deletion.
    ds.First();
    ds.Next();
    ds.Delete();
    EXPECT_TRUE(ds.UpdatesPending());
    // Three rows plus the appended one less the deleted one.
    EXPECT_EQ(ds.RecordCount(), 3);

    // Shows the rows by their pending change: Ana Paula is modified and code 4 inserted, while the
    // untouched carla and the deleted Bruno are hidden.
    ds.SetUpdateRecordTypes({rtInserted, rtModified});
    EXPECT_EQ(ds.RecordCount(), 2);
    // Deleted rows alone, which makes Bruno readable again.
    ds.SetUpdateRecordTypes({rtDeleted});
    EXPECT_EQ(ds.FieldByName("NOMCLI").AsString(), "Bruno");
    // Back to the usual view, in which deleted rows do not appear.
    ds.SetUpdateRecordTypes({rtModified, rtInserted, rtUnmodified});

    ds.ApplyUpdates(); // no update object: nothing is written, nothing fails
    // Undoes all three kinds of change at once: the name returns to Ana, the inserted row goes and
    // Bruno comes back.
    ds.CancelUpdates();
    EXPECT_FALSE(ds.UpdatesPending());
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"Ana", "Bruno", "carla"}));
}

// An edit keeps its own values until posted: the stored row, its old values and what other readers see stay as
// they were, and an update object sees both sides of the change.
TEST_F(Clientes, AnEditChangesTheRowOnlyWhenPosted) {
    // Notes the name before and after the change plus ATIVO, an unchanged field, as in "Ana>Ana
    // Maria/T".
    struct TRegistro : TDataSetUpdateObject {
        std::vector<std::string> vistos;
        void Apply(TDataSet& d, TUpdateKind) override {
            TField& f = d.FieldByName("NOMCLI");
            vistos.push_back(f.OldValue().AsString() + ">" + f.AsString() + "/" + d.FieldByName("ATIVO").AsString());
        }
    } registro;
    ds.SetUpdateObject(&registro);
    TField& nome = ds.FieldByName("NOMCLI");
    nome.OnValidate = [](TField& f) {
        if (f.AsString() == "X")
            throw EDatabaseError("recusado");
    };
    ds.Edit();
    nome.SetAsString("Ana Maria");
    // The refused X gives way to the value pending in this edit, Ana Maria, and not to the stored
    // Ana.
    EXPECT_THROW(nome.SetAsString("X"), EDatabaseError);
    EXPECT_EQ(nome.AsString(), "Ana Maria");
    EXPECT_EQ(nome.OldValue().AsString(), "Ana");
    // Lookup and ReadRecord read the stored row, so neither sees the unposted name. Record numbers
    // start at 1, which is Ana.
    EXPECT_EQ(ds.Lookup("CODCLI", {Variant(1)}, "NOMCLI").AsString(), "Ana");
    ds.ReadRecord(1, [&] { EXPECT_EQ(nome.AsString(), "Ana"); });
    // Without cached updates Post calls the update object at once, and the row then counts as
    // unmodified.
    ds.Post();
    EXPECT_EQ(registro.vistos, (std::vector<std::string>{"Ana>Ana Maria/T"}));
    EXPECT_EQ(nome.AsString(), "Ana Maria");
    EXPECT_EQ(ds.UpdateStatus(), usUnmodified);

    ds.SetCachedUpdates(true);
    // Two posts on one row merge into a single change: the update object later gets Ana Maria as
    // the old value and Ana Luiza as the new one, with no trace of Ana Clara.
    for (const char* novo : {"Ana Clara", "Ana Luiza"}) {
        ds.Edit();
        nome.SetAsString(novo);
        ds.Post();
    }
    ds.Edit();
    nome.SetAsString("Ana Julia");
    ds.AddField("OBS", ftString, 10); // a field added while editing reads null and takes a value
    EXPECT_TRUE(ds.FieldByName("OBS").IsNull());
    ds.FieldByName("OBS").SetAsString("nova");
    // Drops the values of this edit, Ana Julia and nova, but the field OBS itself remains.
    ds.Cancel();
    EXPECT_EQ(nome.AsString(), "Ana Luiza");
    EXPECT_TRUE(ds.FieldByName("OBS").IsNull());
    EXPECT_EQ(nome.OldValue().AsString(), "Ana Maria"); // the value before the first cached change
    ds.ApplyUpdates();
    EXPECT_EQ(registro.vistos.back(), "Ana Maria>Ana Luiza/T");
    // Applying has not committed the change, so the row can still return to its value before the
    // cached edits.
    ds.RevertRecord();
    EXPECT_EQ(nome.AsString(), "Ana Maria");
}

TEST_F(Clientes, NestedDisableControls) {
    int changes = 0;
    ds.AddObserver([&](TDataEvent, TField*) { ++changes; });
    ds.DisableControls();
    ds.DisableControls();
    ds.Next();
    // The calls are counted: after two disables, one enable still leaves the notices held back.
    ds.EnableControls();
    EXPECT_TRUE(ds.ControlsDisabled());
    ds.Next();
    EXPECT_EQ(changes, 0);
    ds.EnableControls();
    EXPECT_FALSE(ds.ControlsDisabled());
    // Two moves were held back, yet the last enable sends a single notice.
    EXPECT_EQ(changes, 1);
}

// Observers may leave or join while a notice is sent: one that leaves (itself or another) hears no more, one
// that joins hears the next notice; the change count follows every notice, heard or held back.
TEST_F(Clientes, ObserversChangedDuringANotice) {
    std::vector<std::string> heard;
    int second = 0, joined = 0;
    // Both ids are captured by reference because they are assigned only after AddObserver returns;
    // the lambda reads them later, when the first notice arrives.
    int first = ds.AddObserver([&](TDataEvent, TField*) {
        heard.push_back("first");
        ds.RemoveObserver(first);
        ds.RemoveObserver(second);
        ds.AddObserver([&](TDataEvent, TField*) { heard.push_back("joined" + std::to_string(++joined)); });
    });
    second = ds.AddObserver([&](TDataEvent, TField*) { heard.push_back("second"); });
    const unsigned long count = ds.ChangeCount();
    ds.Next();
    // The second observer was removed before its turn, and the one that joined has to wait for the
    // next notice.
    EXPECT_EQ(heard, std::vector<std::string>{"first"});
    ds.Next();
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "joined1"}));
    EXPECT_EQ(ds.ChangeCount(), count + 2);
    ds.DisableControls();
    ds.Edit();
    ds.FieldByName("NOMCLI").SetAsString("Carla");
    EXPECT_EQ(ds.FieldByName("NOMCLI").AsString(), "Carla");
    ds.Post();
    ds.EnableControls();
    EXPECT_GT(ds.ChangeCount(), count + 4);
    // Everything done while disabled reaches the joined observer as one notice, its second: first,
    // joined1, joined2.
    EXPECT_EQ(heard.size(), 3u);
}

TEST(DataLink, OutlivesItsDataSet) {
    int heard = 0;
    TDataLink link;
    {
        TDataSet ds;
        ds.AddField("X", ftInteger);
        link = TDataLink(ds, [&](TDataEvent, TField*) { ++heard; });
        ds.Open();
        EXPECT_EQ(link.DataSet(), &ds);
    }
    EXPECT_GT(heard, 0);
    // The link learns that its dataset is gone, so it holds no dangling pointer.
    EXPECT_EQ(link.DataSet(), nullptr);
    link.Reset(); // nothing to remove any more
}

TEST(DataSet, FieldsAreFoundWithoutRegardToCase) {
    TDataSet ds;
    // Takes indexes 0 to 299, so the two accented names that follow get 300 and 301.
    for (int i = 0; i < 300; ++i)
        ds.AddField("CAMPO" + std::to_string(i), ftInteger);
    ds.AddField("Descrição", ftString, 20);
    ds.AddField("ação", ftString, 20);
    for (const auto& [nome, indice] : {std::pair{"campo0", 0},
                                       {"CAMPO299", 299},
                                       {"Campo150", 150},
                                       {"DESCRIÇÃO", 300},
                                       {"descrição", 300},
                                       {"AÇÃO", 301}}) {
        TField* f = ds.FindField(nome);
        ASSERT_NE(f, nullptr) << nome;
        EXPECT_EQ(f->Index(), indice) << nome;
    }
    // Near misses: one past the last number, a bare prefix, a trailing space, an empty name, and a
    // name without its accents. Case is ignored, also in accented letters, but accents and spaces
    // count.
    for (const char* nome : {"CAMPO300", "CAMPO", "CAMPO1 ", "", "DESCRICAO"})
        EXPECT_EQ(ds.FindField(nome), nullptr) << nome;
    // A name that differs only in case is a duplicate, and the refused field leaves the count at
    // 300 plus 2.
    EXPECT_THROW(ds.AddField("campo7", ftInteger), EDatabaseError);
    EXPECT_EQ(ds.FieldCount(), 302);
}

TEST_F(Clientes, DisplayFormatsAndBounds) {
    ds.Close();
    TField& valor = ds.AddField("VALOR", ftFloat);
    valor.SetDisplayFormat("#,##0.00");
    valor.SetMinValue(0);
    // The minimum of 0 is in force because the maximum is not 0.
    valor.SetMaxValue(5000);
    ds.Open();
    ds.Edit();
    valor.SetAsFloat(1234.5);
    // Point for thousands and comma for decimals; text is read by the same convention further
    // down, where 12,5 gives 12.5.
    EXPECT_EQ(valor.DisplayText(), "1.234,50");
    EXPECT_THROW(valor.SetAsFloat(6000), EDatabaseError);
    valor.SetAsString("12,5");
    EXPECT_DOUBLE_EQ(valor.AsFloat(), 12.5);
    ds.Post();
}

} // namespace

TEST_F(Clientes, IndexFieldNamesSortsStablyThroughInsertsAndEdits) {
    // F sorts before T, so Bruno comes first, then Ana and carla in the order they were added.
    ds.SetIndexFieldNames("ATIVO");
    // Equal keys keep their natural order.
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"Bruno", "Ana", "carla"}));
    // Davi shares the key F with Bruno and was added later, so he lands right after him.
    ds.Append();
    ds.FieldByName("CODCLI").SetAsInteger(4);
    ds.FieldByName("NOMCLI").SetAsString("Davi");
    ds.FieldByName("ATIVO").SetAsString("F");
    ds.Post();
    EXPECT_EQ(ds.FieldByName("NOMCLI").AsString(), "Davi"); // the new row stays current
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"Bruno", "Davi", "Ana", "carla"}));
    // An edit that keeps the key keeps the place; one that changes it moves the row, which stays current.
    ASSERT_TRUE(ds.Locate("NOMCLI", Variant("Ana")));
    ds.Edit();
    ds.FieldByName("NOMCLI").SetAsString("Ana Maria");
    ds.Post();
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"Bruno", "Davi", "Ana Maria", "carla"}));
    ASSERT_TRUE(ds.Locate("NOMCLI", Variant("carla")));
    ds.Edit();
    // A sorts before F and T, which moves carla from the last place to record 1.
    ds.FieldByName("ATIVO").SetAsString("A");
    ds.Post();
    EXPECT_EQ(ds.FieldByName("NOMCLI").AsString(), "carla");
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"carla", "Bruno", "Davi", "Ana Maria"}));
    // Two keys, then back to the natural order.
    ds.SetIndexFieldNames("ATIVO;CODCLI");
    // The filter works on top of the index: Ana Maria, code 1, drops out, and within ATIVO F code
    // 2 comes before code 4.
    ds.SetFilter("CODCLI > 1");
    ds.SetFiltered(true);
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"carla", "Bruno", "Davi"}));
    ds.SetFiltered(false);
    ds.SetIndexFieldNames("");
    // The natural order is the order of insertion, with the edited names in their old places.
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"Ana Maria", "Bruno", "carla", "Davi"}));
    EXPECT_THROW(ds.SetIndexFieldNames("NADA"), EDatabaseError);
}
