#include "platform/data/TDataSetModel.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(DataSetModel, ShowsEditsMadeThroughTheDataSet) {
    int argc = 0;
    QApplication app(argc, nullptr);
    TDataSet ds;
    ds.AddField("NOME", ftString, 20).SetDisplayLabel("Nome");
    ds.AddField("ATIVO", ftString, 1);
    ds.AddField("OCULTO", ftInteger).SetVisible(false);
    ds.Open();
    ds.Append();
    ds.FieldByName("NOME").SetAsString("Ana");
    ds.FieldByName("ATIVO").SetAsString("T");
    ds.Post();

    TDataSetModel model(ds);
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Nome");
    EXPECT_EQ(model.data(model.index(0, 1), Qt::CheckStateRole).toInt(), Qt::Checked);

    // Changed values repaint the rows; new rows, new columns or a new field list rebuild the model.
    int resets = 0, changes = 0;
    QModelIndex last;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& a, const QModelIndex& b) {
        if (a == model.index(0, 0))
            last = b;
        ++changes;
    });
    ds.Edit();
    ds.FieldByName("NOME").SetAsString("Ana Maria");
    ds.Post();
    EXPECT_EQ(resets, 0);
    EXPECT_GT(changes, 0);
    EXPECT_EQ(last, model.index(0, 1));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), "Ana Maria");
    ds.Append();
    ds.FieldByName("NOME").SetAsString("Bia");
    ds.Post();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 2);
    ds.FieldByName("OCULTO").SetVisible(true);
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(model.columnCount(), 3);
    ds.FieldByName("OCULTO").SetVisible(false);
    ds.First();

    EXPECT_TRUE(model.setData(model.index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(ds.FieldByName("ATIVO").AsString(), "F");
}

// A field shown or hidden while the controls are off reaches the grid when they are on again, for the dataset's own
// columns and for a given list; values changed alone only repaint it.
TEST(DataSetModel, VisibilityChangedWithControlsOffRebuildsTheColumns) {
    int argc = 0;
    QApplication app(argc, nullptr);
    TDataSet ds;
    ds.AddField("NOME", ftString, 20);
    ds.AddField("VALOR", ftFloat);
    ds.AddField("OCULTO", ftInteger).SetVisible(false);
    ds.Open();
    ds.Append();
    ds.FieldByName("NOME").SetAsString("Ana");
    ds.Post();
    TDataSetModel proprias(ds), lista(ds);
    lista.SetColumns({"OCULTO", "NOME", "FALTA"});
    int resets = 0;
    for (TDataSetModel* m : {&proprias, &lista})
        QObject::connect(m, &QAbstractItemModel::modelReset, [&] { ++resets; });
    ASSERT_EQ(proprias.columnCount(), 2);
    ASSERT_EQ(lista.columnCount(), 1);

    ds.DisableControls();
    ds.Edit();
    ds.FieldByName("VALOR").SetAsFloat(2);
    ds.Post();
    ds.EnableControls();
    EXPECT_EQ(resets, 0);

    ds.DisableControls();
    ds.FieldByName("OCULTO").SetVisible(true);
    ds.FieldByName("NOME").SetVisible(false);
    ds.EnableControls();
    EXPECT_EQ(resets, 2);
    ASSERT_EQ(proprias.columnCount(), 2);
    EXPECT_EQ(proprias.ColumnField(0), &ds.FieldByName("VALOR"));
    EXPECT_EQ(proprias.ColumnField(1), &ds.FieldByName("OCULTO"));
    ASSERT_EQ(lista.columnCount(), 1);
    EXPECT_EQ(lista.ColumnField(0), &ds.FieldByName("OCULTO"));
}

// A form destroys its datasets before its widgets: the grid's model then answers as empty.
TEST(DataSetModel, OutlivingItsDataSetItIsEmpty) {
    int argc = 0;
    QApplication app(argc, nullptr);
    auto ds = std::make_unique<TDataSet>();
    ds->AddField("NOME", ftString, 20).SetDisplayLabel("Nome");
    ds->Open();
    ds->Append();
    ds->FieldByName("NOME").SetAsString("Ana");
    ds->Post();
    TDataSetModel model(*ds);
    ASSERT_EQ(model.rowCount(), 1);
    ds.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_EQ(model.ColumnField(0), nullptr);
    EXPECT_EQ(model.CurrentRow(), -1);
}

// A dataset that rebuilds its fields when it opens with other columns: until the model learns of it, the columns of
// the freed fields are not read.
class TCamposRefeitos : public TDataSet {
public:
    void Refaz() { ClearFields(); }
};

TEST(DataSetModel, FieldsRebuiltUnderItAreNotRead) {
    int argc = 0;
    QApplication app(argc, nullptr);
    TCamposRefeitos ds;
    ds.AddField("NOME", ftString, 20);
    ds.Open();
    ds.Append();
    ds.FieldByName("NOME").SetAsString("Ana");
    ds.Post();
    TDataSetModel model(ds);
    ASSERT_NE(model.ColumnField(0), nullptr);
    ds.Refaz();
    EXPECT_EQ(model.ColumnField(0), nullptr);
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DisplayRole).isValid());
}

} // namespace
